// The camera data of a photo kept through the edits: camera photos from
// outside (EXIF with GPS and a thumbnail, IPTC added by exiftool) rotated,
// resized and cropped, in place and as copies, and read back by exiftool; a
// tagged portrait cropped as the preview shows it, upright.
#include "EditingFixture.h"

#include "editing/batch/MessageForm.h"
#include "editing/crop/CropForm.h"
#include "editing/filters/ResizeForm.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>

namespace {

const QString Samples = QStringLiteral("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/");

// What must come through an edit as the camera wrote it.
const char* const Kept[]
    = {"IFD0:Make",     "IFD0:Model", "ExifIFD:DateTimeOriginal", "GPS:GPSLatitude", "GPS:GPSLongitude",
       "IPTC:Keywords", "IPTC:City"};

class CameraDataTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        MakeFolder(Folder);
        Make<TResizeForm>();
        Make<TCropForm>();
    }
    // The camera photo with IPTC data added, outside the drives: each edit
    // starts from a copy of it.
    void Tag(const QString& sample, const QString& tagged)
    {
        ASSERT_TRUE(QFile::copy(Samples + sample, tagged)) << sample.toStdString();
        QFile(tagged).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        RunTool(QStringLiteral("exiftool"),
                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-IPTC:Keywords=Harbour"),
                 QStringLiteral("-IPTC:City=K\u00f6ln"), tagged});
    }
    // The tagged photo as name in the folder; focused.
    void Photo(const QString& tagged, const QString& name)
    {
        const QString path = Native(In(name));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(tagged, path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ShowFolder(Folder);
        Select({name});
        form->ThumbListViewClick();
    }
    TempFolder sources;
};

struct Edit {
    const char* what;
    const char* written;  // the name written for "photo.jpg"
    bool turns;           // width and height trade places
    const char* command;
    std::function<void()> script;  // the answers to the dialogs
};

TEST_F(CameraDataTest, RotateResizeAndCropKeepTheCameraDataWithTheSizesWritten)
{
    const Edit edits[] = {
        {"rotate right in place", "photo.jpg", true, "ToolButton17Click",
         [this] { dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn2->click(); }); }},
        {"rotate right as a copy", "photo_FR1.jpg", true, "ToolButton17Click",
         [this] {
             dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn4->click(); });
             ChooseFolder(Folder);
         }},
        {"resize to 60 percent", "photo.jpg", false, "ToolButton4Click",
         [this] {
             dialogs->OnFormOf<TResizeForm>([](TResizeForm& f) {
                 f.RadioButton2->click();
                 f.Edit4->clear();
                 QTest::keyClicks(f.Edit4, QStringLiteral("60"));
                 f.BitBtn7->click();
             });
         }},
        {"crop in place", "photo.jpg", false, "ToolButton19Click",
         [this] {
             dialogs->OnFormOf<TCropForm>([](TCropForm& f) {
                 f.ComboBox1->setCurrentIndex(0);
                 f.ComboBox1Change();
                 f.BitBtn2->click();
             });
         }},
    };
    for (const QString& sample : {QStringLiteral("sample1.jpg"), QStringLiteral("samples/has-lens-info.jpg")}) {
        const QString tagged = sources.native(QFileInfo(sample).fileName());
        Tag(sample, tagged);
        const QJsonObject before = Exiftool(tagged, {QStringLiteral("-n"), QStringLiteral("-G1")});
        ASSERT_TRUE(before.contains(QStringLiteral("IFD1:ThumbnailLength"))) << sample.toStdString();
        for (const Edit& edit : edits) {
            const std::string what = sample.toStdString() + ", " + edit.what;
            Photo(tagged, QStringLiteral("photo.jpg"));
            edit.script();
            ASSERT_TRUE(form->RunCommand(QString::fromLatin1(edit.command))) << what;
            EXPECT_EQ(dialogs->Unused(), 0u) << what;

            const QString written = Native(In(QString::fromLatin1(edit.written)));
            const QJsonObject after = Exiftool(written, {QStringLiteral("-n"), QStringLiteral("-G1")});
            for (const char* tag : Kept) {
                const QString key = QString::fromLatin1(tag);
                ASSERT_TRUE(before.contains(key)) << what << " " << tag;
                EXPECT_EQ(after.value(key), before.value(key)) << what << " " << tag;
            }
            const auto decoded = PillowDecode({written});
            ASSERT_EQ(decoded.size(), 1u) << what;
            const int sourceWidth = before.value(QStringLiteral("File:ImageWidth")).toInt();
            const int sourceHeight = before.value(QStringLiteral("File:ImageHeight")).toInt();
            if (edit.turns) {
                EXPECT_EQ(decoded[0].width, sourceHeight) << what;
                EXPECT_EQ(decoded[0].height, sourceWidth) << what;
            } else {
                EXPECT_LT(decoded[0].width, sourceWidth) << what;
            }
            EXPECT_EQ(after.value(QStringLiteral("ExifIFD:ExifImageWidth")).toInt(), decoded[0].width) << what;
            EXPECT_EQ(after.value(QStringLiteral("ExifIFD:ExifImageHeight")).toInt(), decoded[0].height) << what;
            EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")).toInt(), 1) << what;
            EXPECT_FALSE(after.contains(QStringLiteral("IFD1:ThumbnailLength"))) << what;
            // exiftool finds nothing amiss that it did not find in the source.
            EXPECT_EQ(after.value(QStringLiteral("ExifTool:Warning")), before.value(QStringLiteral("ExifTool:Warning")))
                << what << " " << after.value(QStringLiteral("ExifTool:Warning")).toString().toStdString();
            QFile::remove(written);
        }
    }
}

