/*
 * Runs the Settings functions against an ini file in a temporary folder and checks both the values
 * read and the bytes written. Input reaches the file through setFile or through the write
 * functions, and comes back through the read functions or as raw bytes from fileBytes. Calls to
 * ini() open the file anew and write it back at the end of the statement, so a later statement
 * sees what an earlier one stored. The expectations fix the defaults, the accepted ranges, the
 * order of keys, and the pairing of album captions with pictures.
 */
#include "main/settings/Settings.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Settings;

namespace {

// GoogleTest builds a new fixture object for each test, so folder and the ini file in it are not
// shared between tests.
class SettingsTest : public ::testing::Test {
protected:
    QString iniPath() const { return SettingsFilePath(folder.path("Pixvale")); }
    QByteArray fileBytes() const { return folder.read("Pixvale/VazivEvurude.ini"); }
    void setFile(const QByteArray& bytes) const { folder.write("Pixvale/VazivEvurude.ini", bytes); }

    // Makes the directory but no ini file, so a test starts in the state of a first run unless it
    // calls setFile or a write function first.
    void SetUp() override { QDir().mkpath(folder.native("Pixvale")); }

    // One routine's use of the settings file, as the program's routines do:
    // the file is read once when it opens and written once when it closes.
    struct Routine {
        explicit Routine(const QString& path) : file(path) {}
        // A destructor is noexcept unless told otherwise, and an exception leaving UpdateFile
        // would then end the whole test program. With noexcept(false) a failed write reaches
        // GoogleTest as the failure of one test.
        ~Routine() noexcept(false) { file.UpdateFile(); }
        // A temporary cannot bind to a non-const reference, but this conversion hands out the
        // member as an lvalue. That is what lets ini() stand directly in the argument list of the
        // Settings functions.
        operator TCustomIniFile&() { return file; }
        TMemIniFile file;
    };
    // The Routine returned lives until the end of the full expression that calls ini(). In
    // "WriteClosing(ini(), values);" the file is read before the call and written at the
    // semicolon, so the next line already finds the new bytes. Keeping the result in a variable
    // would delay the write to the end of its scope.
    Routine ini() const { return Routine(iniPath()); }

    TempFolder folder;
};

// The settings file after a first run closes, byte for byte.
const QByteArray FirstRunClosed = FirstRunSettings();

}  // namespace

TEST_F(SettingsTest, FirstRunReadsEveryDefaultAndWritesNothing)
{
    // The second argument is the font style to use when the file has none; it comes back below as
    // fontStyle 1.
    const MainWindowValues start = ReadStartUp(ini(), 1);
    for (bool shown : start.buttons)
        EXPECT_TRUE(shown);
    EXPECT_TRUE(start.saveManager);  // a first start opens the quick-save panel
    EXPECT_EQ(start.preferences.scrBlend, 200);
    EXPECT_EQ(start.preferences.scrColor, clBtnFace);
    EXPECT_TRUE(start.preferences.createThumbnails);
    EXPECT_TRUE(start.preferences.showVideo);
    EXPECT_FALSE(start.preferences.stretch);
    EXPECT_FALSE(start.preferences.shadow);
    EXPECT_EQ(start.preferences.time, 5);
    EXPECT_EQ(start.preferences.thumbRect, clBlack);
    EXPECT_EQ(start.preferences.thumbBack, clWindow);
    EXPECT_EQ(start.preferences.thumbView, clWindow);
    EXPECT_EQ(start.preferences.thumbSelected, clActiveCaption);
    EXPECT_EQ(start.preferences.fontName, "MS Sans Serif");
    EXPECT_EQ(start.preferences.fontStyle, 1);
    EXPECT_EQ(start.preferences.fontSize, 8);
    EXPECT_EQ(start.preferences.fontColor, clWindowText);
    EXPECT_EQ(start.sortType, "byName");
    EXPECT_EQ(start.directoryOne, "");
    EXPECT_EQ(start.directoryTwo, "");
    EXPECT_EQ(start.tabs, 1);
    for (int n = 1; n <= CategoryCount; ++n)
        EXPECT_TRUE(ReadAlbumItems(ini(), n).empty());
    // The ini() calls above have all ended with UpdateFile, so the missing file shows that a
    // routine which only reads creates nothing.
    EXPECT_FALSE(QFile::exists(folder.native("Pixvale/VazivEvurude.ini")));
}

