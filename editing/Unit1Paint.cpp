// The little painter: draws on the focused picture, or on a blank canvas in an
// empty folder, and writes the result over the file or as a "_LP" copy.
#include "editing/BatchRoad.h"
#include "editing/PaintForm.h"
#include "editing/SingleImageRoad.h"
#include "main/Unit1.h"

#include <QLabel>

namespace {

// Runs WatchClipboard when the command ends, however it ends.
class ClipboardWatchAtEnd {
public:
    explicit ClipboardWatchAtEnd(TForm1& form) : form_(form) {}
    ~ClipboardWatchAtEnd() { form_.WatchClipboard(); }
    ClipboardWatchAtEnd(const ClipboardWatchAtEnd&) = delete;
    ClipboardWatchAtEnd& operator=(const ClipboardWatchAtEnd&) = delete;

private:
    TForm1& form_;
};

}  // namespace

void TForm1::ToolButton73Click()
{
    if (Cat.CurrentFolder.isEmpty())
        return;
    SingleImageCommand command;
    command.Code = QStringLiteral("_LP");
    command.VideoRefusal = VideoFilesRefusal;
    command.RefuseSelectedVideoOnly = true;
    command.RunsWithoutPicture = true;
    command.ShowDialog = [this] {
        PaintForm->BitBtn2->setEnabled(!ReadOnlyFolder);
        const ClipboardWatchAtEnd watch(*this);
        return PaintForm->ShowModal();
    };
    command.SourceName = [this] { return PaintFileOpened ? PaintForm->FileLabel->text() : RowText(ItemIndex()); };
    RunSingleImageCommand(*this, command);
}
