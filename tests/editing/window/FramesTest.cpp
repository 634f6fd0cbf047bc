// Animated GIFs through the batch commands: every frame gets the edit and
// keeps its delay, disposal, transparency and loop count, its place moved as
// the picture moves; an edit that cannot follow the frames leaves the file as
// it was and names it. giflib writes the animation, Pillow composes the frames
// of what is written, and each composed frame is held against the same edit
// of Pillow's composition of the original frame.
#include "EditingFixture.h"

#include "editing/batch/AddCanvasForm.h"
#include "editing/batch/BatchFrames.h"
#include "editing/batch/MessageForm.h"
#include "editing/filters/ResizeForm.h"
#include "editing/pixels/Filters.h"
#include "editing/pixels/PixelProgress.h"
#include "editing/pixels/Resample.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/Files.h"
#include "tests/support/Giflib.h"
#include "tests/support/Tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTransform>
#include <cmath>
#include <functional>

namespace {

// Eight frames on a 40 x 30 screen: each its own delay, places with offsets,
// transparent holes in three, every disposal, one local colour table, and a
// loop count.
QByteArray Animation()
{
    GifSpec spec;
    spec.width = 40;
    spec.height = 30;
    // Entry 15 becomes (15 x 16, 250 - 15 x 13, 15 x 73 % 256) = (240, 55, 71). Transparent15
    // repeats this result, so a change to the formula must be made there too.
    for (int i = 0; i < 16; ++i)
        spec.globalColors.push_back({uint8_t(i * 16), uint8_t(250 - i * 13), uint8_t(i * 73 % 256)});
    struct Place {
        // The disposal uses the numbers of the GIF format: 0 unspecified, 1 keep, 2 clear to
        // background, 3 restore the previous picture. A transparent index of -1 means the frame
        // has none.
        int left, top, width, height, disposal, transparent;
    };
    // Every rectangle must stay inside the 40 x 30 screen. The sixth touches the far corner
    // exactly: 30 + 10 = 40 and 20 + 10 = 30.
    const Place places[] = {
        {0, 0, 40, 30, 1, -1}, {5, 4, 12, 10, 1, -1},   {20, 10, 15, 15, 2, 15}, {0, 0, 10, 8, 3, -1},
        {3, 2, 34, 26, 1, 15}, {30, 20, 10, 10, 0, -1}, {2, 15, 20, 10, 1, -1},  {25, 3, 8, 20, 2, 15},
    };
    for (int k = 0; k < 8; ++k) {
        const Place& p = places[k];
        FrameSpec frame;
        frame.left = p.left;
        frame.top = p.top;
        frame.width = p.width;
        frame.height = p.height;
        // The delays run from 10 to 80 and no two are equal, so frames written in the wrong order
        // or with a shared delay are noticed.
        frame.delay = 10 * (k + 1);
        frame.disposal = p.disposal;
        frame.transparentIndex = p.transparent;
        if (k == 0)
            frame.loopCount = 3;
        // The fifth frame alone brings its own table. The global colours are of no use to it, so
        // an edit that changes colours has to treat this table separately.
        if (k == 4)
            for (int i = 0; i < 16; ++i)
                frame.localColors.push_back({uint8_t(255 - i * 15), uint8_t(i * 9), uint8_t(200 - i * 7)});
        // Colours are taken modulo 15, so index 15 is never drawn as a colour and appears only as
        // a hole. Holes are 4 x 4 blocks on every third diagonal: in the third frame x = 0, y = 0
        // gives 15, while x = 4, y = 0 gives (1 + 0 + 6) % 15 = 7.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                frame.pixels.push_back(p.transparent >= 0 && (x / 4 + y / 4) % 3 == 0
                                           ? uint8_t(15)
                                           : uint8_t((x / 3 + y / 2 + 3 * k) % 15));
        spec.frames.push_back(frame);
    }
    return EncodeWithGiflib(spec);
}

// The colour of the transparent entry of the global table.
const QRgb Transparent15 = qRgb(240, 55, 71);

