// Special folders, the shell's open verb, the registry stand-in, the clipboard
// and screen capture.

#include "TestSupport.h"

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Registry.h"
#include "platform/win/Screen.h"
#include "platform/win/Shell.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SpecialFolders, AppDataFolderFollowsTheOverrideThenXdgDataHome)
{
    TempDrive c;
    // The test drive sets the override itself, so this first check sees the folder that the
    // override names.
    EXPECT_EQ(Win::AppDataFolder(), "C:\\appdata\\Pixvale");
    EXPECT_EQ(Win::SpecialFolderPath(Win::CSIDL_COMMON_APPDATA), "C:\\appdata");
    {
        // Removes the variable until the end of the block, so the next choice, XDG_DATA_HOME,
        // comes into play.
        ScopedEnv noOverride("PIXVALE_APPDATA", std::nullopt);
        EXPECT_EQ(Win::AppDataFolder(), "C:\\data\\Pixvale");
        // The XDG rules accept only absolute paths, so this value counts as unset and the folder
        // is built from HOME with .local/share below it.
        ScopedEnv relative("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", QFile::encodeName(c.native("home")));
        EXPECT_EQ(Win::AppDataFolder(), "C:\\home\\.local\\share\\Pixvale");
    }
    // An unknown folder number gives an empty string and no error.
    EXPECT_EQ(Win::SpecialFolderPath(0x7777), "");
    EXPECT_TRUE(Win::ProgramFolder().endsWith('\\'));
    // The drive form ends in a backslash and the native form has no slash at its end, so the
    // conversion has to drop it.
    EXPECT_EQ(ToNativePath(Win::ProgramFolder()), QCoreApplication::applicationDirPath());
}

TEST(SpecialFolders, AFolderOutsideEveryDriveKeepsItsNativePath)
{
    QTemporaryDir outside;
    TempDrive c;
    // Set after the test drive was made, so these values win over the ones the drive put in place.
    ScopedEnv data("PIXVALE_APPDATA", QFile::encodeName(outside.path() + "/data"));
    // With C: as the only drive, the other temporary folder lies below no drive letter at all.
    ScopedEnv onlyC("PIXVALE_DRIVES", "C=" + QFile::encodeName(c.native()) + ":fixed");
    // The table of drives has to be read again after the variable changed.
    Drives::Reload();
    EXPECT_EQ(ToNativePath(Win::AppDataFolder()), outside.path() + "/data/Pixvale");
    // Text appended in drive style must still convert: the backslashes become slashes and the last
    // one is dropped.
    EXPECT_EQ(ToNativePath(Win::AppDataFolder() + "\\BaseThumbnail\\C\\photos\\"),
              outside.path() + "/data/Pixvale/BaseThumbnail/C/photos");
    // The registry stand-in lands there too, never at the root of the file system.
    Win::Registry().WriteString("HKEY_CURRENT_USER\\Test", "v", "1");
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/data/Pixvale/Registry.ini"));
}

// Receives what the shell would hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order they arrive, so a test can tell which call each one came from.
    QList<QUrl> urls;
public slots:
    // Has to be a slot, because the URL handler is registered with the method's name as text and
    // is called through Qt's meta-object system.
    void open(const QUrl& url) { urls.append(url); }
};

// The user's part of the desktop of the test's own (the machine's programs
// stay): the user's programs and defaults, no browser.
class TestDesktop {
public:
    // Points the data and config folders into a temporary directory and removes the two variables
    // that could bring in another way to open files. The folders are made here so that programs
    // and defaults can be added later.
    TestDesktop()
        : data_("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data"))),
          config_("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config"))),
          desktop_("XDG_CURRENT_DESKTOP", std::nullopt), browser_("BROWSER", std::nullopt)
    {
        QDir().mkpath(dir_.filePath("data/applications"));
        QDir().mkpath(dir_.filePath("config"));
    }
    // A program that opens PDF documents, made their default.
    void AddPdfViewer()
    {
        // The viewer runs "true", which does nothing and succeeds, so no window opens even if the
        // entry is really started. The MimeType line offers it for PDF documents.
        writeFile(dir_.filePath("data/applications/viewer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\nMimeType=application/pdf;\n");
        // The choice of the default program is kept apart from the program itself, in the config
        // folder.
        writeFile(dir_.filePath("config/mimeapps.list"), "[Default Applications]\napplication/pdf=viewer.desktop\n");
    }

private:
    // Must stay the first member. Members are set up in the order of their declaration, and the
    // two folder variables below are built from this directory's path.
    QTemporaryDir dir_;
    ScopedEnv data_, config_, desktop_, browser_;
};