TEST_F(SettingsTest, ClosingWritesTheKeysInOrderAndTheyReadBack)
{
    // Closing with untouched values must give exactly the file of a first run, including section
    // order, key order and line ends.
    WriteClosing(ini(), MainWindowValues{});
    EXPECT_EQ(fileBytes(), FirstRunClosed);

    MainWindowValues values;
    values.saveManager = false;
    values.window = {true, 1300, 820};
    values.preferences.time = 12;
    values.preferences.thumbRect = clRed;
    values.preferences.thumbBack = clBtnFace;
    // Style bits are stored as one sum: 1 | 4 is written as 5 and read back as 5 below.
    values.preferences.fontStyle = 1 | 4;
    values.preferences.shadow = true;  // not a closing key
    values.sortType = "bySizeDesc";
    values.directoryOne = "C:\\Photos\\2008\\";
    values.directoryTwo = "E:\\My Daviv Archive Vorna\\Travel\\";
    values.tabs = 2;
    WriteClosing(ini(), values);
    // The fallback style here is 0, which differs from the stored 5, so the style check cannot
    // pass on the fallback.
    const MainWindowValues start = ReadStartUp(ini(), 0);
    EXPECT_FALSE(start.saveManager);
    const WindowPlacement window = ReadWindowPlacement(ini());
    EXPECT_TRUE(window.maximized);
    EXPECT_EQ(window.width, 1300);
    EXPECT_EQ(window.height, 820);
    EXPECT_EQ(start.preferences.time, 12);
    EXPECT_EQ(start.preferences.thumbRect, clRed);
    EXPECT_EQ(start.preferences.thumbBack, clBtnFace);
    EXPECT_EQ(start.preferences.fontStyle, 5);
    EXPECT_EQ(start.sortType, "bySizeDesc");
    EXPECT_EQ(start.directoryOne, "C:\\Photos\\2008\\");
    EXPECT_EQ(start.directoryTwo, "E:\\My Daviv Archive Vorna\\Travel\\");
    EXPECT_EQ(start.tabs, 2);
    // It was set to true before closing, but closing does not write this key, so the reader gives
    // the default again.
    EXPECT_FALSE(start.preferences.shadow);
    // System colours are stored as signed decimals. clBtnFace is 0xFF00000F, which as a signed
    // 32-bit number is -16777216 + 15 = -16777201.
    EXPECT_TRUE(fileBytes().contains("\r\nThumbBack=-16777201\r\n"));
}

