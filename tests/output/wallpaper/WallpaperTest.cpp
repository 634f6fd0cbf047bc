// "Set Wallpaper...": the miniature screen, the file written for the
// desktop, the registry stand-in's values, and what gsettings stores for a
// GNOME desktop (its keyfile back end in a temporary folder, no service).

#include "main/foldertree/ShellTree.h"
#include "output/wallpaper/WPForm.h"
#include "output/wallpaper/WallpaperCommand.h"
#include "platform/forms/Controls.h"
#include "platform/forms/RadioGroup.h"
#include "platform/win/Desktop.h"
#include "platform/win/Registry.h"
#include "platform/win/Screen.h"
#include "tests/main/window/WindowFixture.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QFile>
#include <QPushButton>

namespace {

// Runs the main window with a wallpaper window attached, on a pretend 1280 x 1024 screen. The
// environment sends gsettings to a key file under the temporary folder, where the tests read back
// what was stored.
class WallpaperTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        config.emplace("XDG_CONFIG_HOME", QFile::encodeName(temp.filePath("config")));
        backend.emplace("GSETTINGS_BACKEND", "keyfile");
        desktop.emplace("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        Win::SetScreenSize(QSize(1280, 1024));
    }
    void TearDown() override
    {
        // The wallpaper window goes first, since it was attached to the main window that the base
        // class takes down. The screen size and the three variables follow, so that later tests do
        // not run with them.
        wpForm.reset();
        WindowFixture::TearDown();
        Win::SetScreenSize(std::nullopt);
        desktop.reset();
        backend.reset();
        config.reset();
    }
    // C:\photos with the picture, focused and previewed; the window and command.
    void ShowPicture(const QImage& picture, const char* name = "a.bmp")
    {
        MakeFolder("C:\\photos");
        ASSERT_TRUE(picture.save(Native(QStringLiteral("C:\\photos\\") + name), "BMP"));
        StartUp();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo("C:\\photos"));
        FinishBuild();
        Select({name});
        Control<TThumbList>(*form, "ThumbListView")->setCurrentRow(0);
        form->ThumbListViewClick();
        wpForm = std::make_unique<TWPForm>();
        UseMainWindow(*wpForm, *form);
        AttachWallpaperCommand(*form, *wpForm);
    }
    // The script is registered first because RunCommand opens the window and the script acts in
    // it. Each script sets ModalResult, which decides between OK and Cancel.
    void InWallpaper(const std::function<void(TWPForm&)>& script)
    {
        dialogs->OnFormOf<TWPForm>(script);
        ASSERT_TRUE(form->RunCommand("ToolButton24Click"));
    }
    // The value gsettings stored for a key of the desktop background, as written.
    QString Stored(const QString& key) const
    {
        // A missing file and a missing key give different texts, so a test can tell that nothing
        // at all was stored from one value being left out.
        QFile file(temp.filePath("config/glib-2.0/settings/keyfile"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<no keyfile>");
        // Matching the key together with its '=' keeps picture-uri from being answered by
        // picture-uri-dark. The value keeps its own quotes, which is why the tests expect
        // apostrophes inside their texts.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1);
        return QStringLiteral("<unset>");
    }
    QString RegistryValue(const QString& name) const
    {
        return Win::Registry().ReadString(Win::DesktopKey, name, QStringLiteral("<unset>"));
    }
    static QImage Halves(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        return image;
    }
    QString WallpaperFile() const { return Native(AppData + "\\My_DavivVorna_Wallpaper.bmp"); }

    std::optional<ScopedEnv> config, backend, desktop;
    std::unique_ptr<TWPForm> wpForm;
};

TEST_F(WallpaperTest, MiniatureScreenScalesThePicture)
{
    ShowPicture(Halves(1600, 1200));
    InWallpaper([](TWPForm& f) {
        EXPECT_EQ(f.windowTitle(), "Set Wallpaper");
        EXPECT_EQ(f.Label1->text(), "     Screen Size = 1280 x 1024 pixels");
        EXPECT_EQ(f.Panel1->width(), 333);
        EXPECT_EQ(f.Panel1->height(), 266);
        // The picture shrinks as the screen does, with fractions cut off: 1600 * 333 / 1280 =
        // 416.25 gives 416 and 1200 * 266 / 1024 = 311.7 gives 311. It stays larger than the panel
        // because the picture is larger than the screen.
        EXPECT_EQ(f.WallpaperBitmap.Width(), 416);
        EXPECT_EQ(f.WallpaperBitmap.Height(), 311);
        EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);
        EXPECT_EQ(f.RadioGroup2->ItemIndex(), 0);
        EXPECT_EQ(f.WallpaperPosition, 1);
        f.ModalResult = mrCancel;
    });
    // Cancel changes nothing on the desktop.
    EXPECT_FALSE(QFile::exists(WallpaperFile()));
    EXPECT_EQ(RegistryValue("Wallpaper"), "<unset>");
    EXPECT_EQ(Stored("picture-uri"), "<no keyfile>");
}