// The preview shows a photo tagged 6 upright (tests/fixtures/orientation):
// the crop from its top left corner is written standing so, tagged 1.
TEST_F(CameraDataTest, ACropOfATaggedPhotoStandsAsThePreviewShowedIt)
{
    const QString fixture = FixtureFile(QStringLiteral("orientation/o6.jpg"));
    const QString tagged = sources.native(QStringLiteral("o6.jpg"));
    ASSERT_TRUE(QFile::copy(fixture, tagged));
    Photo(tagged, QStringLiteral("photo.jpg"));
    dialogs->OnFormOf<TCropForm>([](TCropForm& f) {
        f.ComboBox1->setCurrentIndex(0);
        f.ComboBox1Change();
        f.BitBtn2->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton19Click")));

    const QString written = Native(In(QStringLiteral("photo.jpg")));
    EXPECT_EQ(Exiftool(written, {QStringLiteral("-n")}).value(QStringLiteral("Orientation")).toInt(), 1);
    const std::vector<RgbImage> pictures = PillowUpright({fixture, written});
    const RgbImage &shown = pictures[0], &cropped = pictures[1];
    ASSERT_GT(cropped.width, 8);
    ASSERT_GT(cropped.height, 8);
    EXPECT_LE(cropped.width, shown.width);
    EXPECT_LE(cropped.height, shown.height);
    // The crop is a part of the upright picture: at one place its pixels
    // (every fourth of each row and column) lie as near as JPEG coding leaves them.
    const auto matchesAt = [&](int left, int top) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < cropped.height; y += 4)
            for (int x = 0; x < cropped.width; x += 4, ++count) {
                const QRgb a = cropped.At(x, y), b = shown.At(left + x, top + y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        return sum / (3.0 * count) < 4;
    };
    bool found = false;
    for (int top = 0; !found && top + cropped.height <= shown.height; ++top)
        for (int left = 0; !found && left + cropped.width <= shown.width; ++left)
            found = matchesAt(left, top);
    EXPECT_TRUE(found) << cropped.width << " x " << cropped.height;
}

}  // namespace