TEST_F(SettingsTest, PreferencesOkAddsItsKeysAfterTheClosingOnes)
{
    // Closing comes first so that [Preferences] already holds its keys. Without it the check of
    // where the new keys land would have nothing to follow.
    WriteClosing(ini(), MainWindowValues{});
    PreferenceValues values;
    values.scrBlend = 150;
    values.scrColor = clWindow;
    values.showVideo = false;
    values.shadow = true;
    values.thumbSelected = clHighlight;
    values.fontName = "DejaVu Sans";
    WritePreferences(ini(), values);

    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.startsWith("[Preferences]\r\nSaveManager=1\r\nCreate Thumbnails=1\r\n"));
    // Keys the section lacks go to its end, after WindowHeight and before the blank line that
    // parts it from [Sorted]. ScrColor is clWindow, 0xFF000005, so -16777216 + 5 = -16777211.
    EXPECT_TRUE(bytes.contains(
        "WindowHeight=0\r\nScrBlend=150\r\nScrColor=-16777211\r\nShow Video=0\r\nShadow=1\r\n\r\n[Sorted]"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\r\nThumbSelected=-16777203\r\nFontName=DejaVu Sans\r\n"));

    const PreferenceValues back = ReadPreferences(ini(), ScrBlendOnCancel, 0);
    EXPECT_EQ(back.scrBlend, 150);
    EXPECT_EQ(back.scrColor, clWindow);
    EXPECT_FALSE(back.showVideo);
    EXPECT_TRUE(back.shadow);
    EXPECT_EQ(back.thumbSelected, clHighlight);
    EXPECT_EQ(back.fontName, "DejaVu Sans");
    // The fallback passed to ReadPreferences is 0, so this 1 was read from the file.
    EXPECT_EQ(back.fontStyle, 1);
}

TEST_F(SettingsTest, ScrBlendHasTheDefaultOfItsReader)
{
    // Two readers share one key but not one default: without a stored value the start-up gets 200
    // and the Cancel of the preferences gets 110.
    EXPECT_EQ(ReadStartUp(ini(), 1).preferences.scrBlend, ScrBlendAtStartUp);
    EXPECT_EQ(ReadPreferences(ini(), ScrBlendOnCancel, 1).scrBlend, 110);
    // Text that is no number counts as a missing value, so both readers fall back to their own
    // default.
    setFile("[Preferences]\r\nScrBlend=abc\r\n");
    EXPECT_EQ(ReadStartUp(ini(), 1).preferences.scrBlend, 200);
    EXPECT_EQ(ReadPreferences(ini(), ScrBlendOnCancel, 1).scrBlend, 110);
    // Section and key names are matched without regard to case, and a usable value gives both
    // readers the same result.
    setFile("[preferences]\r\nscrblend=90\r\n");
    EXPECT_EQ(ReadStartUp(ini(), 1).preferences.scrBlend, 90);
    EXPECT_EQ(ReadPreferences(ini(), ScrBlendOnCancel, 1).scrBlend, 90);
}

TEST_F(SettingsTest, FlagsAreOnOnlyForOne)
{
    // Covers the ways a value can be odd: another number, a word, hexadecimal, empty text and a
    // number out of range. Flags treat them differently from numbers, as the checks below show.
    setFile("[Preferences]\r\n"
            "Create Thumbnails=2\r\n"
            "Show Video=yes\r\n"
            "Stretch=1\r\n"
            "Shadow=0x1\r\n"
            "SaveManager=\r\n"
            "Time=soon\r\n"
            "FontSize=-3\r\n"
            "\r\n"
            "[Buttons]\r\n"
            "Animal=0\r\n"
            "Travel=on\r\n"
            "Health=1\r\n");
    const MainWindowValues start = ReadStartUp(ini(), 1);
    EXPECT_FALSE(start.preferences.createThumbnails);  // default on, but 2 is not 1
    // A flag does not fall back on a word as Time does: the default is on, yet "yes" reads as off.
    // An empty or missing value is what brings a flag's default back.
    EXPECT_FALSE(start.preferences.showVideo);
    EXPECT_TRUE(start.preferences.stretch);
    // Hexadecimal is understood, so 0x1 is the number 1 and the flag is on.
    EXPECT_TRUE(start.preferences.shadow);
    EXPECT_TRUE(start.saveManager);            // empty: the default
    EXPECT_EQ(start.preferences.time, 5);      // not a number: the default
    EXPECT_EQ(start.preferences.fontSize, 8);  // a number no font has: the default
    ButtonStates expected;
    // Buttons without a key in the file are on, so just the two keys that hold something other
    // than 1 are cleared.
    expected.fill(true);
    expected[0] = false;  // Animal
    expected[1] = false;  // Travel
    EXPECT_EQ(start.buttons, expected);
}

TEST_F(SettingsTest, ButtonsTableAndItsWrite)
{
    EXPECT_STREQ(CategoryButtons[0].key, "Animal");
    // Position in the table and category number are different things: Animal stands first but is
    // category 4.
    EXPECT_EQ(CategoryButtons[0].category, 4);
    // A single ampersand in a caption marks the shortcut letter, so the text needs two to show
    // one.
    EXPECT_STREQ(CategoryButtons[12].caption, "Hobby && leisure");
    EXPECT_STREQ(CategoryButtons[17].managerBox, "HealthBox");
    // One slot more than there are categories, so that the numbers from 1 can index it directly;
    // slot 0 stays unused and is left out of the count.
    std::array<bool, CategoryCount + 1> seen{};
    for (const CategoryButton& b : CategoryButtons) {
        // The control name follows the category number, not the position: the first entry, Animal,
        // must name LMDSpeedButton4.
        EXPECT_EQ(QString(b.button), QStringLiteral("LMDSpeedButton%1").arg(b.category));
        seen[size_t(b.category)] = true;
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), CategoryCount);

    ButtonStates shown;
    shown.fill(true);
    // ButtonStates is indexed by table position, so 2 is Transport, the third key written, and not
    // category 2.
    shown[2] = false;
    WriteButtons(ini(), shown);
    EXPECT_EQ(fileBytes(),
              "[Buttons]\r\nAnimal=1\r\nTravel=1\r\nTransport=0\r\nSport=1\r\nScience=1\r\nPlants=1\r\n"
              "Daviv=1\r\nPeople=1\r\nModern=1\r\nMachinery=1\r\nLandscapes=1\r\nIncidents=1\r\nHobby=1\r\n"
              "Architecture=1\r\nArt=1\r\nBasket=1\r\nFavorites=1\r\nHealth=1\r\n");
    EXPECT_EQ(ReadButtons(ini()), shown);
}

