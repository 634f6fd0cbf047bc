/*
 * Puts a main window over a temporary folder whose subfolders play the part of drives, then steps
 * it by hand and reads back what it shows or saves. SetUp lays out the drive table, CreateWindow
 * builds the main window first and the windows depending on it afterwards, and TearDown takes them
 * down the other way round. File helpers accept drive paths and turn them into real ones through
 * Native. The catalogue helpers reach the shown catalogue through Door, so they need a window to
 * exist. MakeAvi stands apart and builds its clip in memory.
 */
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "main/window/Splash.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/Paths.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ThemeIcon.h"
#include "platform/graphics/Jpeg.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void WindowFixture::SetUp()
{
    ASSERT_TRUE(temp.isValid());
    QByteArray table;
    const char* drives[]
        = {"A:a:fixed", "B:b:fixed", "C:c:fixed:SYSTEM", "D:d:fixed", "E:e:cdrom:PHOTOS", "F:f:removable:STICK"};
    for (const char* drive : drives) {
        const QList<QByteArray> parts = QByteArray(drive).split(':');
        QDir(temp.path()).mkpath(QString::fromLatin1(parts[1]));
        // The folder field moves behind an equals sign and the other fields follow unchanged:
        // "C:c:fixed:SYSTEM" becomes "C=<temp>/c:fixed:SYSTEM". Entries are joined with
        // semicolons.
        QByteArray entry = parts[0] + "=" + QFile::encodeName(temp.path()) + "/" + parts[1];
        for (int i = 2; i < parts.size(); ++i)
            entry += ":" + parts[i];
        table += (table.isEmpty() ? "" : ";") + entry;
    }
    drives_.emplace(table, QFile::encodeName(temp.path()) + "/d/appdata");
    RegisterJPEGUnit();
    // The icons the program's windows show, as the program finds them.
    UseDesktopIconTheme();
    dialogs = std::make_unique<ScriptedDialogs>();
}

void WindowFixture::TearDown()
{
    // These windows and the preferences dialog were handed the form, so they go before it. The
    // preference values the form was built on are left to the fixture's own destruction.
    DropDialogs();
    preferences.reset();
    form.reset();
    dialogs.reset();
    drives_.reset();
}

QString WindowFixture::Native(const QString& drivePath) const { return ToNativePath(drivePath); }

// The folder must already exist, as saving does not create it. A failed assertion leaves this
// helper but not the calling test.
void WindowFixture::WritePicture(const QString& drivePath, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(Native(drivePath), "BMP"));
}

