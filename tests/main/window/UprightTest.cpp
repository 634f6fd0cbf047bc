// Camera photos shown as their cameras meant them in the preview, the
// full-screen viewer and the compare window, held to Pillow's exif_transpose;
// a picture turned by a program that kept the tag shows as stored, and
// showing never changes a file.
#include "ViewerFixture.h"

#include "platform/graphics/Bitmap.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Tools.h"
#include "tests/support/WindowControls.h"

#include <QFile>
#include <map>

namespace {

// Mean difference per channel that two JPEG decoders leave at most.
constexpr double Tolerance = 1;

class UprightTest : public ViewerFixture {
protected:
    // Shows C:\photos holding the orientation photos (tests/fixtures/orientation),
    // each with what it must show: Pillow's exif_transpose of it, or for
    // turned6.jpg, whose pixels stand upright already, its plain decode.
    void ShowPhotos()
    {
        MakeFolder(QStringLiteral("C:\\photos"));
        QStringList natives;
        for (const char* name : Names) {
            natives << Native(QStringLiteral("C:\\photos\\") + QLatin1String(name));
            ASSERT_TRUE(QFile::copy(FixtureFile(QStringLiteral("orientation/") + name), natives.last()));
        }
        const std::vector<RgbImage> upright = PillowUpright(natives);
        for (size_t i = 0; i < std::size(Names); ++i)
            expected[Names[i]] = upright[i];
        expected["turned6.jpg"] = PillowDecode({natives.last()}).at(0);
        ShowFolder({});
    }
    int RowOf(const QString& name) const { return int(Rows().indexOf(name)); }
    // How far what the control holds lies from what the named photo must show.
    double Difference(const TImage& image, const QString& name)
    {
        const TGraphic* graphic = image.Picture.Graphic();
        if (!graphic)
            return 255;
        TBitmap shown;
        shown.Assign(*graphic);
        const RgbImage& photo = expected.at(name);
        EXPECT_EQ(image.Picture.Width(), photo.width) << name.toStdString();
        EXPECT_EQ(image.Picture.Height(), photo.height) << name.toStdString();
        return MeanDifference(photo, shown);
    }

    static constexpr const char* Names[]
        = {"o1.jpg", "o2.jpg", "o3.jpg", "o4.jpg", "o5.jpg", "o6.jpg", "o7.jpg", "o8.jpg", "turned6.jpg"};
    std::map<QString, RgbImage> expected;
};

TEST_F(UprightTest, PreviewViewerAndCompareShowPhotosAsTheCameraMeantThem)
{
    ShowPhotos();
    ASSERT_EQ(form->RowCount(), int(std::size(Names)));

    for (const char* name : Names) {
        Focus(RowOf(QLatin1String(name)));
        EXPECT_LT(Difference(*Control<TImage>(*form, "Image1"), QLatin1String(name)), Tolerance)
            << "preview of " << name;
    }

    Focus(0);
    dialogs->OnFormOf<TViewForm>([&](TViewForm& v) {
        for (int step = 0; step < form->RowCount(); ++step) {
            const QString name = form->RowText(form->ItemIndex());
            EXPECT_LT(Difference(*v.Image1, name), Tolerance) << "viewer on " << name.toStdString();
            v.Next1Click();
        }
    });
    form->ThumbListViewDblClick();
    ASSERT_EQ(dialogs->Forms().size(), size_t(1));

    // The higher of the two selected rows goes right.
    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    form->SetRowSelected(RowOf(QStringLiteral("o5.jpg")), true);
    form->SetRowSelected(RowOf(QStringLiteral("o8.jpg")), true);
    dialogs->OnFormOf<TCompareForm>([&](TCompareForm& c) {
        ASSERT_EQ(c.Label1->text(), QStringLiteral("o5.jpg"));
        EXPECT_LT(Difference(*c.Image1, QStringLiteral("o5.jpg")), Tolerance);
        EXPECT_LT(Difference(*c.Image2, QStringLiteral("o5.jpg")), Tolerance);
        EXPECT_EQ(c.Image2->size(), QSize(160, 256));
        EXPECT_LT(Difference(*c.Image3, QStringLiteral("o8.jpg")), Tolerance);
        EXPECT_LT(Difference(*c.Image4, QStringLiteral("o8.jpg")), Tolerance);
    });
    form->CompareButtonClick();
    ASSERT_EQ(dialogs->Forms().size(), size_t(2));

    for (const char* name : Names)
        EXPECT_EQ(ReadBytes(QStringLiteral("C:\\photos\\") + QLatin1String(name)),
                  ReadFixtureFile(QStringLiteral("orientation/") + name))
            << name;
}

}  // namespace
