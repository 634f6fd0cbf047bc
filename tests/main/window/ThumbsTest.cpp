// The thumbnail list and the preview pane: cell pixels, shadow rings, ticks,
// columns, the focus rule, the preview with magnify and pan, and video.
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "main/shared/ThumbList.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

namespace {

class ThumbsTest : public WindowFixture {
protected:
    // Draws cell index into a white bitmap through the list's draw handler.
    TBitmap DrawCell(int index, bool selected)
    {
        TBitmap bitmap(400, 150, pf24bit);
        form->ThumbListView1DrawItem(bitmap.Canvas(), index, Rect(0, 0, 380, 144), selected, 380);
        return bitmap;
    }
    static QColor At(const TBitmap& bitmap, int x, int y)
    {
        const TColor c = bitmap.PixelColor(x, y);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    // The list as it shows on screen, its rows laid out.
    QImage ListShown()
    {
        Control<TThumbList>(*form, "ThumbListView")->doItemsLayout();
        return Control<TThumbList>(*form, "ThumbListView")->viewport()->grab().toImage();
    }
};

const QColor ActiveCaption(0x99, 0xB4, 0xD1);

TEST_F(ThumbsTest, CellShowsThePictureOnTheGroundOrTheSelectionColour)
{
    ShowPictures({{"red.bmp", 100, 50, Qt::red}});
    const TBitmap plain = DrawCell(0, false);
    EXPECT_EQ(At(plain, 0, 0), QColor(Qt::white));                    // ThumbView, the window colour
    EXPECT_EQ(At(plain, 2 + 17 + 50, 2 + 42 + 25), QColor(Qt::red));  // the picture, centred in its cell
    EXPECT_EQ(At(plain, 2 + 1, 2 + 67), QColor(Qt::black));           // the cell's frame
    const TBitmap chosen = DrawCell(0, true);
    EXPECT_EQ(At(chosen, 0, 0), ActiveCaption);  // ThumbSelected
    EXPECT_EQ(At(chosen, 379, 143), ActiveCaption);
    EXPECT_EQ(At(chosen, 2 + 17 + 50, 2 + 42 + 25), QColor(Qt::red));

    // An index beyond the catalogue draws nothing at all.
    const TBitmap beyond = DrawCell(1, true);
    EXPECT_EQ(At(beyond, 0, 0), QColor(Qt::white));
    EXPECT_EQ(At(beyond, 70, 70), QColor(Qt::white));
}

TEST_F(ThumbsTest, ThumbnailsArePaintedWhileTheFirstFolderIsStillBuilding)
{
    // The folder of the picture Pixvale starts with, through the event loop.
    MakeFolder(QStringLiteral("C:\\photos"));
    for (int i = 0; i < 400; ++i)
        WritePicture(QStringLiteral("C:\\photos\\p%1.bmp").arg(i, 3, 10, QLatin1Char('0')), 100, 50, Qt::red);
    StartUp({Native(QStringLiteral("C:\\photos\\p000.bmp"))});
    QElapsedTimer waited;
    waited.start();
    // A generous deadline: on a loaded machine the rows come slowly.
    while (form->RowCount() < 100 && waited.elapsed() < 300000)
        QCoreApplication::processEvents();
    ASSERT_GE(form->RowCount(), 100);
    ASSERT_TRUE(form->Timer1Enabled());  // still building
    const QImage shown = Control<TThumbList>(*form, "ThumbListView")->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2 + 17 + 50, 2 + 42 + 25), QColor(Qt::red));  // the first row's picture
    FinishBuild();
}

// The window's paints made during a build's steps while the list holds its
// own repainting: such a paint shows the ground where the list's rows are.
class HeldListPaints : public QObject {
public:
    explicit HeldListPaints(TForm1& form) : form_(form) { QCoreApplication::instance()->installEventFilter(this); }
    ~HeldListPaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList painted;  // the widgets painted so

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == &form_ && form_.Timer1Enabled()
            && Control<TThumbList>(form_, "ThumbListView")->isVisible()
            && !Control<TThumbList>(form_, "ThumbListView")->updatesEnabled())
            painted << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        return false;
    }