TEST_F(SettingsTest, AlbumItemsPairByPosition)
{
    AddAlbumItem(ini(), 3, "Castles", 120);
    AddAlbumItem(ini(), 3, "Bridges", 311);
    AddAlbumItem(ini(), 4, "Cats", 108);
    // The caption serves as key in both sections of a category, with the caption as value in one
    // and the picture number in the other. New items go to the end, which keeps the two sections
    // in step.
    EXPECT_EQ(fileBytes(),
              "[PP3]\r\nCastles=Castles\r\nBridges=Bridges\r\n\r\n"
              "[PP3Image]\r\nCastles=120\r\nBridges=311\r\n\r\n"
              "[PP4]\r\nCats=Cats\r\n\r\n"
              "[PP4Image]\r\nCats=108\r\n");
    std::vector<AlbumItem> items = ReadAlbumItems(ini(), 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].caption, "Castles");
    EXPECT_EQ(items[0].imageIndex, 120);
    EXPECT_EQ(items[1].caption, "Bridges");
    EXPECT_EQ(items[1].imageIndex, 311);

    // A caption differing only in case shares the key: one item, the later caption and picture.
    AddAlbumItem(ini(), 4, "CATS", 200);
    items = ReadAlbumItems(ini(), 4);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].caption, "CATS");
    EXPECT_EQ(items[0].imageIndex, 200);

    // The key must go from both sections, and its case does not matter. If just the caption were
    // removed, Bridges would move to first place and pair with 120 instead of its own 311.
    DeleteAlbumItem(ini(), 3, "castles");
    items = ReadAlbumItems(ini(), 3);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].caption, "Bridges");
    EXPECT_EQ(items[0].imageIndex, 311);
}

TEST_F(SettingsTest, AlbumPairsByPositionNotByName)
{
    // The two sections have no key name in common, so nothing but position can join them: A with
    // X, B with Y, and C with nothing.
    setFile("[PP7]\r\nA=First\r\nB=Second\r\nC=Third\r\n"
            "[PP7Image]\r\nX=150\r\nY=junk\r\n");
    const std::vector<AlbumItem> items = ReadAlbumItems(ini(), 7);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "First");
    EXPECT_EQ(items[0].imageIndex, 150);  // the first key of the image section, whatever its name
    EXPECT_EQ(items[1].imageIndex, 0);    // not a number
    EXPECT_EQ(items[2].caption, "Third");
    EXPECT_EQ(items[2].imageIndex, 0);  // fewer picture keys than captions
}

