// Add Text: a framed text box and each picture's own date stamped onto every
// selected picture, at the picture's scale. The little painter: draws on the
// focused picture, or on a blank canvas in an empty folder, and writes the
// result over the file or as a "_LP" copy.
#include "editing/paint/PaintCommands.h"

#include "editing/paint/PaintForm.h"
#include "editing/paint/TextForm.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"

#include <QLabel>
#include <QScopeGuard>
#include <memory>

void PaintCommands::ToolButton53Click()
{
    Required(text_);
    BatchCommand command;
    command.Code = QStringLiteral("_Txt");
    command.ShowDialog = [this] {
        text_->AllowOverwrite(!form_.ShownFolderReadOnly());
        return text_->ShowModal();
    };
    command.Process = [this](TBitmap& bitmap) {
        const TextStampValues& s = TextStamp;
        text_->AddTextToImage(s.StampDate, s.StampText, bitmap, s.StampDateLeft, s.StampDateTop, s.StampDateFontHeight,
                              s.StampPreviewWidth, s.StampFontHeight, s.StampPenWidth, s.StampBoxLeft, s.StampBoxTop,
                              s.StampBoxWidth, s.StampBoxHeight, s.StampLayout, s.StampAlignment, s.StampDateColor,
                              s.StampFillColor, s.StampFrameColor, s.StampFontColor, s.StampShape, s.StampBrushStyle,
                              s.StampFontName, s.StampFontCharset, s.StampFontStyle, s.StampPenStyle);
    };
    command.Viewer = viewer_;
    RunBatchCommand(form_, command);
}

void PaintCommands::ToolButton73Click()
{
    Required(paint_);
    if (form_.ShownCatalogue().CurrentFolder().isEmpty())
        return;
    SingleImageCommand command;
    command.Code = QStringLiteral("_LP");
    command.VideoRefusal = VideoFilesRefusal;
    command.RefuseSelectedVideoOnly = true;
    command.RunsWithoutPicture = true;
    command.ShowDialog = [this] {
        paint_->AllowOverwrite(!form_.ShownFolderReadOnly());
        const auto watch = qScopeGuard([this] { form_.WatchClipboard(); });  // however the painter ends
        return paint_->ShowModal();
    };
    command.SourceName
        = [this] { return paint_->PaintFileOpened ? paint_->FileName() : form_.RowText(form_.ItemIndex()); };
    command.Viewer = viewer_;
    RunSingleImageCommand(form_, command);
}

void AttachPaintCommands(MainWindowDoor& form, const EditingWindows& windows)
{
    const auto commands = std::make_shared<PaintCommands>(form, windows);
    form.AttachCommand(QStringLiteral("ToolButton53Click"), [commands] { commands->ToolButton53Click(); });
    form.AttachCommand(QStringLiteral("ToolButton73Click"), [commands] { commands->ToolButton73Click(); });
}
