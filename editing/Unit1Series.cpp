// Series in One: the selected pictures blended into one new picture.
#include "editing/BatchRoad.h"
#include "editing/MeanForm.h"
#include "editing/ResultSaving.h"
#include "main/Controls.h"
#include "main/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>

// Counts the selected rows and looks for the .avi extension among them. With none selected it ends
// silently; with just one, or with a video among several, it ends with a message. Only then does
// the modal window run, and its result, picture, name text and chosen list entry go to
// SaveDialogResult.
void TForm1::ToolButton13Click()
{
    if (Cat.CurrentFolder.isEmpty())
        return;
    int selected = 0;
    bool video = false;
    for (int row = 0; row < RowCount(); ++row) {
        if (!RowSelected(row))
            continue;
        ++selected;
        // The whole selection is scanned before anything is refused, so a single selected video
        // gets the message about the count, not the one about videos.
        video = video || ExtractFileExt(RowText(row)).toLower() == QLatin1String(".avi");
    }
    if (selected == 0)
        return;
    if (selected == 1) {
        ShowMessage(QStringLiteral("     You must select two or more images!     "));
        return;
    }
    if (video) {
        ShowMessage(VideoFilesRefusal);
        return;
    }
    Cat.CurrentFolder = IncludeTrailingBackslash(Cat.CurrentFolder);
    MeanForm->Edit1->setText(QStringLiteral("Blend Images"));
    const int result = MeanForm->ShowModal();
    Image2->ClearPicture();
    SaveDialogResult(*this, result, *MeanForm->Image1, nullptr, MeanForm->Edit1->text(),
                     MeanForm->ComboBox1->currentIndex());
}