struct ShownFrame {
    int duration = 0, disposal = 0;
    QRect place;   // the frame's own rectangle on the screen
    QImage image;  // Pillow's composition, RGBA
};

struct Frames {
    // Stays -1 when the file has no loop count; the script prints the same number in that case.
    int loop = -1;
    std::vector<ShownFrame> shown;
};

// Pillow's reading of an animation: its loop count and each frame as it shows.
Frames PillowFrames(const QString& nativePath)
{
    // The output is a text line with the frame count and loop, then for each frame a line of eight
    // numbers (duration, disposal, the four box edges, width, height) followed directly by the raw
    // RGBA bytes. The box is read before the conversion, because loading the pixels empties
    // Pillow's tile list.
    static const QString script = QStringLiteral("import sys\n"
                                                 "from PIL import Image\n"
                                                 "im = Image.open(sys.argv[1])\n"
                                                 "out = sys.stdout.buffer\n"
                                                 "out.write(b'%d %d\\n' % (im.n_frames, im.info.get('loop', -1)))\n"
                                                 "for k in range(im.n_frames):\n"
                                                 "    im.seek(k)\n"
                                                 "    box = im.tile[0][1]\n"
                                                 "    f = im.convert('RGBA')\n"
                                                 "    out.write(b'%d %d %d %d %d %d %d %d\\n' % "
                                                 "((im.info.get('duration', 0), im.disposal_method) + box + f.size))\n"
                                                 "    out.write(f.tobytes())\n");
    const QByteArray bytes = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, nativePath});
    qsizetype pos = 0;
    // Reads one line of numbers and leaves pos on the byte after its line break. Pixel bytes may
    // hold the value of a line break too, so the search must start at a line; the loop below sees
    // to that by stepping over exactly width x height x 4 bytes.
    const auto line = [&] {
        const qsizetype end = bytes.indexOf('\n', pos);
        const QList<QByteArray> fields = bytes.mid(pos, end - pos).split(' ');
        pos = end + 1;
        std::vector<int> values;
        for (const QByteArray& field : fields)
            values.push_back(field.toInt());
        return values;
    };
    Frames frames;
    const std::vector<int> head = line();
    frames.loop = head[1];
    for (int k = 0; k < head[0]; ++k) {
        const std::vector<int> v = line();
        // Format_RGBA8888 keeps the bytes in the order red, green, blue, alpha on every machine,
        // just as Pillow writes them, so the rows can be copied as they are.
        QImage image(v[6], v[7], QImage::Format_RGBA8888);
        for (int y = 0; y < v[7]; ++y) {
            std::memcpy(image.scanLine(y), bytes.constData() + pos, size_t(v[6]) * 4);
            pos += v[6] * 4;
        }
        // Pillow's box ends one past the last pixel, while a QRect made from two points includes
        // the second. The second frame's box 5, 4, 17, 14 becomes the points (5, 4) and (16, 13),
        // which is 12 x 10 pixels.
        frames.shown.push_back({v[0], v[1], QRect(QPoint(v[2], v[3]), QPoint(v[4] - 1, v[5] - 1)), image});
    }
    return frames;
}

