// The EXIF window filled for photos, driven through the dialog seam.
#include "ExifTestUtil.h"

#include "formats/exif/window/ExifForm.h"
#include "platform/forms/ModalSeam.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A copy of what the form displayed, so that the checks can run after the form has been closed;
// result keeps what ShowExif returned.
struct Shown {
    QStringList summary, thumbnail, iptc;
    QSize picture;
    int result = 0;
};

// Splitting an empty text would give one empty line, so an empty memo is turned into an empty
// list, which the {} expectations need.
QStringList Lines(const QPlainTextEdit* memo)
{
    return memo->toPlainText().isEmpty() ? QStringList() : memo->toPlainText().split('\n');
}

// The handler has to be registered before ShowExif, because it runs during that call: it copies
// the memos and the picture size into shown by reference, then clicks BitBtn1.
Shown ShowFor(TExifForm& form, const QString& nativePath)
{
    ScriptedDialogs dialogs;
    Shown shown;
    dialogs.OnFormOf<TExifForm>([&shown](TExifForm& f) {
        shown.summary = Lines(f.Memo4);
        shown.thumbnail = Lines(f.Memo2);
        shown.iptc = Lines(f.Memo3);
        shown.picture = f.Image1->pixmap().size();
        f.BitBtn1->click();
    });
    shown.result = form.ShowExif(Drive(nativePath));
    // Holds for every path passed in, so a photo that lacks metadata must not raise a message
    // either.
    EXPECT_EQ(dialogs.Messages().size(), 0u);
    return shown;
}

TEST(ExifForm, ShowsSummaryThumbnailAndIptcOfAPhoto)
{
    TExifForm form;
    EXPECT_EQ(form.windowTitle(), "View Exif/IPTC");
    EXPECT_EQ(form.size(), QSize(530, 333));
    form.EnsureContents();  // the tabs are made on the first show
    EXPECT_EQ(form.PageControl1->tabText(0), "Exif");
    EXPECT_EQ(form.PageControl1->tabText(1), "IPTC");

    const QString path = FixturePath("exif_ii.jpg");
    const Shown shown = ShowFor(form, path);
    EXPECT_EQ(shown.result, mrOk);
    // A second, separate read supplies the expected start of the summary; only the lines that
    // follow it are spelled out here.
    const auto reader = ReadFile(path);
    QStringList summary = reader->ExifInfo->SummaryText().split("\r\n");
    summary << ""
            << " ** Widest Aperture is F3.1"
            << " ** Response Time is 0.0156 sec (1/64)"
            << " ** Light Meter mode is MultiSegment"
            << " "
            << " Comment Segment Available"
            << "Hello comment";
    EXPECT_EQ(shown.summary, summary);
    EXPECT_EQ(shown.summary.first(), "File Name: exif_ii.jpg");
    // Stops the test here on a short list, as first() and at(1) need those elements to exist.
    ASSERT_GE(shown.thumbnail.size(), 2);
    EXPECT_EQ(shown.thumbnail.first(), "Compression = Jpeg");
    EXPECT_EQ(shown.thumbnail.at(1), "XResolution = 72.00");
    EXPECT_EQ(shown.iptc,
              QStringList({"Object name = Beach", "Keywords = sea", "Keywords = Sea, sun", "ByLine = Jan Novak",
                           "City = Praha", "Image caption = A test photo"}));
    EXPECT_EQ(shown.picture, QSize(160, 120));
}

TEST(ExifForm, PhotosWithoutSomeParts)
{
    // One form serves all the cases, so leftovers count as failures: "No Thumbnail" from
    // comment_only.jpg must be gone when plain.jpg is shown.
    TExifForm form;
    ScratchFolder folder;
    // The last two cases hold the same bytes as exif_ii.jpg, so the name alone makes the
    // difference: .jif still gets the IPTC line, .png leaves all three lists empty.
    const struct {
        QString path;
        QStringList summary, thumbnail, iptc;
    } cases[] = {
        {FixturePath("comment_only.jpg"), {}, {"No Thumbnail"}, {"No IPTC info detected."}},
        {FixturePath("plain.jpg"), {}, {}, {"No IPTC info detected."}},
        {folder.CopyFixture("exif_ii.jpg", "photo.jif"), {}, {}, {"No IPTC info detected."}},
        {folder.CopyFixture("exif_ii.jpg", "photo.png"), {}, {}, {}},
    };
    for (const auto& c : cases) {
        const Shown shown = ShowFor(form, c.path);
        EXPECT_EQ(shown.summary, c.summary) << c.path.toStdString();
        EXPECT_EQ(shown.thumbnail, c.thumbnail) << c.path.toStdString();
        EXPECT_EQ(shown.iptc, c.iptc) << c.path.toStdString();
        EXPECT_TRUE(shown.picture.isEmpty());
    }
}

TEST(ExifForm, JfifThumbnailListsItsTagsButShowsNoPicture)
{
    TExifForm form;
    const Shown shown = ShowFor(form, FixturePath("thumb_jfif.jpg"));
    // value(0) gives an empty string for an empty list, so a missing line fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(shown.thumbnail.value(0), "Compression = Jpeg");
    EXPECT_TRUE(shown.picture.isEmpty());
    EXPECT_EQ(shown.summary.value(0), "File Name: thumb_jfif.jpg");
    EXPECT_EQ(shown.iptc, QStringList({"No IPTC info detected."}));
}

}  // namespace