TEST_F(WallpaperTest, TileFillsTheMiniatureFromItsCorner)
{
    ShowPicture(Halves(100, 80));
    InWallpaper([](TWPForm& f) {
        f.RadioGroup1->SetItemIndex(2);
        EXPECT_EQ(f.WallpaperPosition, 2);
        const QImage tiles = f.Image1->Picture.Bitmap().ToQImage();
        ASSERT_EQ(tiles.size(), QSize(333, 266));  // copies of 26 x 20
        // Copies are 26 wide, so the thirteenth starts at 312: 314 lies in its red half and 332,
        // 20 pixels in, in its blue half. The last row and column show that copies cut off by the
        // edge are drawn too.
        EXPECT_EQ(PixelOf(tiles, 26 * 12 + 2, 5), QColor(Qt::red));
        EXPECT_EQ(PixelOf(tiles, 26 * 12 + 20, 20 * 13 + 2), QColor(Qt::blue));
        EXPECT_EQ(PixelOf(tiles, 332, 265), QColor(Qt::blue));
        EXPECT_EQ(PixelOf(tiles, 0, 265), QColor(Qt::red));
        // "None" empties the miniature; "Set Image as Wallpaper" brings the tiles back.
        f.RadioGroup2->SetItemIndex(1);
        EXPECT_EQ(f.Image1->Picture.Graphic(), nullptr);
        f.RadioGroup2->SetItemIndex(0);
        EXPECT_EQ(f.Image1->Picture.Bitmap().Width(), 333);
        // Emptying the miniature must not lose the chosen style: position 2 is still there when
        // the tiles come back.
        EXPECT_EQ(f.WallpaperPosition, 2);
        f.ModalResult = mrCancel;
    });
}

TEST_F(WallpaperTest, EachStyleWritesItsValuesAndTheDesktopTakesThem)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    const QRgb colours[6] = {qRgb(255, 0, 0),  qRgb(0, 255, 0),    qRgb(0, 0, 255),
                             qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(255, 255, 255)};
    for (int i = 0; i < 6; ++i)
        picture.setPixel(i % 3, i / 3, colours[i]);
    ShowPicture(picture);
    // Position 0 is centred, 1 stretched and 2 tiled. Tiling has a registry value of its own,
    // TileWallpaper, and leaves WallpaperStyle at 0; stretching is told by WallpaperStyle 2.
    const struct {
        int position;
        const char* tile;
        const char* style;
        const char* options;
    } cases[] = {{0, "0", "0", "'centered'"}, {1, "0", "2", "'stretched'"}, {2, "1", "0", "'wallpaper'"}};
    for (const auto& c : cases) {
        InWallpaper([&](TWPForm& f) {
            f.RadioGroup1->SetItemIndex(c.position);
            f.ModalResult = mrOk;
        });
        // The registry gets the drive path, while gsettings gets the native path of the same file
        // as a URI.
        EXPECT_EQ(RegistryValue("Wallpaper"), AppData + "\\My_DavivVorna_Wallpaper.bmp");
        EXPECT_EQ(RegistryValue("TileWallpaper"), c.tile);
        EXPECT_EQ(RegistryValue("WallpaperStyle"), c.style);
        EXPECT_EQ(Stored("picture-options"), c.options);
        EXPECT_EQ(Stored("picture-uri"), "'file://" + WallpaperFile() + "'");
        EXPECT_EQ(Stored("picture-uri-dark"), Stored("picture-uri"));
    }
    QFile file(WallpaperFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A 24-bit bitmap: 54 bytes of headers and two rows of 3 * 3 = 9 bytes, each padded to 12,
    // make 54 + 24 = 78.
    EXPECT_EQ(file.size(), 78);
    const RgbImage decoded = PillowDecode({WallpaperFile()}).at(0);
    ASSERT_EQ(decoded.width, 3);
    ASSERT_EQ(decoded.height, 2);
    // Six different colours show up rows in the wrong order or red swapped with blue, which one
    // plain colour would hide.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(decoded.At(i % 3, i / 3) & 0xFFFFFF, colours[i] & 0xFFFFFF) << i;
}