void WindowFixture::WriteBytes(const QString& drivePath, const QByteArray& bytes)
{
    QFile file(Native(drivePath));
    // Creates the parent folders first, since opening a file for writing does not.
    QDir().mkpath(QFileInfo(file.fileName()).path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray WindowFixture::ReadBytes(const QString& drivePath) const
{
    QFile file(Native(drivePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WindowFixture::MakeFolder(const QString& drivePath) { ASSERT_TRUE(QDir().mkpath(Native(drivePath))); }

void WindowFixture::CreateWindow(const QStringList& arguments)
{
    // The windows of a previous run go before their preferences do.
    const std::unique_ptr<UserPreferences> previous = std::move(preferenceValues);
    DropDialogs();
    preferenceValues = std::make_unique<UserPreferences>();
    // The new form is constructed before the assignment destroys the old one, which is why the old
    // preference values are held until this method returns.
    form = std::make_unique<TForm1>(arguments, *preferenceValues);
    fileName = std::make_unique<TFileNameForm>();
    saveAs = std::make_unique<TSaveUserForm>();
    openFile = std::make_unique<TOpenUserForm>();
    archiveDrive = std::make_unique<TCreateFolderForm>();
    manager = std::make_unique<TButManager>(*form, *form);
    preferences = std::make_unique<TPreferencesForm>(form.get());
    viewer = std::make_unique<TViewForm>(*form, *form, *form, *form);
    exif = std::make_unique<TExifForm>();
    compare = std::make_unique<TCompareForm>(*form);
    about = std::make_unique<TAboutBox>();
    calendar = std::make_unique<TChooseDateForm>();
    // The calendar and the finder are constructed without the main window, so they receive it
    // here.
    UseMainWindow(*calendar, *form);
    finder = std::make_unique<TFindForm>();
    UseMainWindow(*finder, *form);
    folderDialog = std::make_unique<TDirectoryDialogForm>();
    WireDialogs();
}

void WindowFixture::WireDialogs()
{
    // Dereferences the pointers, so all these windows must exist before the call.
    form->UseDialogs({*about, *preferences, *manager, *calendar, *finder, *viewer, *compare, *archiveDrive, *exif,
                      *fileName, *openFile, *saveAs});
    form->UseFolderDialog(*folderDialog);
}

// Resetting an empty pointer does nothing, so this also works before the first window is made. The
// preferences dialog is not dropped here.
void WindowFixture::DropDialogs()
{
    folderDialog.reset();
    saveAs.reset();
    openFile.reset();
    fileName.reset();
    exif.reset();
    archiveDrive.reset();
    compare.reset();
    viewer.reset();
    finder.reset();
    calendar.reset();
    manager.reset();
    about.reset();
}

void WindowFixture::StartUp(const QStringList& arguments)
{
    CreateWindow(arguments);
    form->show();
    form->FormActivate();
    form->Timer2Timer();
}

void WindowFixture::FinishBuild()
{
    // The cap turns a build that does not end within 10000 ticks into a failed assertion instead
    // of a hang.
    for (int guard = 0; form->Timer1Enabled() && guard < 10000; ++guard)
        Door(*form).ShownCatalogue().Timer1Timer();
    ASSERT_FALSE(form->Timer1Enabled());
}

void WindowFixture::ShowPictures(const std::vector<Picture>& pictures)
{
    // The folder comes first because WritePicture does not make it, and the pictures are on disk
    // before the window browses there.
    MakeFolder(QStringLiteral("C:\\photos"));
    for (const Picture& picture : pictures)
        WritePicture(QStringLiteral("C:\\photos\\") + QLatin1String(picture.name), picture.width, picture.height,
                     picture.colour);
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
}

void WindowFixture::CloseWindow() { ASSERT_TRUE(form->close()); }

QString WindowFixture::SettingsText() const
{
    return QString::fromUtf8(ReadBytes(AppData + QStringLiteral("\\VazivEvurude.ini")));
}

QStringList WindowFixture::Rows() const
{
    QStringList rows;
    for (int row = 0; row < form->RowCount(); ++row)
        rows << form->RowText(row);
    return rows;
}

void WindowFixture::Select(const QStringList& names)
{
    // Rows not named are deselected, and a name that matches no row is ignored.
    for (int row = 0; row < form->RowCount(); ++row)
        form->SetRowSelected(row, names.contains(form->RowText(row)));
}

QStringList WindowFixture::Files(const QString& folder) const
{
    return QDir(Native(folder)).entryList(QDir::Files, QDir::Name);
}

QStringList WindowFixture::CacheLines(const QString& folder, const QString& list) const
{
    QStringList lines
        = QString::fromUtf8(ReadBytes(Door(*form).ShownCatalogue().CacheFolderOf(folder) + list)).split("\r\n");
    // Each line ends in CR LF, so "a\r\nb\r\n" splits into "a", "b" and an empty piece, which is
    // dropped. A missing file splits into one empty piece and so gives no lines.
    lines.removeLast();
    return lines;
}

QStringList WindowFixture::MessageTexts() const
{
    QStringList texts;
    for (const MessageRequest& message : dialogs->Messages())
        texts << message.text;
    return texts;
}

QKeySequence WindowFixture::WindowShortcut(const QString& handler) const
{
    // The first action bound to the handler decides, even if its shortcut is empty.
    for (const QAction* action : form->actions()) {
        if (form->CommandHandlerName(action) == handler)
            return action->shortcut();
    }
    return QKeySequence();
}

namespace {

// A RIFF chunk: four-byte id, little-endian size, data. Odd data gets a zero byte that the size
// leaves out, so 3 bytes of data give size 3 and 12 bytes in all.
QByteArray Chunk(const char* id, const QByteArray& data)
{
    QByteArray chunk(id, 4);
    AppendLE32(chunk, uint32_t(data.size()));
    chunk += data;
    if (data.size() % 2)
        chunk += '\0';
    return chunk;
}

// The type word is part of the data, so the list's size counts its four bytes.
QByteArray List(const char* type, const QByteArray& data) { return Chunk("LIST", QByteArray(type, 4) + data); }

}  // namespace

QByteArray MakeAvi(int width, int height, const std::vector<QColor>& frames)
{
    // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t frameSize = uint32_t(stride * height);
    const uint32_t count = uint32_t(frames.size());

    QByteArray avih;
    // The first value is microseconds per frame; it must agree with the rate of 10 over a scale of
    // 1 in the stream header below.
    for (uint32_t value : {100000u, frameSize * 10, 0u, 0x10u, count, 0u, 1u, frameSize, uint32_t(width),
                           uint32_t(height), 0u, 0u, 0u, 0u})
        AppendLE32(avih, value);
    QByteArray strh("vidsDIB ", 8);
    for (uint32_t value : {0u, 0u, 0u, 1u, 10u, 0u, count, frameSize, 0xFFFFFFFFu, 0u})
        AppendLE32(strh, value);
    for (int value : {0, 0, width, height})
        AppendLE16(strh, uint16_t(value));
    QByteArray strf;
    // The bitmap header gives its own length, 40 bytes, which the fields below must add up to.
    AppendLE32(strf, 40);
    AppendLE32(strf, uint32_t(width));
    AppendLE32(strf, uint32_t(height));
    AppendLE16(strf, 1);
    AppendLE16(strf, 24);
    for (uint32_t value : {0u, frameSize, 0u, 0u, 0u, 0u})
        AppendLE32(strf, value);
    const QByteArray hdrl = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));

    QByteArray movi;
    QByteArray index;
    for (const QColor& colour : frames) {
        QByteArray pixels(int(frameSize), '\0');
        // Pixels are stored blue, green, red. Row order does not matter because a frame has one
        // colour, and row padding stays zero.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                char* at = pixels.data() + y * stride + x * 3;
                at[0] = char(colour.blue());
                at[1] = char(colour.green());
                at[2] = char(colour.red());
            }
        }
        index += "00db";
        AppendLE32(index, 0x10);
        // The offset counts from the "movi" type word, hence the 4, and is taken before the frame
        // is appended. For 2 by 2 frames of 16 bytes, each chunk takes 24, so the offsets run 4,
        // 28, 52.
        AppendLE32(index, uint32_t(4 + movi.size()));
        AppendLE32(index, frameSize);
        movi += Chunk("00db", pixels);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + List("movi", movi) + Chunk("idx1", index);
    return Chunk("RIFF", body);
}

QStringList WindowFixture::MarkTexts() const
{
    QStringList marks;
    const FolderCatalogue& lists = Door(*form).ShownCatalogue().Lists();
    // The three lists run in parallel, index i being the same entry in each.
    for (int i = 0; i < lists.Count(); ++i)
        marks << lists.slBitMap[i] + '|' + lists.slFavorites[i] + '|' + lists.slComment[i];
    // Sorting makes the result independent of the catalogue's order.
    marks.sort();
    return marks;
}
