// What a batch shows while and after it rewrites photos: the cells of the
// rewritten files, made from the pictures in memory, against the cells a
// fresh visit makes of the same files; and the processing gauge, which
// follows a picture's rows by time.
#include "EditingFixture.h"

#include "editing/batch/MessageForm.h"
#include "editing/pixels/Pixels.h"
#include "editing/roads/PictureGauge.h"
#include "platform/graphics/Bitmap.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QRadialGradient>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// A photograph-like picture: soft gradients and shapes with sharp edges.
QImage LandscapeShapes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(30, 90, 200));
    sky.setColorAt(1, QColor(250, 200, 120));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 120, 40));
    painter.drawEllipse(QRectF(width * 0.1, height * 0.5, width * 0.5, height * 0.6));
    painter.setBrush(QColor(200, 30, 30));
    painter.drawRect(QRectF(width * 0.6, height * 0.2, width * 0.15, height * 0.4));
    return image;
}

// The largest difference of one channel between two cells of the same size.
int LargestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

class BatchCellsTest : public EditingFixture {
protected:
    // The cells of the shown catalogue by file name, with their picture sizes.
    std::map<QString, std::pair<QImage, QString>> Cells() const
    {
        std::map<QString, std::pair<QImage, QString>> cells;
        const FolderCatalogue& lists = Door(*form).ShownCatalogue().Lists();
        for (int i = 0; i < lists.Count(); ++i)
            cells[lists.slBitMap[i]] = {lists.Cell(i)->ToQImage().convertToFormat(QImage::Format_RGB32),
                                        lists.slImageWidth[i] + "x" + lists.slImageHeight[i]};
        return cells;
    }
};

TEST_F(BatchCellsTest, RewrittenPhotosGetTheCellsAFreshVisitMakes)
{
    // A Windows bitmap is written as it is: its cell equals a fresh visit's
    // pixel for pixel, large (shrunk) or small (as it is). A JPEG's fresh
    // cell is drawn from the file's reduced decode: the batch's, from the
    // picture in memory, differs from it by no more than the compression
    // does. A TIFF holds the picture as it was given: its cell equals a fresh
    // visit's as a bitmap's does. A PNG's cell is read from the file as a
    // visit reads it.
    MakeFolder(Folder);
    ASSERT_TRUE(LandscapeShapes(1200, 800).save(Native(In("a.bmp")), "BMP"));
    ASSERT_TRUE(LandscapeShapes(100, 50).save(Native(In("b.bmp")), "BMP"));
    ASSERT_TRUE(LandscapeShapes(1200, 800).save(Native(In("c.jpg")), "JPEG", 95));
    ASSERT_TRUE(LandscapeShapes(500, 900).save(Native(In("d.jpg")), "JPEG", 95));
    ASSERT_TRUE(LandscapeShapes(300, 200).save(Native(In("e.png")), "PNG"));
    ASSERT_TRUE(LandscapeShapes(1000, 700).save(Native(In("f.png")), "PNG"));
    RunTool(QStringLiteral("convert"), {Native(In("f.png")), Native(In("g.tif"))});
    const QStringList names{"a.bmp", "b.bmp", "c.jpg", "d.jpg", "e.png", "g.tif"};
    ShowFolder(Folder);
    for (const char* handler : {"ToolButton2Click", "ToolButton17Click"}) {
        Select(names);
        dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn2->click(); });
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(handler)));
        const auto written = Cells();
        Door(*form).ShownCatalogue().RefreshButtonClick();
        FinishBuild();
        const auto fresh = Cells();
        ASSERT_EQ(written.size(), fresh.size());
        for (const QString& name : names) {
            SCOPED_TRACE(handler + (" " + name.toStdString()));
            EXPECT_EQ(written.at(name).second, fresh.at(name).second);  // the picture's size
            const QImage& cell = written.at(name).first;
            const QImage& visit = fresh.at(name).first;
            if (name.endsWith(QLatin1String(".jpg")))
                EXPECT_LE(LargestChannelDifference(cell, visit), 6);
            else
                EXPECT_EQ(cell, visit);
        }
    }
    // The cells of the quarter turn: a landscape became a portrait.
    EXPECT_EQ(Cells().at("a.bmp").second, QStringLiteral("800x1200"));
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(BatchCellsTest, TheProcessingGaugeFollowsRowsByTime)
{
    // A flip of a picture of many short rows reports every row; the window's
    // gauge shows a position at most every 50 ms, and 0 at the end.
    StartUp();
    Control<QProgressBar>(*form, "ProgressBar1")->setVisible(true);
    int shown = 0;
    QObject::connect(Control<QProgressBar>(*form, "ProgressBar1"), &QProgressBar::valueChanged, form.get(),
                     [&shown] { ++shown; });
    TBitmap tall(4, 200000);
    QElapsedTimer clock;
    clock.start();
    FlipBitmap(tall, false, *gauge);
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(shown, 3 + elapsed / 50) << elapsed << " ms";
    EXPECT_EQ(Control<QProgressBar>(*form, "ProgressBar1")->value(), 0);
}

}  // namespace