private:
    TForm1& form_;
};

TEST_F(ThumbsTest, RowsAlreadyShownStayPaintedWhileNewRowsArrive)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    for (int i = 0; i < 120; ++i)
        WritePicture(QStringLiteral("C:\\photos\\p%1.bmp").arg(i, 3, 10, QLatin1Char('0')), 100, 50, Qt::red);
    StartUp();
    const HeldListPaints paints(*form);
    // What the list shows each time the gauge moves (the gauge paints at
    // once, and the window's other changes with it).
    QList<int> blankSteps;
    int steps = 0;
    QObject::connect(Control<QProgressBar>(*form, "ProgressBar"), &QProgressBar::valueChanged, form.get(),
                     [&](int step) {
                         if (form->RowCount() == 0 || !Control<TThumbList>(*form, "ThumbListView")->isVisible())
                             return;
                         ++steps;
                         const QImage shown = Control<TThumbList>(*form, "ThumbListView")->viewport()->grab().toImage();
                         if (shown.pixelColor(2 + 17 + 50, 2 + 42 + 25) != QColor(Qt::red))
                             blankSteps << step;
                     });
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    QElapsedTimer waited;
    waited.start();
    while (form->Timer1Enabled() && waited.elapsed() < 300000)
        QCoreApplication::processEvents();
    ASSERT_FALSE(form->Timer1Enabled());
    EXPECT_EQ(paints.painted, QStringList());
    EXPECT_GT(steps, 100);
    EXPECT_EQ(blankSteps, QList<int>());
    const QImage shown = Control<TThumbList>(*form, "ThumbListView")->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2 + 17 + 50, 2 + 42 + 25), QColor(Qt::red));
}

TEST_F(ThumbsTest, ShadowRingsDarkenFivePercentEach)
{
    ShowPictures({{"red.bmp", 100, 50, Qt::red}});
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    preferences->ShadowBox->setChecked(true);
    const TBitmap cell = DrawCell(0, false);
    // Ring k of the shadow is 255 - k * 12.75, rounded half to even.
    EXPECT_EQ(At(cell, 2 + 139, 2 + 70), QColor(230, 230, 230));  // ring 2
    EXPECT_EQ(At(cell, 2 + 134, 2 + 70), QColor(178, 178, 178));  // ring 6, the innermost
    EXPECT_EQ(At(cell, 2 + 70, 2 + 139), QColor(230, 230, 230));
    EXPECT_EQ(At(cell, 2 + 70, 2 + 70), QColor(Qt::red));
}

TEST_F(ThumbsTest, TickAndAttributeTexts)
{
    ShowPictures({{"red.bmp", 100, 50, Qt::red}});
    Door(*form).ShownCatalogue().Lists().slFavorites.SetString(0, QStringLiteral("1"));
    const TBitmap ticked = DrawCell(0, false);
    EXPECT_EQ(At(ticked, 6, 6), QColor(Qt::black));  // the tick's frame
    EXPECT_EQ(At(ticked, 23, 15), QColor(Qt::black));
    auto darkPixels = [](const TBitmap& cell) {
        int dark = 0;
        for (int y = 16; y < 128; ++y)
            for (int x = 148; x < 380; ++x)
                dark += qGray(QRgb(ColorToRGB(cell.PixelColor(x, y)))) < 160;
        return dark;
    };
    EXPECT_GT(darkPixels(ticked), 100);  // the seven lines of text
    Control<QCheckBox>(*form, "AttributesBox")->setChecked(false);
    EXPECT_EQ(darkPixels(DrawCell(0, false)), 0);
}