// A routine of the program on the picture's colours, its alpha kept.
QImage Through(const QImage& image, const std::function<void(TBitmap&)>& routine)
{
    // The bitmap works on colours without alpha, so the alpha is left out here and put back from
    // the source picture at the end.
    TBitmap bitmap;
    bitmap.FromQImage(image.convertToFormat(QImage::Format_RGB32));
    bitmap.SetPixelFormat(pf24bit);  // as the batch gives its pictures
    routine(bitmap);
    bitmap.SetPixelFormat(pf24bit);
    QImage result = bitmap.ToQImage().convertToFormat(QImage::Format_RGBA8888);
    // A resizing routine returns another size, so the alpha is scaled to match. The fast
    // transformation picks the nearest pixel and blends nothing, so an alpha of 0 or 255 stays
    // exactly that.
    const QImage alpha = image.size() == result.size()
        ? image
        : image.scaled(result.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            result.setPixelColor(x, y,
                                 QColor(qRed(result.pixel(x, y)), qGreen(result.pixel(x, y)), qBlue(result.pixel(x, y)),
                                        qAlpha(alpha.pixel(x, y))));
    return result;
}

NoProgress unreported;

// A batch edit as the user runs it, and what it does to a picture as it shows.
struct FrameEdit {
    const char* what;
    const char* handler;
    // Queues the answers for the forms the command will open, so it has to be called before
    // RunCommand.
    std::function<void(ScriptedDialogs&)> dialog;
    // Gets a whole composed frame from Pillow, not the frame's own rectangle, and returns how that
    // screen should look after the edit.
    std::function<QImage(const QImage&)> expected;
    // Where the edit takes the points of the 40 x 30 screen.
    QTransform move;
    // Pixels whose channels may differ by more than difference (palettes of
    // their own, the borders of frames in a resampled picture), in percent.
    double strayPercent;
    // The most a colour channel may be off before the pixel counts as stray. The entries below
    // leave it out and so all use 8.
    int difference = 8;
};

void Overwrite(ScriptedDialogs& dialogs)
{
    dialogs.OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn2->click(); });
}

// Sends real key presses, since setText would not emit textEdited. The field is cleared first, or
// the keys would add to the text already there.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// QTransform takes m11, m12, m21, m22, dx, dy, with x' = m11 x + m21 y + dx and y' = m12 x + m22 y
// + dy. For Flip Right this gives x' = 30 - y and y' = x, so the second frame, 12 x 10 at (5, 4),
// lands at (16, 5) with 10 x 12. The Save To test uses Flip Right as Edits[2], so its position
// matters.
const FrameEdit Edits[] = {
    {"Flip Horizontally", "ToolButton9Click", Overwrite, [](const QImage& i) { return i.mirrored(true, false); },
     QTransform(-1, 0, 0, 1, 40, 0), 0},
    {"Flip Vertically", "ToolButton2Click", Overwrite, [](const QImage& i) { return i.mirrored(false, true); },
     QTransform(1, 0, 0, -1, 0, 30), 0},
    {"Flip Right", "ToolButton17Click", Overwrite,
     [](const QImage& i) { return i.transformed(QTransform().rotate(90)); }, QTransform(0, 1, -1, 0, 30, 0), 0},
    {"Flip Left", "ToolButton12Click", Overwrite,
     [](const QImage& i) { return i.transformed(QTransform().rotate(-90)); }, QTransform(0, -1, 1, 0, 0, 40), 0},
    {"Auto Contrast", "ToolButton47Click", Overwrite,
     [](const QImage& i) { return Through(i, [](TBitmap& b) { AutoContrastBitmap(b, unreported); }); }, QTransform(),
     0},
    {"Filters: Sepia", "ToolButton32Click",
     [](ScriptedDialogs& dialogs) {
         dialogs.OnFormOf<TMessageForm>([](TMessageForm& f) {
             // Must be the same number as the first argument of ApplyFilter below, or the expected
             // picture would come from another filter than the one the user picked.
             f.ComboBox1->setCurrentIndex(1);
             f.BitBtn2->click();
         });
     },
     [](const QImage& i) {
         return Through(i, [](TBitmap& b) { ApplyFilter(1, b, FilterKernel, FilterBias, unreported); });
     },
     QTransform(), 0},
    {"Resize to 150 percent", "ToolButton4Click",
     [](ScriptedDialogs& dialogs) {
         dialogs.OnFormOf<TResizeForm>([](TResizeForm& f) {
             f.CheckBox2->setChecked(false);
             f.RadioButton2->click();
             TypeInto(f.Edit4, QStringLiteral("150"));
             f.BitBtn7->click();
         });
     },
     [](const QImage& i) {
         return Through(i, [](TBitmap& b) {
             // 150 percent of 40 x 30. The size is fixed here, so it has to change together with
             // the text typed above and the scale in move.
             TBitmap resized(60, 45, pf24bit, TBitmap::RowsToFollow{});
             ResampleBitmap(b, resized, unreported);
             // Hands the larger bitmap back to Through, which notices the new size and scales the
             // alpha to it.
             b = resized;  // the script unticked the sharpening
         });
     },
     // Where a frame's transparent pixels meet its others, the frame's edge
     // is resampled on its own, not blended with the frames under it.
     QTransform::fromScale(1.5, 1.5), 25},
};