TEST(ShellOpen, HandsTheNativeFileToTheDesktopOrReportsAMissingFile)
{
    TempDrive c;
    // Made after the test drive, so that its data folder replaces the one the drive set.
    TestDesktop desktop;
    desktop.AddPdfViewer();
    writeFile(c.native("pixvale_help.pdf"), "%PDF");
    UrlCatcher catcher;
    // With a handler set, Qt gives the URL to the catcher instead of starting a program.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    // As with the Windows call, a result above 32 means success and smaller values are error
    // codes.
    EXPECT_GT(Win::ShellOpen("C:\\pixvale_help.pdf"), 32);
    EXPECT_EQ(Win::ShellOpen("C:\\missing.pdf"), Win::SE_ERR_FNF);
    EXPECT_GT(Win::ShellOpen("https://example.org/a b"), 32);
    // The handlers have to go before the catcher is destroyed, or Qt would keep a pointer to a
    // dead object. The checks above do not leave the test when they fail, so this line is reached.
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
    // Two URLs from three calls: the missing file was reported and not handed on.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(c.native("pixvale_help.pdf")));
    EXPECT_EQ(catcher.urls[1].host(), "example.org");
    EXPECT_FALSE(Win::ShowFolderProperties("C:\\missing\\"));
}

TEST(ShellOpen, AFileNoProgramOpensIsReportedAndNotHandedOn)
{
    TempDrive c;
    TestDesktop desktop;
    // Such a browser would be found as a last resort for the file, and the error expected below
    // would not occur.
    if (!QStandardPaths::findExecutable("x-www-browser").isEmpty())
        GTEST_SKIP() << "this machine has a browser that opens any file";
    QProcess query;
    // Asks the system's own tool, which inherits the environment of the test desktop. A viewer
    // installed for the whole machine would still be named here.
    query.start("xdg-mime", {"query", "default", "application/pdf"});
    // Waiting also fails when the program cannot be started, so a machine without the tool skips
    // the test as well.
    if (!query.waitForFinished() || !query.readAllStandardOutput().trimmed().isEmpty())
        GTEST_SKIP() << "this machine has a program for PDF documents, or no xdg-mime";
    writeFile(c.native("pixvale_help.pdf"), "%PDF");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    EXPECT_EQ(Win::ShellOpen("C:\\pixvale_help.pdf"), Win::SE_ERR_NOASSOC);
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(catcher.urls.isEmpty());
}

TEST(Registry, KeysAndValuesPersistWithoutRegardToCase)
{
    TempDrive c;
    const QString file = "C:\\appdata\\Pixvale\\Registry.ini";
    {
        Win::RegistryFile reg(file);
        // An empty value name means the default value of the key. The file writes it as "@".
        reg.WriteString("HKEY_CLASSES_ROOT\\.jpg", "", "jpgfile");
        reg.WriteString("HKEY_CLASSES_ROOT\\jpgfile\\shell\\open\\command", "", "\"C:\\Pixvale\\pixvale\" \"%1\"");
        // The line break, the quotes and the equals sign all have a meaning in the file, so they
        // must be escaped to come back unchanged.
        reg.WriteString("HKEY_CURRENT_USER\\Control Panel\\Desktop", "Wallpaper", "line one\r\nline=\"two\"");
        reg.WriteString("HKEY_CURRENT_USER\\Control Panel\\Desktop", "TileWallpaper", "-1");
        reg.WriteString("hkey_current_user\\control panel\\desktop", "tilewallpaper", "0");  // the same value
    }
    Win::RegistryFile reg(file);  // read back from the file
    EXPECT_EQ(reg.ReadString("HKEY_CLASSES_ROOT\\.JPG", ""), "jpgfile");
    EXPECT_EQ(reg.ReadString("HKEY_CLASSES_ROOT\\jpgfile\\shell\\open\\command", ""),
              "\"C:\\Pixvale\\pixvale\" \"%1\"");
    // A backslash at the end of the key makes no difference.
    EXPECT_EQ(reg.ReadString("HKEY_CURRENT_USER\\Control Panel\\Desktop\\", "Wallpaper"), "line one\r\nline=\"two\"");
    EXPECT_EQ(reg.ReadString("HKEY_CURRENT_USER\\Control Panel\\Desktop", "TileWallpaper"), "0");
    EXPECT_EQ(reg.ReadString("HKEY_CURRENT_USER\\Control Panel\\Desktop", "Missing", "dflt"), "dflt");
    // The second write in lower case changed the value but added no entry, and the name keeps the
    // spelling and the place of its first write.
    EXPECT_EQ(reg.GetValueNames("HKEY_CURRENT_USER\\Control Panel\\Desktop"),
              QStringList({"Wallpaper", "TileWallpaper"}));

    reg.DeleteKey("HKEY_CLASSES_ROOT\\JPGFILE");  // with everything below it
    EXPECT_EQ(reg.ReadString("HKEY_CLASSES_ROOT\\jpgfile\\shell\\open\\command", "", "gone"), "gone");
    EXPECT_EQ(reg.GetValueNames("HKEY_CLASSES_ROOT\\jpgfile\\shell\\open\\command"), QStringList());
    // Deleting one key leaves its neighbour below the same root alone.
    EXPECT_EQ(reg.ReadString("HKEY_CLASSES_ROOT\\.jpg", ""), "jpgfile");
    reg.DeleteValue("HKEY_CURRENT_USER\\Control Panel\\Desktop", "WALLPAPER");
    EXPECT_EQ(reg.GetValueNames("HKEY_CURRENT_USER\\Control Panel\\Desktop"), QStringList({"TileWallpaper"}));

    const QByteArray text = readFile(c.native("appdata/Pixvale/Registry.ini"));
    EXPECT_TRUE(text.startsWith("[HKEY_CLASSES_ROOT\\.jpg]\r\n@=\"jpgfile\"\r\n")) << text.toStdString();
}