TEST_F(ThumbsTest, ListWidgetDrawsTheCells)
{
    ShowPictures({{"a.bmp", 60, 60, Qt::red}, {"b.bmp", 60, 60, Qt::blue}});
    form->resize(1100, 700);
    QCoreApplication::processEvents();
    const QImage shot = ListShown();
    ASSERT_FALSE(shot.isNull());
    // Column by column, top to bottom: a.bmp above b.bmp.
    EXPECT_EQ(PixelOf(shot, 2 + 67, 2 + 67), QColor(Qt::red));
    EXPECT_EQ(PixelOf(shot, 2 + 67, 144 + 2 + 67), QColor(Qt::blue));
    EXPECT_EQ(PixelOf(shot, 1, 1), ActiveCaption);  // a.bmp is selected
}

TEST(ThumbColumnsTest, ColumnsFollowThePanelWidth)
{
    struct Case {
        int width;
        bool attributes;
        int columns;
    };
    const Case cases[] = {{590, false, 4}, {590, true, 2},  {570, true, 2}, {190, true, 0},
                          {0, false, 0},   {480, false, 3}, {400, false, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ThumbColumns(c.width, c.attributes), c.columns) << c.width << (c.attributes ? " with" : " without");
    EXPECT_EQ(MegapixelText(4000, 3000), QStringLiteral("12"));
    EXPECT_EQ(MegapixelText(2048, 1536), QStringLiteral("3.15"));
    EXPECT_EQ(MegapixelText(640, 480), QStringLiteral("0.31"));
    EXPECT_EQ(MegapixelText(0, 0), QStringLiteral("0"));
}

TEST_F(ThumbsTest, NoColumnsAndAnEmptyListDoNotBreak)
{
    ShowPictures({{"a.bmp", 30, 30, Qt::red}});
    Control<TThumbList>(*form, "ThumbListView")->SetColumns(0);
    EXPECT_EQ(Control<TThumbList>(*form, "ThumbListView")->ColumnWidth(),
              Control<TThumbList>(*form, "ThumbListView")->viewport()->width());
    EXPECT_FALSE(ListShown().isNull());
    EXPECT_EQ(At(DrawCell(0, false), 2 + 67, 2 + 67), QColor(Qt::red));
    form->ClearRows();
    Door(*form).ShownCatalogue().ClearCatalogue();
    form->ThumbListViewClick();
    form->AttributesBoxClick();
    form->ToolButton11Click();
    EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 0 file(s)"));
}

TEST_F(ThumbsTest, ClickMovesTheFocusToASelectedItem)
{
    ShowPictures({{"a.bmp", 20, 20, Qt::red},
                  {"b.bmp", 20, 20, Qt::green},
                  {"c.bmp", 20, 20, Qt::blue},
                  {"d.bmp", 20, 20, Qt::gray}});
    auto select = [&](std::initializer_list<int> rows, int focus) {
        Control<TThumbList>(*form, "ThumbListView")->clearSelection();
        for (int row : rows)
            form->SetRowSelected(row, true);
        form->SetItemIndex(focus);
        form->ThumbListViewClick();
    };
    select({}, 2);  // nothing selected: the focused item is
    EXPECT_EQ(form->ItemIndex(), 2);
    EXPECT_TRUE(form->RowSelected(2));
    EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 1 file(s)"));
    select({0, 3}, 1);  // the next selected item below
    EXPECT_EQ(form->ItemIndex(), 3);
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("d.bmp"));
    select({0, 1}, 2);  // none below: the first selected
    EXPECT_EQ(form->ItemIndex(), 0);
    EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 2 file(s)"));

    form->ToolButton11Click();
    EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 4 file(s)"));
    // Switching the attributes keeps the selection.
    select({1, 2}, 1);
    Control<QCheckBox>(*form, "AttributesBox")->click();
    EXPECT_FALSE(Control<QCheckBox>(*form, "AttributesBox")->isChecked());
    EXPECT_EQ(Control<TThumbList>(*form, "ThumbListView")->selectedItems().size(), 2);
    EXPECT_TRUE(form->RowSelected(1));
    EXPECT_TRUE(form->RowSelected(2));
}

