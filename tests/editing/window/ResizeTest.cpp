// Resize as a user meets it: the sizes the dialog works out in its four
// modes and three units, what its fields accept, the refusal of tiny sizes,
// and the pictures written, sharpened or not.
#include "EditingFixture.h"

#include "editing/filters/ResizeForm.h"
#include "editing/pixels/Resample.h"
#include "main/foldertree/ShellTree.h"
#include "platform/forms/Controls.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QTest>

namespace {

// The new width and height as the dialog's labels show them; toInt() turns a label that is no
// number into 0.
QSize NewSize(const TResizeForm& f) { return {f.Label9->text().toInt(), f.Label11->text().toInt()}; }

// Replaces the text by real key events, so the field's key filter sees each character. An empty
// text sends no key at all and only clears the field.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// A test writes its files with Pictures and then drives the dialog through a script. The scripts
// end with the click that closes the dialog: BitBtn7 to overwrite the pictures, BitBtn1 to leave
// without writing.
class ResizeTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        Make<TResizeForm>();
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so a test that set German would
        // otherwise change how later tests read and show decimals.
        QLocale::setDefault(QLocale::c());
        EditingFixture::TearDown();
    }
    // Shows the folder with these plain pictures and focuses the first.
    void Pictures(const std::vector<std::tuple<const char*, int, int>>& pictures)
    {
        QStringList names;
        for (const auto& [name, width, height] : pictures) {
            WritePicture(In(QString::fromLatin1(name)), width, height, QColor(90, 120, 150));
            names << QString::fromLatin1(name);
        }
        // The files are written before the folder is shown, so that the list has them when Select
        // looks for their names.
        ShowFolder(Folder);
        Select(names);
        form->ThumbListViewClick();
    }
    // Runs Resize with a script on its dialog.
    void Resize(std::function<void(TResizeForm&)> script)
    {
        // The script has to be registered before the command runs, because the command is what
        // opens the dialog.
        dialogs->OnFormOf<TResizeForm>(script);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton4Click")));
        // Without this check a dialog that never opened would pass unnoticed, since the
        // expectations inside the script would simply not run.
        EXPECT_EQ(dialogs->Unused(), 0u);
    }
};

TEST_F(ResizeTest, EachSelectedPictureKeepsItsOwnProportions)
{
    // A landscape (focused) and two portraits, resized in place; Pillow reads the sizes written.
    struct Case {
        const char* what;
        std::function<void(TResizeForm&)> choose;
        // The sizes expected for l.bmp, p1.bmp and p2.bmp, in that order. The odd 327 x 383 of
        // p1.bmp makes the rounding show.
        QSize focused, portrait, tall;
    };
    const Case cases[] = {
        {"25 percent, ratio kept",
         [](TResizeForm& f) {
             // Only one percentage is typed; with the ratio kept it counts for both sides. 327 x
             // 383 gives 81.75 x 95.75, rounded to 82 x 96.
             f.RadioButton2->click();
             Retype(f.Edit4, QStringLiteral("25"));
         },
         {120, 75},
         {82, 96},
         {120, 160}},
        {"percentages of their own, ratio free",
         [](TResizeForm& f) {
             // The ratio is released before typing, so that the second percentage does not replace
             // the first. Each picture takes 50 percent of its own width and 25 percent of its own
             // height.
             f.CheckBox1->setChecked(false);
             f.RadioButton2->click();
             Retype(f.Edit4, QStringLiteral("50"));
             Retype(f.Edit5, QStringLiteral("25"));
         },
         {240, 75},
         {164, 96},
         {240, 160}},
        {"a width in pixels, ratio kept",
         [](TResizeForm& f) { Retype(f.Edit1, QStringLiteral("240")); },
         {240, 150},
         {164, 192},
         {240, 320}},
        {"a height in centimetres, ratio kept",
         [](TResizeForm& f) {
             // 254 DPI makes 100 pixels to the centimetre. The unit is switched before the height
             // is typed, or 0.6 would be taken as pixels. 60 of 300 pixels is a fifth, which the
             // portraits follow: 327 x 383 becomes 65.4 x 76.6, so 65 x 77.
             Retype(f.Edit3, QStringLiteral("254"));
             f.UnitItems->button(TResizeForm::Centimetres)->click();
             Retype(f.Edit2, QStringLiteral("0.6"));  // 60 pixels
         },
         {96, 60},
         {65, 77},
         {96, 128}},
        {"halved once",
         [](TResizeForm& f) {
             // Half of 327 x 383 is 163.5 x 191.5, written as 164 x 192.
             f.RadioButton4->click();
             f.BitBtn3->click();
         },
         {240, 150},
         {164, 192},
         {240, 320}},
        {"a size typed with the ratio free is everyone's",
         [](TResizeForm& f) {
             // With the ratio free a typed size is no longer turned into a scale: all three
             // pictures become exactly 200 x 100, whatever their shape.
             f.CheckBox1->setChecked(false);
             Retype(f.Edit1, QStringLiteral("200"));
             Retype(f.Edit2, QStringLiteral("100"));
         },
         {200, 100},
         {200, 100},
         {200, 100}},
        {"a standard size with the ratio free is everyone's",
         [](TResizeForm& f) {
             f.CheckBox1->setChecked(false);
             f.RadioButton3->click();
         },
         {640, 480},
         {640, 480},
         {640, 480}},
        {"a standard size, ratio kept: each fits into it as it stands",
         [](TResizeForm& f) { f.RadioButton3->click(); },
         {640, 400},
         {410, 480},
         {360, 480}},
        {"\"800 X600\", ratio kept: a 3 x 4 portrait becomes 450 x 600",
         [](TResizeForm& f) {
             // The smaller of the two scales decides. For 327 x 383 these are 800 / 327 = 2.45 and
             // 600 / 383 = 1.57, so the height fills 600 and the width becomes 512.
             f.RadioButton3->click();
             f.ListBox1->setCurrentRow(1);
             f.ListBox1Click();
         },
         {800, 500},
         {512, 600},
         {450, 600}},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because the case before has resized the files in place.
        Pictures({{"l.bmp", 480, 300}, {"p1.bmp", 327, 383}, {"p2.bmp", 480, 640}});
        Resize([&c](TResizeForm& f) {
            c.choose(f);
            f.BitBtn7->click();
        });
        // Pillow decodes the files, so a mistake shared by our own writer and reader cannot hide.
        const auto written = PillowDecode({Native(In("l.bmp")), Native(In("p1.bmp")), Native(In("p2.bmp"))});
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(QSize(written[0].width, written[0].height), c.focused) << c.what;
        EXPECT_EQ(QSize(written[1].width, written[1].height), c.portrait) << c.what;
        EXPECT_EQ(QSize(written[2].width, written[2].height), c.tall) << c.what;
        // The middle pixel shows that the picture itself was scaled, and not just a blank of the
        // right size written.
        EXPECT_EQ(QColor(written[2].At(c.tall.width() / 2, c.tall.height() / 2)), QColor(90, 120, 150)) << c.what;
    }
}