TEST(Registry, DamagedFileReadsAsEmptyAndUnwritableFileRaises)
{
    TempDrive c;
    // Only "a" has its name and its value in quotes below a proper header. The damaged lines
    // before it must not stop the reading, and "b" is dropped because its value has no quotes.
    writeFile(c.native("reg.ini"), "\x01\x02garbage\n[unterminated\n\"name=\"x\n[Key]\n\"a\"=\"1\"\n\"b\"=broken\n");
    Win::RegistryFile reg("C:\\reg.ini");
    EXPECT_EQ(reg.GetValueNames("Key"), QStringList({"a"}));
    // The folder of this path would have to be a regular file. Making the object raises nothing;
    // the error comes with the first write.
    Win::RegistryFile nowhere("C:\\reg.ini\\reg.ini");  // below a file
    EXPECT_THROW(nowhere.WriteString("Key", "a", "1"), EStreamError);
}

TEST(Clipboard, FilesTravelAsUriListOfNativePaths)
{
    TempDrive c;
    // Each name ends in a zero character, the last one too. The "#" has to be encoded in the URI,
    // where it would otherwise start a fragment and cut the name off.
    Win::CopyFilesToClipboard(QStringLiteral("C:\\My Photos\\a.jpg") + QChar(0) + "C:\\b #1.png" + QChar(0));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat("text/uri-list"));
    const QString uriList = QString::fromUtf8(data->data("text/uri-list"));
    EXPECT_TRUE(uriList.contains(QUrl::fromLocalFile(c.native("My Photos/a.jpg")).toString(QUrl::FullyEncoded)))
        << uriList.toStdString();
    EXPECT_EQ(Win::ClipboardFiles(), QStringList({"C:\\My Photos\\a.jpg", "C:\\b #1.png"}));
    EXPECT_TRUE(Win::ClipboardHasFiles());
    EXPECT_FALSE(Win::ClipboardHasPicture());

    // A list put there by another program: only local files count.
    auto* other = new QMimeData;
    other->setData(
        "text/uri-list",
        ("https://example.org/x.jpg\r\n" + QUrl::fromLocalFile(c.native("c.gif")).toString() + "\r\n").toUtf8());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(other);
    EXPECT_EQ(Win::ClipboardFiles(), QStringList({"C:\\c.gif"}));

    Win::SetClipboardText("C:\\Photos");
    // New text replaces the whole clipboard content, so the files of before are gone.
    EXPECT_FALSE(Win::ClipboardHasFiles());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "C:\\Photos");
}

TEST(Clipboard, FileListBlockAndTheFileManagersFormats)
{
    TempDrive c;
    Win::CopyFilesToClipboard(QStringLiteral("C:\\a.jpg") + QChar(0) + QStringLiteral("C:\\b.jpg") + QChar(0));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // 20-byte header (the list at offset 20, 8-bit names), 18 bytes of names, two zeros.
    const QByteArray expected
        = QByteArray("\x14\0\0\0", 4) + QByteArray(16, '\0') + QByteArray("C:\\a.jpg\0C:\\b.jpg\0\0\0", 20);
    // The length had to be given because the text holds zeros inside. Each name has 8 characters
    // and its own zero, so 4 + 16 + 2 * 9 + 2 makes 40.
    ASSERT_EQ(expected.size(), 40);
    EXPECT_EQ(data->data(Win::FileListFormat), expected);

    const QByteArray a = QUrl::fromLocalFile(c.native("a.jpg")).toEncoded();
    const QByteArray b = QUrl::fromLocalFile(c.native("b.jpg")).toEncoded();
    EXPECT_TRUE(a.startsWith("file:///")) << a.toStdString();
    // The URI list ends every line with a carriage return and line feed, the last included. The
    // file managers' format below starts with the action, uses bare line feeds and has none at the
    // end.
    EXPECT_EQ(data->data("text/uri-list"), a + "\r\n" + b + "\r\n");
    EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy\n" + a + "\n" + b);
    EXPECT_EQ(Win::ClipboardFiles(), QStringList({"C:\\a.jpg", "C:\\b.jpg"}));

    // A file manager's "cut" is read as the files; the clipboard has no uri list then.
    auto* cut = new QMimeData;
    cut->setData("x-special/gnome-copied-files",
                 "cut\n" + QUrl::fromLocalFile(c.native("My Photos/c d.png")).toEncoded());
    QGuiApplication::clipboard()->setMimeData(cut);
    EXPECT_EQ(Win::ClipboardFiles(), QStringList({"C:\\My Photos\\c d.png"}));

    // A name the block's 8-bit text holds as the system encodes it.
    EXPECT_EQ(Win::FileListBlock(QStringLiteral("C:\\\u00e9.jpg") + QChar(0)).mid(20),
              QStringLiteral("C:\\\u00e9.jpg").toLocal8Bit() + QByteArray(3, '\0'));
}