TEST_F(ThumbsTest, PreviewShowsTheFocusedPictureOrStaysEmpty)
{
    ShowPictures({{"a.bmp", 40, 30, Qt::red}, {"b.bmp", 4000, 20, Qt::blue}});
    Door(*form).ShownCatalogue().Lists().slComment.SetString(0, QStringLiteral("At the sea"));
    form->SetItemIndex(0);
    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    form->ThumbListViewClick();
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 40);
    EXPECT_FALSE(Control<TImage>(*form, "Image1")->Stretch);  // a picture that fits keeps its size
    EXPECT_EQ(Control<QLabel>(*form, "Label6")->text(), QStringLiteral("At the sea"));
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("a.bmp"));

    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    form->SetItemIndex(1);
    form->ThumbListViewClick();
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 4000);
    EXPECT_TRUE(Control<TImage>(*form, "Image1")->Stretch);  // a larger one is fitted
    EXPECT_EQ(Control<QLabel>(*form, "Label6")->text(), QStringLiteral("No comment"));

    // A file that can no longer be read: the preview stays empty, the name bar too.
    WriteBytes(QStringLiteral("C:\\photos\\a.bmp"), "BM broken");
    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    form->SetItemIndex(0);
    form->ThumbListViewClick();
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Graphic(), nullptr);
    EXPECT_TRUE(Control<TPanel>(*form, "Panel24")->Caption().isEmpty());
    EXPECT_EQ(Control<QLabel>(*form, "Label6")->text(), QStringLiteral("No comment"));
}

TEST_F(ThumbsTest, PressMagnifiesAndPansALargePicture)
{
    MakeFolder(QStringLiteral("C:\\big"));
    QImage halves(1600, 1200, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 800; ++x)
            halves.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(halves.save(Native(QStringLiteral("C:\\big\\halves.bmp")), "BMP"));
    StartUp();
    form->resize(1100, 760);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\big")));
    FinishBuild();
    ASSERT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 1600);

    const int W = Control<TImage>(*form, "Image1")->width();
    const int H = Control<TImage>(*form, "Image1")->height();
    form->Image1MouseDown(Qt::LeftButton, 0, H / 2);  // at the red left edge
    EXPECT_EQ(Control<TImage>(*form, "Image1")->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(Control<TImage>(*form, "Image1")->toolTip().isEmpty());
    auto* view = dynamic_cast<TBitmap*>(Control<TImage>(*form, "Image1")->Picture.Graphic());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Width(), W);
    EXPECT_EQ(view->Height(), H);
    EXPECT_EQ(view->PixelColor(0, 0), clRed);  // the window was moved inside the picture
    EXPECT_EQ(view->PixelColor(W - 1, H - 1), clRed);

    form->Image1MouseMove(W * 3 / 4, H / 2);  // into the blue half
    view = dynamic_cast<TBitmap*>(Control<TImage>(*form, "Image1")->Picture.Graphic());
    EXPECT_EQ(view->PixelColor(W / 2, H / 2), TColor(clBlue));
    EXPECT_EQ(view->PixelColor(0, 0), TColor(clBlue));

    form->Image1MouseUp(Qt::LeftButton, W - 1, H / 2);
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 1600);
    EXPECT_TRUE(Control<TImage>(*form, "Image1")->Stretch);
    EXPECT_FALSE(Control<TImage>(*form, "Image1")->testAttribute(Qt::WA_SetCursor));  // the pointer shows again
    EXPECT_EQ(Control<TImage>(*form, "Image1")->toolTip(), QStringLiteral("Press and hold to magnify"));
    // Released, the pointer's moves pan nothing.
    form->Image1MouseMove(W / 4, H / 2);
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 1600);
}

