// "Write Avi": the time line written as a clip, held pictures or wipes, into
// a temporary file beside the clip that takes the clip's name once complete.
#include "main/catalogue/Catalogue.h"
#include "main/folders/FolderGuards.h"
#include "main/shared/MainWindowDoor.h"
#include "output/film/ClipFrames.h"
#include "output/film/FilmClipUnit.h"
#include "output/film/MediaPlayer.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/TempFiles.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString WriteAviError = QStringLiteral("   Write Avi Error!   \r   Use other Codec or Frame Size, please!   ");

const QString TransitionNeedsTwo = QStringLiteral(
    "A transition needs two pictures.\rAdd another picture to the time line or turn the transition off, please!");

QString CannotCreate(const QString& path) { return QStringLiteral("Cannot create file '") + path + QLatin1Char('\''); }

// A new empty file beside the clip for the writer to fill; removed when it
// does not take the clip's name.
class ClipTemporary {
public:
    // The temporary lies in the clip's own folder because rename cannot move a file to another
    // file system. Its descriptor is closed at once, since the writer is given the file by name. A
    // failure throws out of WriteClip before the writer has been given a new name.
    explicit ClipTemporary(const QString& clipPath)
    {
        const QString folder = ToNativePath(ExtractFilePath(clipPath));
        const int fd = CreateTemporaryFile(folder, native_);
        if (fd < 0)
            throw Exception(CannotCreate(clipPath));
        ::close(fd);
    }
    ~ClipTemporary()
    {
        if (!native_.isEmpty())
            ::unlink(native_.constData());
    }
    ClipTemporary(const ClipTemporary&) = delete;
    ClipTemporary& operator=(const ClipTemporary&) = delete;

    QString DrivePath() const { return ToDrivePath(QFile::decodeName(native_)); }
    // The file starts out empty, so any size above 0 means that the writer has stored something.
    bool Written() const { return QFile(QFile::decodeName(native_)).size() > 0; }
    // Renames the file over the clip in one step, with the old clip's mode or
    // a new file's; false when that fails.
    bool TakeName(const QString& clipPath)
    {
        const QByteArray target = QFile::encodeName(ToNativePath(clipPath));
        struct stat old {};
        // The renamed file keeps its own mode, so the mode is set before the rename. The mask
        // 07777 takes the permission bits of the old clip and leaves out its file type.
        if (::stat(target.constData(), &old) == 0) {
            ::chmod(native_.constData(), old.st_mode & 07777);
        } else {
            // umask can be read only by setting it, so it is set to 0 and put back at once. With a
            // mask of 022 a new clip gets 0666 & ~022 = 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(native_.constData(), 0666 & ~mask);
        }
        if (::rename(native_.constData(), target.constData()) != 0)
            return false;
        // The empty name tells the destructor that there is nothing left to remove.
        native_.clear();
        return true;
    }

private:
    QByteArray native_;
};

}  // namespace

// Locks the controls that could alter the time line or settings, or start a second write, while
// messages are processed during the writing. FormCloseQuery reads the flag to hold back a close.
void TFilmClipForm::SetWriting(bool writing)
{
    writing_ = writing;
    for (QWidget* control : std::initializer_list<QWidget*>{
             ListBox1,     ListBox2,  BitBtn1,   BitBtn2,   BitBtn3,  BitBtn4,   Button2,   BitBtn8,
             MediaPlayer1, CheckBox2, ComboBox5, ComboBox2, BitBtn7,  ComboBox3, ComboBox1, SpinEdit3,
             ComboBox4,    CheckBox1, Edit1,     BitBtn5,   BitBtn10, BitBtn6})
        control->setEnabled(!writing);
}

void TFilmClipForm::WriteFrames(const ClipFrameMaker& maker, int& framesWritten)
{
    ClipPlan plan;
    // The pictures come from the shown folder, not from ClipFolder, which BitBtn5Click may have
    // pointed elsewhere. The frames are made from these files; the thumbnails serve only the
    // lists.
    const QString folder = IncludeTrailingBackslash(folder_ ? folder_->ShownCatalogue().CurrentFolder() : ClipFolder);
    for (const ClipImage& image : TimeLine)
        plan.paths << folder + image.Name;
    plan.transition = CheckBox2->isChecked();
    // A row of -1 becomes 0, which keeps the cast within the four wipes.
    plan.wipe = WipeKind(std::clamp(ComboBox5->currentIndex(), 0, 3));
    plan.frameTime = SpinEdit3->value();
    // The first callback moves the bar from a count starting at 0, the second keeps the window
    // responding. framesWritten is a reference, so WriteClip still knows the count after an
    // exception.
    WriteClipFrames(
        maker, AviWriter, plan, [this](int i) { ProgressBar1->setValue(i + 1); },
        [] { Application->ProcessMessages(); }, framesWritten);
}

