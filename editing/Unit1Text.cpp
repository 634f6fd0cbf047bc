// Add Text: a framed text box and each picture's own date stamped onto every
// selected picture, at the picture's scale.
#include "editing/BatchRoad.h"
#include "editing/TextForm.h"
#include "main/Unit1.h"

// Fills a BatchCommand with a step that shows the dialog and a step that stamps one picture, then
// hands it to RunBatchCommand.
void TForm1::ToolButton53Click()
{
    BatchCommand command;
    command.Code = QStringLiteral("_Txt");
    command.ShowDialog = [this] {
        // Set at each showing, so that the button follows the folder as it is now.
        TextForm->BitBtn7->setEnabled(!ReadOnlyFolder);
        return TextForm->ShowModal();
    };
    command.Process = [](TBitmap& bitmap) {
        // A reference, taken for each picture: the stamp uses what TextStamp holds at that moment,
        // not a copy made when the command was put together.
        const TextStampValues& s = TextStamp;
        TextForm->AddTextToImage(s.StampDate, s.StampText, bitmap, s.StampDateLeft, s.StampDateTop,
                                 s.StampDateFontHeight, s.StampPreviewWidth, s.StampFontHeight, s.StampPenWidth,
                                 s.StampBoxLeft, s.StampBoxTop, s.StampBoxWidth, s.StampBoxHeight, s.StampLayout,
                                 s.StampAlignment, s.StampDateColor, s.StampFillColor, s.StampFrameColor,
                                 s.StampFontColor, s.StampShape, s.StampBrushStyle, s.StampFontName, s.StampFontCharset,
                                 s.StampFontStyle, s.StampPenStyle);
    };
    RunBatchCommand(*this, command);
}