TEST_F(WallpaperTest, ADesktopThatDoesNotTakeItIsToldWhereTheFileIs)
{
    ShowPicture(Halves(40, 30));
    const QString told = "The wallpaper was written to " + WallpaperFile()
        + ".\rThis desktop does not take it from Pixvale: choose that file in the desktop's own settings to show it.";
    // GNOME takes it through gsettings: nothing to tell.
    InWallpaper([](TWPForm& f) { f.ModalResult = mrOk; });
    EXPECT_TRUE(MessageTexts().isEmpty());
    // Another desktop, and GNOME without gsettings, keep their own wallpaper.
    const struct {
        const char* desktop;
        const char* path;
    } cases[] = {{"KDE", nullptr}, {"GNOME", "/nonexistent"}};
    for (const auto& c : cases) {
        desktop.emplace("XDG_CURRENT_DESKTOP", c.desktop);
        // Lives for one round only, so the changed PATH does not reach the next one. With a folder
        // that does not exist as PATH, the gsettings program cannot be found.
        std::optional<ScopedEnv> path;
        if (c.path)
            path.emplace("PATH", c.path);
        // Removed first, so that finding the file below proves this round wrote it, although the
        // desktop did not take it.
        QFile::remove(WallpaperFile());
        InWallpaper([](TWPForm& f) { f.ModalResult = mrOk; });
        EXPECT_EQ(MessageTexts().last(), told) << c.desktop;
        EXPECT_TRUE(QFile::exists(WallpaperFile())) << c.desktop;
    }
    EXPECT_EQ(MessageTexts().size(), 2);
    // "None" writes no file and tells nothing.
    InWallpaper([](TWPForm& f) {
        f.RadioGroup2->SetItemIndex(1);
        f.ModalResult = mrOk;
    });
    EXPECT_EQ(MessageTexts().size(), 2);
}

TEST_F(WallpaperTest, NoneRemovesTheFileAndTheRegistryStillNamesIt)
{
    ShowPicture(Halves(40, 30));
    InWallpaper([](TWPForm& f) { f.ModalResult = mrOk; });
    ASSERT_TRUE(QFile::exists(WallpaperFile()));
    InWallpaper([](TWPForm& f) {
        f.RadioGroup2->SetItemIndex(1);
        f.ModalResult = mrOk;
    });
    EXPECT_FALSE(QFile::exists(WallpaperFile()));
    // Only the file and the gsettings values are cleared. The registry value stays as the first
    // run wrote it.
    EXPECT_EQ(RegistryValue("Wallpaper"), AppData + "\\My_DavivVorna_Wallpaper.bmp");
    EXPECT_EQ(Stored("picture-uri"), "''");
    EXPECT_EQ(Stored("picture-options"), "'none'");
}

TEST_F(WallpaperTest, DesktopColourIsChosenAndSet)
{
    ShowPicture(Halves(40, 30));
    InWallpaper([&](TWPForm& f) {
        EXPECT_EQ(f.DesktopColor, Win::DesktopColor());
        // A script within a script: the colour dialog opens on top of the wallpaper window, so its
        // script must be in place before ColorBtn is clicked.
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& d) {
            d.SetShownColor(TColor(0xFF8000));  // blue 255, green 128, red 0
            d.ModalResult = mrOk;
        });
        f.ColorBtn->click();
        EXPECT_EQ(f.DesktopColor, TColor(0xFF8000));
        EXPECT_EQ(f.Shape1->BrushColor, TColor(0xFF8000));
        f.ModalResult = mrOk;
    });
    EXPECT_EQ(Win::DesktopColor(), TColor(0xFF8000));
    // TColor keeps blue in the high byte and red in the low one, the reverse of the stored text:
    // 0xFF8000 becomes #0080ff.
    EXPECT_EQ(Stored("primary-color"), "'#0080ff'");
    // The next run starts from the desktop's colour.
    InWallpaper([](TWPForm& f) {
        EXPECT_EQ(f.Panel1Color, TColor(0xFF8000));
        f.ModalResult = mrCancel;
    });
}

TEST_F(WallpaperTest, FocusedVideoIsRefused)
{
    MakeFolder("C:\\photos");
    WriteBytes("C:\\photos\\v.avi", MakeAvi(8, 8, {Qt::blue}));
    StartUp();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo("C:\\photos"));
    FinishBuild();
    Control<TThumbList>(*form, "ThumbListView")->setCurrentRow(0);
    wpForm = std::make_unique<TWPForm>();
    UseMainWindow(*wpForm, *form);
    AttachWallpaperCommand(*form, *wpForm);
    // The command counts as run, hence true, but it ends with the message below. The last check
    // shows that no form was opened on the way.
    ASSERT_TRUE(form->RunCommand("ToolButton24Click"));
    EXPECT_EQ(MessageTexts(),
              QStringList({"The selected item contains video file.\rDeselect item with video file and "
                           "try again, please!"}));
    EXPECT_TRUE(dialogs->Forms().empty());
}

}  // namespace