class FramesTest : public EditingFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, as the folder and the forms below are made with
        // its help.
        EditingFixture::SetUp();
        MakeFolder(Folder);
        Make<TResizeForm>();
        Make<TAddCanvasForm>();
    }

    // Each frame written shows as the edit shows the original frame.
    static void ExpectFramesFollow(const Frames& before, const Frames& after, const FrameEdit& edit)
    {
        // A failed ASSERT leaves only this function, and the calling test goes on with its next
        // edit. The message therefore names the edit.
        ASSERT_EQ(after.shown.size(), 8u) << edit.what;
        EXPECT_EQ(after.loop, before.loop) << edit.what;
        for (size_t k = 0; k < 8; ++k) {
            const ShownFrame& was = before.shown[k];
            const ShownFrame& now = after.shown[k];
            EXPECT_EQ(now.duration, was.duration) << edit.what << " frame " << k;
            EXPECT_EQ(now.disposal, was.disposal) << edit.what << " frame " << k;
            // Built from corner and size, the rectangle's right and bottom are the true outer
            // edges and not the last pixel. Mapping them is exact, and mapRect puts the edges back
            // in order after a mirroring has swapped them.
            const QRectF place = edit.move.mapRect(QRectF(was.place.topLeft(), was.place.size()));
            // Each edge is rounded on its own, halves upwards, and the size follows from the
            // edges. At 150 percent the second frame's left edge 5 becomes 7.5 and then 8, its
            // right edge 17 becomes 25.5 and then 26, so it is 18 pixels wide.
            const auto round = [](qreal v) { return int(std::floor(v + 0.5)); };
            EXPECT_EQ(now.place,
                      QRect(QPoint(round(place.left()), round(place.top())),
                            QPoint(round(place.right()) - 1, round(place.bottom()) - 1)))
                << edit.what << " frame " << k;
            const QImage expected = edit.expected(was.image);
            // Has to stop here on a difference, because the loops below read both pictures by the
            // coordinates of the expected one.
            ASSERT_EQ(now.image.size(), expected.size()) << edit.what << " frame " << k;
            int stray = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb e = expected.pixel(x, y), n = now.image.pixel(x, y);
                    // Colours count only where both pixels are opaque, since the colour under a
                    // transparent pixel is not seen. A difference in alpha always makes the pixel
                    // stray, whatever the colours.
                    const bool shownBoth = qAlpha(e) == 255 && qAlpha(n) == 255;
                    const int difference = std::max(
                        {std::abs(qRed(e) - qRed(n)), std::abs(qGreen(e) - qGreen(n)), std::abs(qBlue(e) - qBlue(n))});
                    // Pillow shows a frame disposed of to the background in
                    // its transparent colour (entry 15), which no edit changes.
                    const bool disposed = was.image.size() == expected.size()
                        && (was.image.pixel(x, y) & 0xFFFFFF) == (Transparent15 & 0xFFFFFF);
                    if (!disposed && (qAlpha(e) != qAlpha(n) || (shownBoth && difference > edit.difference)))
                        ++stray;
                }
            // The limit is a share of the whole screen. The resized 60 x 45 picture has 2700
            // pixels, so 25 percent lets 675 differ; a limit of 0 allows none.
            EXPECT_LE(stray * 100.0 / (expected.width() * expected.height()), edit.strayPercent)
                << edit.what << " frame " << k;
        }
    }
};