TEST_F(ThumbsTest, PressOnAJpegShowsItsDecodeAndKeepsThePicture)
{
    // The magnified view comes from the JPEG's full-size decode; the preview's
    // picture itself comes back after the release, not a copy of it.
    MakeFolder(QStringLiteral("C:\\big"));
    QImage pattern(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            pattern.setPixel(x, y, qRgb(x * 255 / 1600, y * 255 / 1200, (x / 40 + y / 40) % 2 ? 200 : 30));
    ASSERT_TRUE(pattern.save(Native(QStringLiteral("C:\\big\\photo.jpg")), "JPEG", 90));
    StartUp();
    form->resize(1100, 760);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\big")));
    FinishBuild();
    TGraphic* shown = Control<TImage>(*form, "Image1")->Picture.Graphic();
    ASSERT_NE(dynamic_cast<TJPEGImage*>(shown), nullptr);
    TJPEGImage decoded;
    decoded.LoadFromFile(QStringLiteral("C:\\big\\photo.jpg"));
    const TBitmap& full = decoded.Bitmap();

    const int W = Control<TImage>(*form, "Image1")->width();
    const int H = Control<TImage>(*form, "Image1")->height();
    // The spot pressed: the control's middle pixel.
    const int pointX = W / 2;
    const int pointY = H / 2;
    form->Image1MouseDown(Qt::LeftButton, pointX, pointY);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the wait cursor is gone again
    const auto* view = dynamic_cast<TBitmap*>(Control<TImage>(*form, "Image1")->Picture.Graphic());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Width(), W);  // a view of the control's size, not the whole picture
    ASSERT_EQ(view->Height(), H);
    // The view is the part of the picture centred on the pointed spot (a
    // window of an odd size is one pixel narrower, stretched to the view: a
    // view pixel is a decoded pixel at most one place off).
    const int left = int(Trunc(pointX * (1600.0 / W))) - pointX;
    const int top = int(Trunc(pointY * (1200.0 / H))) - pointY;
    const auto nearby = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (full.PixelColor(left + x + dx, top + y + dy) == view->PixelColor(x, y))
                    return true;
        return false;
    };
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{W / 2, H / 2}, std::pair{W - 2, H - 2}, std::pair{17, H - 5}})
        EXPECT_TRUE(nearby(x, y)) << x << "," << y;

    form->Image1MouseUp(Qt::LeftButton, W / 2, H / 2);
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Graphic(), shown);
    form->Image1MouseMove(W / 4, H / 4);  // released: the move pans nothing
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Graphic(), shown);
}

TEST_F(ThumbsTest, PressOnASmallPictureShowsItFitted)
{
    ShowPictures({{"small.bmp", 30, 20, Qt::red}});
    form->Image1MouseDown(Qt::LeftButton, 5, 5);
    // The whole picture, stretched; the pointer's moves pan nothing.
    form->Image1MouseMove(25, 15);
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 30);
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Height(), 20);
    const auto* fitted = dynamic_cast<TBitmap*>(Control<TImage>(*form, "Image1")->Picture.Graphic());
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->PixelColor(29, 19), clRed);
    EXPECT_TRUE(Control<TImage>(*form, "Image1")->Stretch);
    form->Image1MouseUp(Qt::LeftButton, 5, 5);
    EXPECT_FALSE(Control<TImage>(*form, "Image1")->Stretch);
}