TEST_F(SettingsTest, ValuesNoReaderCanUseFallBackToItsDefaultAndAreWrittenBackSane)
{
    // One damaged or borderline line of the file, the field to look at and the value expected. The
    // lambdas below capture nothing, so they convert to the plain function pointer.
    struct Case {
        const char* line;
        int (*value)(const MainWindowValues&);
        int expected;
    };
    const auto fontSize = [](const MainWindowValues& v) { return v.preferences.fontSize; };
    const auto time = [](const MainWindowValues& v) { return v.preferences.time; };
    const auto scrBlend = [](const MainWindowValues& v) { return v.preferences.scrBlend; };
    const auto fontStyle = [](const MainWindowValues& v) { return v.preferences.fontStyle; };
    const auto thumbRect = [](const MainWindowValues& v) { return int(v.preferences.thumbRect); };
    const auto thumbBack = [](const MainWindowValues& v) { return int(v.preferences.thumbBack); };
    // Most rows stand on either side of a limit: font size 72 is kept and 73 is not, style 15 is
    // kept and 16 is not. For system colours, 0xFF00001E is -16777216 + 30 = -16777186, and one
    // more is refused.
    const Case cases[] = {
        {"FontSize=100000", fontSize, 8},
        {"FontSize=0", fontSize, 8},
        {"FontSize=-3", fontSize, 8},
        {"FontSize=1", fontSize, 1},
        {"FontSize=72", fontSize, 72},
        {"FontSize=73", fontSize, 8},
        {"Time=-1", time, 5},
        {"Time=65536", time, 5},
        {"Time=999", time, 999},
        {"ScrBlend=-20", scrBlend, ScrBlendAtStartUp},
        {"ScrBlend=256", scrBlend, ScrBlendAtStartUp},
        {"ScrBlend=0", scrBlend, 0},
        {"FontStyle=16", fontStyle, 3},
        {"FontStyle=-1", fontStyle, 3},
        {"FontStyle=15", fontStyle, 15},
        {"ThumbRect=16777215", thumbRect, 0xFFFFFF},
        {"ThumbRect=16777216", thumbRect, clBlack},
        {"ThumbRect=-1", thumbRect, clBlack},
        {"ThumbBack=-16777186", thumbBack, TColorOf(0xFF00001E)},  // the last system colour
        {"ThumbBack=-16777185", thumbBack, clWindow},
        {"ThumbBack=536870912", thumbBack, clWindow},  // clDefault is no colour of a cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        setFile("[Preferences]\r\n" + QByteArray(c.line) + "\r\n");
        // Passing 3 as the fallback style, not the usual 1, shows that a refused FontStyle takes
        // the caller's value.
        const MainWindowValues start = ReadStartUp(ini(), 3);
        EXPECT_EQ(c.value(start), c.expected);
        // Closing writes back what was read: the damaged value is gone.
        TMemIniFile closing(iniPath());
        WriteClosing(closing, start);
        // This file is a named object that lives to the end of the loop pass, so it must be
        // written here. Otherwise the next line, which opens the file again, would still read the
        // damaged text.
        closing.UpdateFile();
        EXPECT_EQ(c.value(ReadStartUp(ini(), 3)), c.expected);
        // Cuts the key from the line: "FontSize=73" gives "FontSize", and the file must then
        // contain "FontSize=8" as a whole line.
        const QByteArray key = QByteArray(c.line).left(QByteArray(c.line).indexOf('='));
        if (key != "ScrBlend") {  // the only one of these keys that closing does not write
            EXPECT_TRUE(fileBytes().contains("\r\n" + key + "=" + QByteArray::number(c.expected) + "\r\n"))
                << fileBytes().toStdString();
        }
    }
    // The preferences' Cancel reads the opacity with its own default.
    setFile("[Preferences]\r\nScrBlend=-20\r\n");
    EXPECT_EQ(ReadPreferences(ini(), ScrBlendOnCancel, 1).scrBlend, ScrBlendOnCancel);
}

TEST_F(SettingsTest, ThousandsOfAlbumItemsReadInOnePass)
{
    QByteArray text;
    for (int n = 1; n <= CategoryCount; ++n) {
        QByteArray captions = "[PP" + QByteArray::number(n) + "]\r\n";
        QByteArray images = "[PP" + QByteArray::number(n) + "Image]\r\n";
        for (int i = 0; i < 200; ++i) {
            const QByteArray caption = "Album " + QByteArray::number(n) + "." + QByteArray::number(i);
            captions += caption + "=" + caption + "\r\n";
            images += caption + "=" + QByteArray::number(i % 7) + "\r\n";
        }
        text += captions + images;
    }
    setFile(text);
    const TMemIniFile once(iniPath());
    // Opening the ini file took in its whole content, so later reads must not need the disk.
    QFile::remove(folder.native("Pixvale/VazivEvurude.ini"));  // everything comes from the one read
    for (int n = 1; n <= CategoryCount; ++n) {
        const std::vector<AlbumItem> items = ReadAlbumItems(once, n);
        // A fatal check, because the next lines index item 199 and would run past the end of a
        // shorter list.
        ASSERT_EQ(items.size(), 200u);
        EXPECT_EQ(items[199].caption, QStringLiteral("Album %1.199").arg(n));
        EXPECT_EQ(items[199].imageIndex, 199 % 7);
    }
}