bool TFilmClipForm::WriteClip(const QString& path)
{
    // Asked before writing, because it decides later whether a broken-off clip may take the name:
    // an existing clip is replaced only by a complete one.
    const bool replacing = FileExists(path);
    ClipTemporary temporary(path);
    // The writer fills the temporary for now; the ways out after a failed or finished frame loop
    // set the real path again.
    AviWriter.Setfilename(temporary.DrivePath());
    FrameRoute route;
    route.width = AviWriter.Width();
    route.height = AviWriter.Height();
    route.format = AviWriter.PixelFormat();
    route.compressed = !AviWriter.Compressor().isEmpty();
    route.stretch = AviWriter.Stretch();
    ClipFrameMaker maker(route);

    ProgressBar1->setMaximum(int(TimeLine.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    int frames = 0;
    try {
        WriteFrames(maker, frames);
    } catch (const std::exception& error) {
        const auto* unreadable = dynamic_cast<const EUnreadablePicture*>(&error);
        ShowMessage(unreadable ? unreadable->Message() : WriteAviError);
        ProgressBar1->setValue(0);
        // The clip ends with the frames written so far; it keeps the name
        // only when it replaces no clip.
        Application->HandleExceptions([this] {
            // Finishing may fail as well after the first error; the surrounding handler keeps that
            // from skipping the clean-up below.
            AviWriter.FinishFrames();
            AviWriter.FinalizeVideo();
        });
        ProgressBar1->hide();
        AviWriter.Setfilename(path);
        if (frames > 0 && !replacing)
            temporary.TakeName(path);
        return false;
    }
    ProgressBar1->hide();
    AviWriter.Setfilename(path);
    // A full clip is no failure: it is finalized like any other, with the frames it holds.
    if (AviWriter.ClipFull())
        ShowMessage(QStringLiteral("The clip reached the 2 GB an AVI file without compression can hold.\r")
                    + QStringLiteral("It keeps its first ") + QString::number(frames) + QStringLiteral(" frames."));
    bool complete = false;
    try {
        Label20->setText(QStringLiteral("Finalize Video"));
        AviWriter.FinishFrames();
        Label20->setText(QStringLiteral("Write Avi"));
        complete = AviWriter.FinalizeVideo();
        Label20->clear();
    } catch (const std::exception&) {
        Label20->clear();
        ShowMessage(CannotCreate(path) + QStringLiteral("\r")
                    + QStringLiteral("   Use other Codec or Frame Size and other File Name, please!   "));
        if (frames > 0 && !replacing && temporary.Written())
            temporary.TakeName(path);
        return false;
    }
    // The order counts: TakeName stands last, so the rename happens only when the writer finished
    // and there are frames and data. Otherwise the old clip stays and the temporary is removed on
    // return.
    if (!complete || frames == 0 || !temporary.Written() || !temporary.TakeName(path)) {
        ShowMessage(CannotCreate(path));
        return false;
    }
    return true;
}

bool TFilmClipForm::ClipTooLarge() const
{
    if (!AviWriter.Compressor().isEmpty())
        return false;
    // Without a compressor every frame is the frame size at 24 bits, rows padded to 4 bytes.
    const int64_t frameBytes = int64_t((AviWriter.Width() * 3 + 3) & ~3) * AviWriter.Height();
    const int64_t frames = ClipFrameCount(int(TimeLine.size()), CheckBox2->isChecked(), SpinEdit3->value());
    if (TAVICreator::ClipBytes(frames, frameBytes, 40) + 10 <= TAVICreator::MaxFileBytes)
        return false;
    ShowMessage(QStringLiteral("Without compression the clip's ") + QString::number(frames)
                + QStringLiteral(" frames would pass the 2 GB an AVI file can hold.\r")
                + QStringLiteral("Choose a compressor or a smaller Frame Size, please!"));
    return true;
}

void TFilmClipForm::BitBtn10Click()
{
    ClipFolder = IncludeTrailingBackslash(ClipFolder);
    SetClipPath();
    if (TimeLine.empty()) {
        ShowMessage(QStringLiteral("No images selected."));
        return;
    }
    if (FileNameRefused(Edit1->text()))
        return;
    if (CheckBox2->isChecked() && TimeLine.size() < 2) {
        ShowMessage(TransitionNeedsTwo);
        return;
    }
    // Has to precede ClipTooLarge, which reads width and height from the writer.
    ComboBox4Change();
    if (ClipTooLarge())
        return;
    if (FileExists(ClipPath)
        && MessageDlg(QStringLiteral("File exists, overwrite?"), mtWarning, {mbYes, mbNo}) != mrYes)
        return;
    MediaPlayer1->Close();
    AviWriter.SetFrameTime(SpinEdit3->value());
    AviWriter.SetWavFileName(Label13->text() == QStringLiteral("None") ? QString() : Label13->text());
    AviWriter.SetStretch(CheckBox1->isChecked());
    const QString path = ClipPath;
    closeWaiting_ = false;
    bool created = false;
    {
        SetWriting(true);
        // Runs at the end of this block even if WriteClip throws. The block ends before the code
        // below because Close would be refused again while writing_ is set.
        const auto enable = qScopeGuard([this] { SetWriting(false); });
        created = WriteClip(path);
    }
    if (created) {
        ShowMessage(QStringLiteral("File '") + path + QStringLiteral("' created."));
        FilmClipCreated = true;
        ModalResult = mrOk;
    } else if (closeWaiting_) {
        // Carries out the close that FormCloseQuery put off. After a written clip the modal result
        // ends the window instead.
        closeWaiting_ = false;
        Close();
    }
}