TEST_F(ResizeTest, ACancelledResizeLeavesEveryOriginalAsItWas)
{
    // Whole files are compared byte by byte, so even a rewrite with the same pixels but another
    // header would be noticed.
    Pictures({{"l.bmp", 480, 300}, {"p1.bmp", 327, 383}, {"p2.bmp", 480, 640}});
    std::vector<QByteArray> before;
    for (const char* name : {"l.bmp", "p1.bmp", "p2.bmp"})
        before.push_back(ReadBytes(In(QString::fromLatin1(name))));
    Resize([](TResizeForm& f) {
        f.RadioButton2->click();
        Retype(f.Edit4, QStringLiteral("25"));
        f.BitBtn1->click();
    });
    int i = 0;
    for (const char* name : {"l.bmp", "p1.bmp", "p2.bmp"})
        EXPECT_EQ(ReadBytes(In(QString::fromLatin1(name))), before[i++]) << name;
    // No additional file may be left in the folder either.
    EXPECT_EQ(FilesIn(Folder), (QStringList{"l.bmp", "p1.bmp", "p2.bmp"}));
}

TEST_F(ResizeTest, UnitsConvertWithTheDpi)
{
    Pictures({{"a.bmp", 1600, 1200}});
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German)}) {
        // Set before the dialog opens, so that its first texts already use the decimal separator
        // of the locale.
        QLocale::setDefault(locale);
        const bool german = locale.language() == QLocale::German;
        dialogs->OnFormOf<TResizeForm>([&](TResizeForm& f) {
            Retype(f.Edit3, QStringLiteral("96"));
            f.UnitItems->button(TResizeForm::Centimetres)->click();
            EXPECT_EQ(f.Edit1->text(), german ? QStringLiteral("42,33") : QStringLiteral("42.33"));  // 1600 x 2.54 / 96
            f.CheckBox1->setChecked(false);
            Retype(f.Edit1, QStringLiteral("10"));
            EXPECT_EQ(NewSize(f).width(), 378);  // 10 x 96 / 2.54 = 377.95
            // 378 pixels at 96 DPI are 3.9375 inches, shown as 3.94. Read back, 3.94 x 96 = 378.24
            // still rounds to 378, so changing the unit does not move the size.
            f.UnitItems->button(TResizeForm::Inches)->click();
            EXPECT_EQ(f.Edit1->text(), german ? QStringLiteral("3,94") : QStringLiteral("3.94"));
            EXPECT_EQ(NewSize(f).width(), 378);
            f.UnitItems->button(TResizeForm::Pixels)->click();
            EXPECT_EQ(f.Edit1->text(), QStringLiteral("378"));
            // A DPI of 0 stands for the screen's, written back on leaving.
            Retype(f.Edit3, QStringLiteral("0"));
            // The value in use changes while typing; the text of the field is replaced only by
            // Edit3Exit.
            EXPECT_EQ(f.ResizeDpi, f.logicalDpiX());
            f.Edit3Exit();
            EXPECT_EQ(f.Edit3->text(), QString::number(f.logicalDpiX()));
            f.BitBtn1->click();
        });
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton4Click")));
    }
}

