// "Acquire..." as a user meets it with scripted scanners and with none: the
// source list, the picture acquired and saved, the
// size shown while it arrives, and the names it is saved under.
#include "AcquireFixture.h"

#include "acquire/view/ImageView.h"
#include "acquire/window/ScanForm.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"
#include "tests/support/twain/ScriptedSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <optional>

using namespace twain;

namespace {

// A scan whose first pixel is (first, first + 10, first + 20) and every other
// byte first.
test::Script Flatbed(const std::string& name, uint8_t first)
{
    std::array<unsigned char, 18> bytes;
    bytes.fill(first);
    bytes[1] = uint8_t(first + 10);
    bytes[2] = uint8_t(first + 20);
    return test::ThreeStrips(name, bytes);
}

// Records the rectangles painted on a widget while it lives.
class PaintRecorder : public QObject {
public:
    PaintRecorder(QWidget* widget, QList<QRect>& painted) : widget_(widget), painted_(painted)
    {
        widget_->installEventFilter(this);
    }
    ~PaintRecorder() override { widget_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_.append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }

private:
    QWidget* widget_;
    QList<QRect>& painted_;
};

class ScanTest : public AcquireFixture {
protected:
    void UseSources(std::vector<test::Script> scripts) { sources_.emplace(std::move(scripts), log); }
    // Runs "Acquire..." with the dialog scripted; Save To into folder unless it is empty.
    void Scan(const QString& folder, const std::function<void(TScanForm&)>& script)
    {
        dialogs->OnFormOf<TScanForm>([&](TScanForm& f) {
            script(f);
            (folder.isEmpty() ? f.BitBtn1 : f.BitBtn2)->click();
        });
        if (!folder.isEmpty())
            ChooseFolder(folder);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton50Click")));
    }
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();

private:
    std::optional<test::ScopedSources> sources_;
};

TEST_F(ScanTest, WithoutAScannerTheMessageComesOnceAndOnlyCancelIsLeft)
{
    UseSources({});
    SourceManager::Instance().SetInstalled(false);
    ShowFolder(Shown);
    form->setWindowTitle(QStringLiteral("Scanning"));
    bool acquireOn = true, saveOn = true;
    Scan(QString(), [&](TScanForm& f) {
        f.FormActivate();  // again, as when the message box closes
        acquireOn = f.BitBtn3->isEnabled();
        saveOn = f.BitBtn2->isEnabled();
    });
    EXPECT_EQ(MessageTexts(), QStringList{"   TWAIN interface not detected!   "});
    EXPECT_FALSE(acquireOn);
    EXPECT_FALSE(saveOn);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pixvale"));
    EXPECT_TRUE(FilesIn(Shown).isEmpty());

    Scan(QString(), [](TScanForm&) {});  // a new opening tells it again
    EXPECT_EQ(MessageTexts().size(), 2);
}

TEST_F(ScanTest, AScanIsSavedWithItsPixelsAndResolution)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    QString sizeText, name;
    int dpi = 0;
    Scan(Shown, [&](TScanForm& f) {
        name = f.Edit1->text();
        f.BitBtn3->click();
        sizeText = f.Label5->text();
        dpi = f.ImageView1->DpiX();
        f.ComboBox1->setCurrentIndex(3);
    });
    EXPECT_EQ(name, QStringLiteral("Image"));
    EXPECT_EQ(sizeText, QStringLiteral("Image Size: W= 2, H= 3"));
    EXPECT_EQ(dpi, 300);
    const RgbImage written = PillowDecode({Native(Shown + QStringLiteral("\\Image.png"))}).at(0);
    ASSERT_EQ(written.width, 2);
    ASSERT_EQ(written.height, 3);
    EXPECT_EQ(written.At(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(written.At(1, 2), qRgb(10, 10, 10));
    EXPECT_EQ(SelectedNames(), QStringList{"Image.png"});
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
}

// The files written from a 300-dpi scan say so, as Pillow reads them: BMP's
// pixels per metre, PNG's pHYs, JPEG's JFIF density and TIFF's resolution tags.
TEST_F(ScanTest, ASavedScanKeepsItsResolution)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    const std::pair<int, const char*> formats[]
        = {{0, "Image.bmp"}, {1, "Image.jpg"}, {3, "Image.png"}, {6, "Image.tif"}};
    QStringList paths;
    for (const auto& [index, name] : formats) {
        Scan(Shown, [index = index](TScanForm& f) {
            f.BitBtn3->click();
            f.ComboBox1->setCurrentIndex(index);
        });
        paths << Native(Shown + QStringLiteral("\\") + QString::fromLatin1(name));
    }
    const QByteArray dpi
        = RunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QStringLiteral(R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    print(*[round(v) for v in Image.open(path).info.get('dpi', (0, 0))])
)")} + paths);
    EXPECT_EQ(dpi, QByteArray("300 300\n300 300\n300 300\n300 300\n"));
}

// A scan saved into the shown folder: the preview shows the picture written
// and the cell is the one a fresh visit of the folder makes. A file written
// again afterwards is read when its entry is shown again.
TEST_F(ScanTest, ASavedScanShowsAsWrittenAndItsCellAsAVisitMakesIt)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    const auto Preview = [this] { return static_cast<const PreviewDoor&>(*form).PreviewGraphic(); };
    const auto cellOf = [this](const QString& name) {
        const FolderCatalogue& lists = Door(*form).ShownCatalogue().Lists();
        for (int i = 0; i < lists.Count(); ++i) {
            if (lists.slBitMap[i] == name)
                return lists.Cell(i)->ToQImage().convertToFormat(QImage::Format_RGB32);
        }
        return QImage();
    };
    for (const auto& [index, name] : {std::pair{3, "Image.png"}, std::pair{6, "Image.tif"}}) {
        SCOPED_TRACE(name);
        Scan(Shown, [index = index](TScanForm& f) {
            f.BitBtn3->click();
            f.ComboBox1->setCurrentIndex(index);
        });
        const TGraphic* shown = Preview();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(QSize(shown->Width(), shown->Height()), QSize(2, 3));
        const auto* bitmap = dynamic_cast<const TBitmap*>(shown);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->PixelColor(0, 0), RGB(10, 20, 30));
        const QImage written = cellOf(QString::fromLatin1(name));
        Door(*form).ShownCatalogue().RefreshButtonClick();
        FinishBuild();
        EXPECT_FALSE(written.isNull());
        EXPECT_EQ(written, cellOf(QString::fromLatin1(name)));
    }
    // A scan saved, then written again by another program: showing its entry
    // again reads the file.
    Scan(Shown, [](TScanForm& f) {
        f.BitBtn3->click();
        f.ComboBox1->setCurrentIndex(3);
    });
    ASSERT_EQ(SelectedNames(), QStringList{"Image1.png"});
    WritePattern(Shown + QStringLiteral("\\Image1.png"), 7, 5, "PNG");
    form->ThumbListViewClick();
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->Width(), 7);
}