TEST(Clipboard, PicturesAndTheChangeNotice)
{
    QObject context;
    int notices = 0;
    Win::OnClipboardChange(&context, [&] { ++notices; });
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    // One pixel in the far corner differs from the rest, so a picture that came back flipped would
    // be noticed.
    picture.setPixel(2, 1, qRgb(200, 100, 50));
    QGuiApplication::clipboard()->setImage(picture);
    // The notice may wait in the event queue, so the events are run before counting.
    QCoreApplication::processEvents();
    // At least one, because a single change can be announced more than once. The later check
    // therefore compares with a count taken just before.
    EXPECT_GE(notices, 1);
    ASSERT_TRUE(Win::ClipboardHasPicture());
    // The picture may come back in another pixel format, so it is converted before its pixels are
    // compared.
    const QImage back = Win::ClipboardPicture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixel(2, 1), qRgb(200, 100, 50));
    EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));

    const int before = notices;
    Win::SetClipboardText("text");
    QCoreApplication::processEvents();
    EXPECT_GT(notices, before);
    EXPECT_TRUE(Win::ClipboardPicture().isNull());
}

TEST(Clipboard, GraphicsTravelAsTheirClipboardFormat)
{
    TBitmap bitmap(3, 2, pf24bit);
    // Each pixel gets its own colour, from the column in red and the row in green. Three pixels of
    // 24 bits make rows of 9 bytes, which a Windows bitmap pads to 12, so a mistake in the padding
    // would shift the second row.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bitmap.SetPixelColor(x, y, RGB(x * 90, y * 200, 33));
    Win::SetClipboardGraphic(bitmap);
    ASSERT_TRUE(Win::ClipboardHasPicture());
    TBitmap back;
    ASSERT_TRUE(Win::LoadClipboardGraphic(back));
    ASSERT_EQ(back.Width(), 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.PixelColor(x, y), bitmap.PixelColor(x, y)) << x << "," << y;

    Win::SetClipboardText("text");
    // With only text on the clipboard the load reports failure.
    EXPECT_FALSE(Win::LoadClipboardGraphic(back));
}

TEST(Screen, CaptureShowsAWindowWhereItIsAndOpacityRoundTrips)
{
    QWidget window;
    // Without a frame the window's content fills exactly the rectangle given to setGeometry, so
    // the pixel positions below can be worked out.
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    window.setPalette(palette);
    window.setGeometry(40, 30, 50, 20);
    window.show();
    // The window has to be shown and painted before it can appear in a capture.
    QCoreApplication::processEvents();

    const QImage desktop = Win::CaptureDesktop();
    ASSERT_FALSE(desktop.isNull());
    // The point is in desktop coordinates. The window covers columns 40 to 89 and rows 30 to 49,
    // so (60, 40) lies inside it.
    EXPECT_EQ(QColor(desktop.pixel(60, 40)), QColor(255, 0, 0));
    const QImage area = Win::CaptureDesktopRect(QRect(40, 30, 50, 20));
    EXPECT_EQ(area.size(), QSize(50, 20));
    // In the captured part the coordinates start anew, so (0, 0) is the window's corner at (40,
    // 30).
    EXPECT_EQ(QColor(area.pixel(0, 0)), QColor(255, 0, 0));

    Win::SetWindowOpacity(&window, 10);
    // Opacity is given from 0 to 255 and Qt keeps it as a fraction: 10 becomes about 0.039.
    // Rounding on the way back absorbs the small loss.
    EXPECT_EQ(std::lround(window.windowOpacity() * 255), 10);
    Win::SetWindowOpacity(&window, 300);
    // A value above the range ends at full opacity, so 300 reads back as 255.
    EXPECT_EQ(std::lround(window.windowOpacity() * 255), 255);
}

}  // namespace

#include "ShellTest.moc"