TEST_F(FramesTest, EveryFrameOfAnAnimationTakesTheEdit)
{
    const QByteArray animation = Animation();
    WriteBytes(In("moving.gif"), animation);
    // Composed once, before any command runs, so all edits are measured against the untouched
    // animation. Pillow runs as a separate program and needs the native path.
    const Frames original = PillowFrames(Native(In("moving.gif")));
    ASSERT_EQ(original.shown.size(), 8u);
    ShowFolder(Folder);
    for (const FrameEdit& edit : Edits) {
        // Puts the original bytes back, as each edit overwrites the file and the next one would
        // otherwise start from its result.
        WriteBytes(In("moving.gif"), animation);
        Select({"moving.gif"});
        edit.dialog(*dialogs);
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(edit.handler)));
        EXPECT_TRUE(dialogs->Messages().empty()) << edit.what;
        ExpectFramesFollow(original, PillowFrames(Native(In("moving.gif"))), edit);
    }
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(FramesTest, SaveToWritesTheAnimationWholeBesideTheOriginal)
{
    const QByteArray animation = Animation();
    WriteBytes(In("moving.gif"), animation);
    MakeFolder(Out);
    ShowFolder(Folder);
    Select({"moving.gif"});
    dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn4->click(); });
    ChooseFolder(Out);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton17Click")));
    // The source must keep its very bytes. A rewritten animation with the same look would not be
    // enough.
    EXPECT_EQ(ReadBytes(In("moving.gif")), animation);
    EXPECT_EQ(FilesIn(Out), QStringList{"moving_FR1.gif"});
    // The handler above is Flip Right, so the matching entry is the third one, whose move turns
    // the 40 x 30 screen into 30 x 40.
    ExpectFramesFollow(PillowFrames(Native(In("moving.gif"))),
                       PillowFrames(Native(Out + QStringLiteral("\\moving_FR1.gif"))), Edits[2]);
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(FramesTest, AnEditThatCannotFollowTheFramesLeavesTheAnimationAndNamesIt)
{
    const QByteArray animation = Animation();
    WriteBytes(In("moving.gif"), animation);
    WritePattern(In("still.bmp"), 9, 6);
    ShowFolder(Folder);
    // Serves two commands. Noise Reduction shows the prompt without GroupBox1, so the choice in
    // the list is made only when the box belongs to the prompt; the overwrite button is pressed in
    // both cases.
    const auto prompt = [this] {
        dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) {
            if (f.GroupBox1->isVisibleTo(&f))
                f.ComboBox1->setCurrentIndex(5);  // a kernel filter, which trims the border
            f.BitBtn2->click();
        });
    };
    // The still picture shows that the batch goes on past the refused animation. From 9 x 6, two
    // columns of canvas on the right give 11 x 6, Noise Reduction takes 4 off each side length for
    // 5 x 2, and the kernel filter takes 1 off each for 8 x 5.
    const struct {
        const char* what;
        const char* handler;
        std::function<void()> dialog;
        QSize still;
    } cases[] = {
        {"Add Canvas",
         "ToolButton49Click",
         [this] {
             dialogs->OnFormOf<TAddCanvasForm>([](TAddCanvasForm& f) {
                 f.RightUD->setValue(2);
                 f.BitBtn7->click();
             });
         },
         {11, 6}},
        {"Noise Reduction", "ToolButton16Click", prompt, {5, 2}},
        {"a kernel filter", "ToolButton32Click", prompt, {8, 5}},
    };
    for (const auto& c : cases) {
        // The command before has changed the still's size, so it is written anew to make every
        // case start from 9 x 6.
        WritePattern(In("still.bmp"), 9, 6);
        Select({"moving.gif", "still.bmp"});
        c.dialog();
        ASSERT_TRUE(form->RunCommand(QString::fromLatin1(c.handler)));
        EXPECT_EQ(ReadBytes(In("moving.gif")), animation) << c.what;
        EXPECT_EQ(ReadImage(In("still.bmp")).size(), c.still) << c.what;
        ASSERT_FALSE(dialogs->Messages().empty()) << c.what;
        EXPECT_EQ(dialogs->Messages().back().text,
                  QStringLiteral("These files hold several frames and were left as they were:\rmoving.gif"))
            << c.what;
    }
}