TEST_F(ScanTest, TheSizeIsShownOnlyWithRealTimeDisplay)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    for (const bool realTime : {false, true}) {
        QString sizeText = QStringLiteral("unset");
        Scan(QString(), [&](TScanForm& f) {
            f.Label5->clear();
            f.CheckBox3->setChecked(realTime);
            f.BitBtn3->click();
            sizeText = f.Label5->text();
        });
        EXPECT_EQ(sizeText, realTime ? QStringLiteral("Image Size: W= 2, H= 3") : QString()) << realTime;
    }
}

// Each strip that arrives repaints its own rows of the view, at the view's
// zoom, and not the whole picture; the end of the scan shows it all.
TEST_F(ScanTest, EachStripRepaintsItsOwnRows)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    QList<QRect> painted;
    QRect whole;
    Scan(QString(), [&](TScanForm& f) {
        f.show();
        f.ImageView1->SetZoom(4);
        PaintRecorder recorder(f.ImageView1->widget(), painted);
        f.BitBtn3->click();
        whole = f.ImageView1->widget()->rect();
    });
    ASSERT_EQ(whole, QRect(0, 0, 8, 12));
    // The first strip sizes the picture (all of it is painted), the second
    // paints its row, the end paints all.
    EXPECT_EQ(painted, (QList<QRect>{whole, QRect(0, 4, 8, 4), whole}));
}

TEST_F(ScanTest, NamesCountUpPastTheFilesThereAndSourceNamesAreCut)
{
    WriteBytes(Shown + QStringLiteral("\\Image.jpg"), "x");
    WriteBytes(Shown + QStringLiteral("\\Image1.jpg"), "x");
    UseSources({Flatbed(std::string(40, 'S'), 10)});
    MakeFolder(Other);
    ShowFolder(Other);
    QStringList names;
    Scan(Shown, [&](TScanForm& f) {
        names = Items(f.ComboBox2);
        f.BitBtn3->click();
        f.ComboBox1->setCurrentIndex(1);
    });
    EXPECT_EQ(names, QStringList{QString(33, QLatin1Char('S'))});
    EXPECT_EQ(FilesIn(Shown), (QStringList{"Image.jpg", "Image1.jpg", "Image2.jpg"}));
    EXPECT_EQ(RunTool(QStringLiteral("identify"),
                      {QStringLiteral("-format"), QStringLiteral("%m %w %h"),
                       Native(Shown + QStringLiteral("\\Image2.jpg"))}),
              QByteArray("JPEG 2 3"));
}