TEST_F(ThumbsTest, VideoIsRenderedAndStartsByThePreference)
{
    MakeFolder(QStringLiteral("C:\\clips"));
    WriteBytes(QStringLiteral("C:\\clips\\clip.avi"),
               MakeAvi(32, 24, {Qt::red, Qt::green, Qt::blue, Qt::red, Qt::green}));
    WritePicture(QStringLiteral("C:\\clips\\still.bmp"), 20, 20, Qt::gray);
    StartUp();
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    preferences->VideoCheckBox->setChecked(false);
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\clips")));
    FinishBuild();
    ASSERT_EQ(form->RowCount(), 2);
    ASSERT_EQ(form->RowText(0), QStringLiteral("clip.avi"));

    // The build selected clip.avi and previewed it, without playing.
    EXPECT_TRUE(Control<VideoPane>(*form, "Panel25")->isVisibleTo(form.get()));
    EXPECT_FALSE(Control<QWidget>(*form, "Panel18")->isVisibleTo(form.get()));
    EXPECT_TRUE(Control<VideoPane>(*form, "Panel25")->Graph().Active());
    EXPECT_EQ(Control<VideoPane>(*form, "Panel25")->Graph().RenderedFile(), QStringLiteral("C:\\clips\\clip.avi"));
    EXPECT_EQ(Control<VideoPane>(*form, "Panel25")->Graph().State(), GraphState::Stopped);
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("clip.avi"));

    // The file opens: its length becomes known.
    QElapsedTimer clock;
    clock.start();
    while (Control<VideoPane>(*form, "Panel25")->Graph().Duration() == 0 && clock.elapsed() < 8000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NEAR(double(Control<VideoPane>(*form, "Panel25")->Graph().Duration()), 500.0, 100.0);

    Control<QSlider>(*form, "SoundLevel")->setValue(8000);
    EXPECT_NEAR(Control<VideoPane>(*form, "Panel25")->Graph().Gain(), 0.1, 1e-9);

    preferences->VideoCheckBox->setChecked(true);
    form->ThumbListViewClick();
    EXPECT_EQ(Control<VideoPane>(*form, "Panel25")->Graph().State(), GraphState::Playing);
    form->btPauseClick();
    EXPECT_EQ(Control<VideoPane>(*form, "Panel25")->Graph().State(), GraphState::Paused);
    form->SpeedButton2Click();  // Rewind
    EXPECT_FALSE(Control<VideoPane>(*form, "Panel25")->Graph().Active());
    form->btPlayClick();  // renders the file again and plays
    EXPECT_TRUE(Control<VideoPane>(*form, "Panel25")->Graph().Active());
    EXPECT_EQ(Control<VideoPane>(*form, "Panel25")->Graph().State(), GraphState::Playing);

    // A picture after the video clears the graph.
    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    form->SetItemIndex(1);
    form->ThumbListViewClick();
    EXPECT_FALSE(Control<VideoPane>(*form, "Panel25")->Graph().Active());
    EXPECT_TRUE(Control<QWidget>(*form, "Panel18")->isVisibleTo(form.get()));
    EXPECT_FALSE(Control<VideoPane>(*form, "Panel25")->isVisibleTo(form.get()));
}

TEST(VolumeLawTest, BothLawsMapTheVolumeRange)
{
    struct Case {
        int volume;
        VolumeLaw law;
        double gain;
    };
    const Case cases[]
        = {{10000, VolumeLaw::Linear, 1.0},  {5000, VolumeLaw::Linear, 0.5},  {0, VolumeLaw::Linear, 0.0},
           {10000, VolumeLaw::Decibel, 1.0}, {8000, VolumeLaw::Decibel, 0.1}, {6000, VolumeLaw::Decibel, 0.01},
           {0, VolumeLaw::Decibel, 0.0},     {-5, VolumeLaw::Linear, 0.0},    {20000, VolumeLaw::Decibel, 1.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(VolumeToGain(c.volume, c.law), c.gain, 1e-12) << c.volume;
}

TEST_F(ThumbsTest, RibbonWheelTurnsThePagesRound)
{
    StartUp();
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl21")->count(), 10);
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl21")->tabText(1), QStringLiteral("Sort && Find"));
    form->FormMouseWheel(-120);
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl21")->currentIndex(), 9);
    form->FormMouseWheel(120);
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl21")->currentIndex(), 0);
    form->FormMouseWheel(120);
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl21")->currentIndex(), 1);
    // Commands of later work wait disabled; the window's own are enabled.
    EXPECT_FALSE(Control<QTabWidget>(*form, "PageControl21")
                     ->findChild<QToolButton*>(QStringLiteral("ToolButton37"))
                     ->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*form, "ToolButton14")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*form, "ToolButton11")->isEnabled());
}

}  // namespace