TEST_F(ResizeTest, TheRatioFollowsTheTypedSide)
{
    Pictures({{"a.bmp", 1600, 1200}});
    Resize([](TResizeForm& f) {
        EXPECT_TRUE(f.CheckBox1->isChecked());
        // The picture is 4 : 3, so a width of 800 gives 600, and a height of 300 then gives 300 x
        // 4 / 3 = 400. The side typed last leads.
        Retype(f.Edit1, QStringLiteral("800"));
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("600"));
        EXPECT_EQ(NewSize(f), QSize(800, 600));
        Retype(f.Edit2, QStringLiteral("300"));
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("400"));
        // Keys: digits, one decimal separator, nothing else.
        Retype(f.Edit1, QStringLiteral("4a0.5.,x"));
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("40.5"));
        EXPECT_EQ(NewSize(f), QSize(40, 30));  // 40.5 rounds to 40, 30.375 to 30
        // An empty width gives 0; leaving it refills both sides.
        Retype(f.Edit1, QString());
        // Retype sent no key for the empty text, so Backspace supplies one.
        QTest::keyClick(f.Edit1, Qt::Key_Backspace);
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("0"));
        EXPECT_EQ(NewSize(f), QSize(0, 0));
        // The event is sent straight to the field, so the test does not depend on the window
        // really having the keyboard focus.
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(f.Edit1, &leave);
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("1600"));
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("1200"));
        EXPECT_EQ(NewSize(f), QSize(1600, 1200));
        // A lone separator is no number: the platform's message, the text kept.
        Retype(f.Edit1, QStringLiteral("."));
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("."));
        EXPECT_EQ(NewSize(f), QSize(1600, 1200));
        f.BitBtn1->click();
    });
    ASSERT_FALSE(dialogs->Messages().empty());
    EXPECT_EQ(dialogs->Messages().back().text, QStringLiteral("'.' is not a valid floating point value"));
}

TEST_F(ResizeTest, HalfAndDoubleAndTheStandardSizes)
{
    Pictures({{"a.bmp", 1001, 750}});
    Resize([](TResizeForm& f) {
        // Three halvings of 1001 x 750 come to 125.125 x 93.75, shown as 125 x 94. Doubling then
        // gives 250 x 188.
        f.RadioButton4->click();
        for (int i = 0; i < 3; ++i)
            f.BitBtn3->click();
        EXPECT_EQ(NewSize(f), QSize(125, 94));
        f.BitBtn4->click();
        EXPECT_EQ(NewSize(f), QSize(250, 188));
        f.RadioButton3->click();
        EXPECT_EQ(NewSize(f), QSize(640, 480));
        QStringList items;
        for (int i = 0; i < f.ListBox1->count(); ++i)
            items << f.ListBox1->item(i)->text();
        EXPECT_EQ(items,
                  (QStringList{"640 X 480", "800 X600", "1024 X 768", "1152 X 864", "1280 X 720", "1280 X 800",
                               "1280 X 960", "1280 X 1024", "1440 X 900", "1600 X 1200", "1680 X 1050", "1920 X 1080",
                               "1920 X 1200", "2560 X 1600"}));
        EXPECT_EQ(f.Label18->text(), QStringLiteral("Ratio option never used"));
        // Setting the row from code is no click, so the handler is called by hand. The labels show
        // the listed size itself: fitting 1001 x 750 into it would give 800 x 599.
        f.ListBox1->setCurrentRow(1);
        f.ListBox1Click();
        EXPECT_EQ(NewSize(f), QSize(800, 600));
        f.BitBtn1->click();
    });
    EXPECT_EQ(ReadImage(In("a.bmp")).size(), QSize(1001, 750));
}