TEST_F(ScanTest, TheChosenSourceStaysWhenTheDialogIsActivatedAgain)
{
    UseSources({Flatbed("First", 10), Flatbed("Second", 100)});
    ShowFolder(Shown);
    QStringList names;
    int shownIndex = -1;
    TColor firstPixel = 0;
    Scan(QString(), [&](TScanForm& f) {
        names = Items(f.ComboBox2);
        f.ComboBox2->setCurrentIndex(1);
        f.ComboBox2Change();
        f.FormActivate();  // as when a message box over the dialog closes
        shownIndex = f.ComboBox2->currentIndex();
        f.BitBtn3->click();
        firstPixel = f.ImageView1->ViewPicture().PixelColor(0, 0);
    });
    EXPECT_EQ(names, (QStringList{"First", "Second"}));
    EXPECT_EQ(shownIndex, 1);
    EXPECT_EQ(firstPixel, RGB(100, 110, 120));
}

TEST_F(ScanTest, SaveToBeforeAnyScanWritesTheViewsBackground)
{
    UseSources({Flatbed("Flatbed", 10)});
    ShowFolder(Shown);
    Scan(Shown, [](TScanForm&) {});
    const RgbImage written = PillowDecode({Native(Shown + QStringLiteral("\\Image.bmp"))}).at(0);
    ASSERT_GE(written.width, 1);
    ASSERT_GE(written.height, 1);
    EXPECT_EQ(written.At(0, 0), qRgb(0x80, 0x80, 0x80));
}

// A scan that fails, in each way a scanner fails, or that the user stops:
// the view and its size stay as they were, a failure is said in the source's
// words, and "Save To..." then saves the picture shown before, not a mixture.
TEST_F(ScanTest, AScanThatBringsNoPictureLeavesTheViewAsItWasAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void(test::Script&)> change;
        bool cancel;
        QStringList messages;
    };
    const Case cases[] = {
        {"jam",
         [](test::Script& s) {
             s.strips[1].result = TWRC_FAILURE;
             s.statusText = "Document feeder jammed";
         },
         false,
         {"Document feeder jammed"}},
        {"cover open at the start",
         [](test::Script& s) {
             s.imageInfoAvailable = false;
             s.statusText = "Scanner cover is open";
         },
         false,
         {"Scanner cover is open"}},
        {"a failure without words: its condition's text",
         [](test::Script& s) { s.strips[0].result = TWRC_FAILURE; },
         false,
         {"Source or Source Manager reported an error to the user and handled the error; no application action "
          "required."}},
        {"empty frame",
         [](test::Script& s) { s.imageInfo.ImageLength = 0; },
         false,
         {"The scanner sent an empty picture"}},
        {"cancel", [](test::Script&) {}, true, {}},
    };
    for (const Case& c : cases) {
        test::Script failing = Flatbed("Failing", 200);
        c.change(failing);
        UseSources({Flatbed("Good", 10), failing});
        ShowFolder(Shown);
        const qsizetype shownBefore = MessageTexts().size();
        QString sizeBefore, sizeAfter;
        TColor rows[3] = {0, 0, 0};
        int resultAfterCancel = -1;
        Scan(Shown, [&](TScanForm& f) {
            f.ComboBox2->setCurrentIndex(0);
            f.ComboBox2Change();
            f.BitBtn3->click();  // the good scan
            sizeBefore = f.Label5->text();
            f.ComboBox2->setCurrentIndex(1);
            f.ComboBox2Change();
            log->clear();
            if (c.cancel)
                QTimer::singleShot(0, f.BitBtn1, [&f] { f.BitBtn1->click(); });
            f.BitBtn3->click();
            resultAfterCancel = f.ModalResult;
            sizeAfter = f.Label5->text();
            for (int y = 0; y < 3; ++y)
                rows[y] = f.ImageView1->ViewPicture().PixelColor(0, y);
            f.ComboBox1->setCurrentIndex(3);
        });
        EXPECT_EQ(MessageTexts().mid(shownBefore), c.messages) << c.name;
        EXPECT_EQ(sizeAfter, sizeBefore) << c.name;
        EXPECT_EQ(sizeBefore, QStringLiteral("Image Size: W= 2, H= 3")) << c.name;
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(rows[y], y == 0 ? RGB(10, 20, 30) : RGB(10, 10, 10)) << c.name << " row " << y;
        const QString saved = Shown + QStringLiteral("\\Image.png");
        const RgbImage written = PillowDecode({Native(saved)}).at(0);
        EXPECT_EQ(written.At(0, 0), qRgb(10, 20, 30)) << c.name;
        EXPECT_EQ(written.At(0, 1), qRgb(10, 10, 10)) << c.name;
        if (c.cancel) {
            // Cancel stopped the transfer after its first strip and left the dialog open.
            EXPECT_EQ(resultAfterCancel, mrNone);
            EXPECT_EQ(std::count(log->begin(), log->end(), "IMAGE IMAGEMEMXFER GET"), 1);
        }
        QFile::remove(Native(saved));
    }
}

}  // namespace