// A TIFF of one-pixel grey pages in either byte order, classic or BigTIFF; the
// last directory's next offset is 0, the first directory (a loop) or past the
// file's end.
enum class Chain { Ends, Loops, PointsPastTheEnd };
// The layout is the header, one pixel byte with a filler, then the directories one after another.
// All pages point to the same pixel byte, so a page adds nothing but its directory.
QByteArray TiffPages(bool little, bool big, int pages, Chain chain)
{
    QByteArray bytes;
    // Writes the lowest size bytes of the value in the chosen order: 42 in two bytes is 2A 00
    // little-endian and 00 2A big-endian.
    const auto put = [&](uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char(value >> (8 * (little ? i : size - 1 - i))));
    };
    // BigTIFF widens the entry count from 2 to 8 bytes and offsets from 4 to 8. An entry is tag,
    // type, count and value: 2 + 2 + 4 + 4 = 12 bytes, or 2 + 2 + 8 + 8 = 20.
    const int countSize = big ? 8 : 2, offsetSize = big ? 8 : 4;
    const int entrySize = big ? 20 : 12, entries = 9;
    // With nine entries a classic directory takes 2 + 9 x 12 + 4 = 114 bytes and a BigTIFF one 8 +
    // 9 x 20 + 8 = 196. The next offsets are worked out from this, so it must agree with what the
    // loop writes.
    const int headSize = big ? 16 : 8, directorySize = countSize + entries * entrySize + offsetSize;
    bytes.append(little ? "II" : "MM");
    put(big ? 43 : 42, 2);
    // BigTIFF states its offset size, 8, and then a zero before the first offset, which brings its
    // header to 16 bytes.
    if (big)
        put(8, 2), put(0, 2);
    // The filler after the pixel byte keeps the first directory on an even offset, as TIFF asks
    // for: 10 in a classic file, 18 in a BigTIFF.
    const int pixel = headSize, first = headSize + 2;
    put(uint64_t(first), offsetSize);
    bytes.append(char(0x80)).append(char(0));
    for (int page = 0; page < pages; ++page) {
        put(uint64_t(entries), countSize);
        // Tag, type (3 short, 4 long), value: width, height, bits, compression,
        // photometric, strip offset, samples, rows per strip, strip bytes.
        const int fields[entries][3] = {{256, 3, 1},     {257, 3, 1}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                                        {273, 4, pixel}, {277, 3, 1}, {278, 3, 1}, {279, 4, 1}};
        // TIFF wants the entries in ascending order of their tags, so a new one has to go in at
        // its place, and the entry count has to grow with it.
        for (const auto& field : fields) {
            put(uint64_t(field[0]), 2);
            put(uint64_t(field[1]), 2);
            put(1, offsetSize);
            // A value shorter than its field stands at the field's start in both byte orders. The
            // value is therefore written in its own size and the rest filled with zeros after it.
            const int size = field[1] == 3 ? 2 : 4;
            put(uint64_t(field[2]), size);
            put(0, offsetSize - size);
        }
        const bool last = page == pages - 1;
        // In a classic file of three pages the directories start at 10, 124 and 238 and the file
        // ends at 352. The last offset is then 0, 10 for the loop, or 416, which is 64 bytes past
        // the end.
        const uint64_t next = !last            ? uint64_t(first + (page + 1) * directorySize)
            : chain == Chain::Loops            ? uint64_t(first)
            : chain == Chain::PointsPastTheEnd ? uint64_t(first + pages * directorySize + 64)
                                               : 0;
        put(next, offsetSize);
    }
    return bytes;
}