TEST_F(ResizeTest, SidesOfFiveOrLessAreRefusedWhateverButtonClosedTheDialog)
{
    Pictures({{"a.bmp", 40, 30}});
    struct Case {
        int width, height;
        bool overwrite;
        bool refused;
    };
    // One side of 5 is enough for the refusal, and leaving through BitBtn1 does not avoid it. 6 x
    // 6 is the smallest size accepted and comes last, because it overwrites the 40 x 30 picture
    // the refused cases check.
    const Case cases[] = {{5, 100, false, true}, {5, 100, true, true}, {100, 5, true, true}, {6, 6, true, false}};
    for (const Case& c : cases) {
        // Messages add up over the cases, so each case compares with the count before it.
        const size_t messages = dialogs->Messages().size();
        Resize([&c](TResizeForm& f) {
            f.CheckBox1->setChecked(false);
            Retype(f.Edit1, QString::number(c.width));
            Retype(f.Edit2, QString::number(c.height));
            (c.overwrite ? f.BitBtn7 : f.BitBtn1)->click();
        });
        if (c.refused) {
            ASSERT_EQ(dialogs->Messages().size(), messages + 1);
            EXPECT_EQ(dialogs->Messages().back().text, QStringLiteral("The new image must be > 5x5 pixels"));
            EXPECT_EQ(ReadImage(In("a.bmp")).size(), QSize(40, 30));
        } else {
            EXPECT_EQ(dialogs->Messages().size(), messages);
            EXPECT_EQ(ReadImage(In("a.bmp")).size(), QSize(6, 6));
        }
    }
}

TEST_F(ResizeTest, ASizePastThePixelCapEndsTheBatchWithItsMessage)
{
    Pictures({{"a.bmp", 40, 30}});
    Resize([](TResizeForm& f) {
        f.RadioButton4->click();
        // Twenty doublings of 40 x 30 ask for 41943040 x 31457280 pixels.
        for (int i = 0; i < 20; ++i)
            f.BitBtn4->click();
        f.BitBtn7->click();
    });
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_TRUE(dialogs->Messages()[0].text.contains(QStringLiteral("too large")))
        << dialogs->Messages()[0].text.toStdString();
    EXPECT_EQ(ReadImage(In("a.bmp")).size(), QSize(40, 30));
    // Panel19 must be hidden after a batch that stopped with a message too.
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
}

TEST_F(ResizeTest, SharpenUsesTheAlphaOfTheScale)
{
    // A 200 block on 100 that the shrink to 9 x 9 turns into one dot.
    QImage dot(20, 20, QImage::Format_RGB32);
    dot.fill(qRgb(100, 100, 100));
    for (int y = 8; y < 10; ++y)
        for (int x = 8; x < 10; ++x)
            dot.setPixel(x, y, qRgb(200, 200, 200));
    struct Case {
        // Expected red values of the dot at (4, 4) and of its left neighbour at (3, 4).
        // Unsharpened they stay exactly 200 and 100, which a shrink that averages would not give;
        // sharpened, the dot gains 40 and the neighbour loses 10.
        bool sharpen;
        int dot, neighbour;
    };
    // r = Round(9 x 10 / 20) = Round(4.5) = 4: alpha 1.5.
    const Case cases[] = {{false, 200, 100}, {true, 240, 90}};
    for (const Case& c : cases) {
        // The case before left a 9 x 9 picture under this name, so the 20 x 20 one is saved again.
        ASSERT_TRUE(dot.save(Native(In("d.bmp")), "BMP"));
        if (!form)
            ShowFolder(Folder);
        // Browsing to the folder and finishing the build come before Select, so that the list is
        // ready in the second pass too, where the window already exists.
        Control<TShellTree>(*form, "Treeview1")->BrowseTo(Folder);
        FinishBuild();
        Select({"d.bmp"});
        form->ThumbListViewClick();
        Resize([&c](TResizeForm& f) {
            f.CheckBox1->setChecked(false);
            Retype(f.Edit1, QStringLiteral("9"));
            Retype(f.Edit2, QStringLiteral("9"));
            f.CheckBox2->setChecked(c.sharpen);
            f.BitBtn7->click();
        });
        const QImage result = ReadImage(In("d.bmp"));
        ASSERT_EQ(result.size(), QSize(9, 9));
        EXPECT_EQ(qRed(result.pixel(4, 4)), c.dot) << c.sharpen;
        EXPECT_EQ(qRed(result.pixel(3, 4)), c.neighbour) << c.sharpen;
        // The corner lies in a flat area, where sharpening has no contrast to raise, so it stays
        // 100 in both cases.
        EXPECT_EQ(qRed(result.pixel(0, 0)), 100) << c.sharpen;
    }
}

}  // namespace
