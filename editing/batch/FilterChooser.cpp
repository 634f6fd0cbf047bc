// The filter chooser of TMessageForm: the fifteen filters, the sample picture
// and each filter's preview made from it.
#include "editing/batch/MessageForm.h"

#include "editing/pixels/Filters.h"
#include "editing/pixels/PixelProgress.h"
#include "platform/forms/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

// The shapes below sit at fixed coordinates, so another side would not scale them with the
// picture.
constexpr int SampleSide = 48;

// A small landscape: a sky paling toward the horizon, a sun, a green hill and
// a red roof, so that every filter shows what it does.
TBitmap SamplePicture()
{
    TBitmap sample(SampleSide, SampleSide);
    for (int y = 0; y < SampleSide; ++y) {
        uint8_t* row = sample.ScanLine(y);
        for (int x = 0; x < SampleSide; ++x) {
            // Over rows 0 to 47 red climbs from 90 to 231 and green from 140 to 234. A sample
            // taller than 56 rows would push red past 255, and the cast to a byte would wrap it.
            int r = 90 + 3 * y;
            int g = 140 + 2 * y;
            int b = 230;
            const int sunX = x - 34;
            const int sunY = y - 12;
            // A disc of radius 7 (49 is its square) around column 34, row 12.
            if (sunX * sunX + sunY * sunY <= 49) {
                r = 255;
                g = 220;
                b = 60;
            }
            // The hill's top is row 30 at column 24 and sinks to row 44 at column 0 (576 / 40 =
            // 14). Later shapes paint over earlier ones, so the roof must follow the hill.
            const int hill = 30 + (x - 24) * (x - 24) / 40;
            if (y >= hill) {
                r = 40 + x;
                g = 150 - (y - hill) * 2;
                b = 40;
            }
            // The last condition slopes the sides: columns 12 to 16 start at row 26, column 8 only
            // at row 30.
            if (x >= 8 && x < 20 && y >= 26 && y < 34 && y - 26 >= std::abs(x - 14) - 2) {
                r = 200;
                g = 30;
                b = 30;
            }
            row[3 * x] = uint8_t(b);
            row[3 * x + 1] = uint8_t(g);
            row[3 * x + 2] = uint8_t(r);
        }
    }
    return sample;
}

TImage* PictureBox(const char* name, QWidget* parent)
{
    auto* image = Named(new TImage(parent), name);
    image->setFixedSize(SampleSide, SampleSide);
    return image;
}

}  // namespace

void TMessageForm::BuildFilterChooser()
{
    ComboBox1 = Named(new QComboBox(GroupBox1), "ComboBox1");
    for (const FilterItem& item : FilterItems)
        ComboBox1->addItem(QString::fromLatin1(item.caption));
    ComboBox1->setCurrentIndex(0);
    Image1 = PictureBox("Image1", GroupBox1);
    Image2 = PictureBox("Image2", GroupBox1);

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(ComboBox1, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Image"), GroupBox1), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Filter"), GroupBox1), 1, 1);
    grid->addWidget(Image1, 2, 0);
    grid->addWidget(Image2, 2, 1);
    // Connected last, so that filling the box does not run ComboBox1Change, which would make the
    // previews and set a kernel too early.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
}

void TMessageForm::MakePreviews()
{
    const TBitmap sample = SamplePicture();
    Image1->Picture.Bitmap() = sample;
    Image1->update();
    ImageList1.resize(FilterItems.size());
    NoProgress quiet;
    for (size_t item = 0; item < FilterItems.size(); ++item) {
        // Each filter works on a fresh copy, since ApplyFilter changes the bitmap it is given. A
        // filter without a kernel gets empty weights and bias 0.
        TBitmap preview = sample;
        const NamedKernel* kernel = FilterItems[item].kernel;
        ApplyFilter(int(item), preview, kernel ? ColumnByColumn(kernel->rows) : FilterWeights{},
                    kernel ? kernel->bias : 0, quiet);
        // Stored under the item's preview number, which may differ from its place in the list but
        // must be below FilterItems.size().
        ImageList1[size_t(FilterItems[item].preview)] = preview;
    }
}

void TMessageForm::ComboBox1Change()
{
    // ImageList1 is empty until this has run MakePreviews.
    previews_.Ensure();
    const int item = ComboBox1->currentIndex();
    if (item < 0)
        return;
    const FilterItem& chosen = FilterItems[size_t(item)];
    Image2->Picture.Bitmap() = ImageList1[size_t(chosen.preview)];
    Image2->update();
    // A filter without a kernel leaves the one set by an earlier choice in place.
    if (chosen.kernel)
        SetFilter(*chosen.kernel);
}