TEST_F(FramesTest, TiffPagesAreCountedAlongTheDirectoryChain)
{
    // The count includes only directories that are there in full, and is never below 1. cut.tif is
    // 352 - 40 = 312 bytes long, so the third directory, from 238 to 352, is incomplete and 2
    // remain; cut1.tif loses part of its only directory and still counts as 1. pages.bmp holds
    // three pages, but its name is no TIFF name, so it counts as 1.
    struct Case {
        const char* what;
        const char* name;
        QByteArray bytes;
        int pages;
    } cases[] = {
        {"little-endian", "ii.tif", TiffPages(true, false, 3, Chain::Ends), 3},
        {"big-endian", "mm.tiff", TiffPages(false, false, 4, Chain::Ends), 4},
        {"BigTIFF", "big.tif", TiffPages(true, true, 3, Chain::Ends), 3},
        {"big-endian BigTIFF", "bigmm.tif", TiffPages(false, true, 2, Chain::Ends), 2},
        {"one page", "one.tif", TiffPages(true, false, 1, Chain::Ends), 1},
        {"a loop back to the first directory", "loop.tif", TiffPages(true, false, 3, Chain::Loops), 3},
        {"a last offset past the end", "past.tif", TiffPages(false, false, 3, Chain::PointsPastTheEnd), 3},
        {"the third directory cut off", "cut.tif", TiffPages(true, false, 3, Chain::Ends).chopped(40), 2},
        {"the first directory cut off", "cut1.tif", TiffPages(true, false, 1, Chain::Ends).chopped(40), 1},
        {"not a TIFF", "text.tif", QByteArray("not a picture at all"), 1},
        {"a TIFF under another name", "pages.bmp", TiffPages(true, false, 3, Chain::Ends), 1},
    };
    for (const Case& c : cases) {
        WriteFile(Native(In(QString::fromLatin1(c.name))), c.bytes);
        // For loop.tif this also checks that the count comes to an end: the third directory leads
        // back to the first, which must not be counted again.
        EXPECT_EQ(TiffPageCount(In(QString::fromLatin1(c.name))), c.pages) << c.what;
    }
}

TEST_F(FramesTest, EveryPageOfATiffTakesTheEdit)
{
    // Three pages of their own sizes and one page, written by Pillow; the three
    // pages again with big-endian numbers, by tiffcp.
    RunTool(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys\n"
                        "from PIL import Image\n"
                        "pages = [Image.new('RGB', (8 + i, 6), c) for i, c in enumerate(('red', 'green', 'blue'))]\n"
                        "for page in pages:\n"
                        "    page.putpixel((0, 0), (255, 255, 255))\n"
                        "pages[0].save(sys.argv[1], save_all=True, append_images=pages[1:])\n"
                        "pages[0].save(sys.argv[2])\n"),
         Native(In("pages.tif")), Native(In("page.tif"))});
    // The -B option makes tiffcp write big-endian numbers, so the same three pages go through the
    // edit in the other byte order.
    RunTool(QStringLiteral("tiffcp"), {QStringLiteral("-B"), Native(In("pages.tif")), Native(In("big.tif"))});
    ShowFolder(Folder);
    Select({"pages.tif", "page.tif", "big.tif"});
    // One answer is enough for all three files, as the prompt is shown once for the batch.
    Overwrite(*dialogs);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton9Click")));
    // TIFF pages can differ in size and still take the edit, so no file may be reported as left as
    // it was.
    EXPECT_TRUE(dialogs->Messages().empty());
    // Pillow's reading of each page: its size, the pixel the flip took the
    // white corner to, and the page's own colour beside it.
    static const QString script
        = QStringLiteral("import sys\n"
                         "from PIL import Image\n"
                         "im = Image.open(sys.argv[1])\n"
                         "for k in range(im.n_frames):\n"
                         "    im.seek(k)\n"
                         "    p = im.convert('RGB')\n"
                         "    print(p.size[0], p.size[1], p.getpixel((p.size[0] - 1, 0)), p.getpixel((0, 0)))\n");
    // The widths 8, 9 and 10 and the three colours tell the pages apart, so a lost, repeated or
    // swapped page changes the text. Pillow's "green" is (0, 128, 0), not full green.
    const QString threePages = QStringLiteral("8 6 (255, 255, 255) (255, 0, 0)\n"
                                              "9 6 (255, 255, 255) (0, 128, 0)\n"
                                              "10 6 (255, 255, 255) (0, 0, 255)\n");
    for (const char* name : {"pages.tif", "big.tif"})
        EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, Native(In(name))}),
                  threePages.toUtf8())
            << name;
    // A file with a single page must come back with exactly one page. It was saved from the first
    // page alone, so its line equals the first of the three above.
    EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, Native(In("page.tif"))}),
              QByteArray("8 6 (255, 255, 255) (255, 0, 0)\n"));
}

}  // namespace
