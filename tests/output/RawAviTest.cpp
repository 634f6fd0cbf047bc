// The raw AVI writer: the bytes of its files, its refusals, and how FFmpeg's
// own reader and the catalogue's size reader see what it writes.

#include "main/catalogue/HeaderSizes.h"
#include "output/BMP2AVI.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Works at odd alignments too, but does not check the end of the file: offset + 4 must lie within
// it.
uint32_t U32(const QByteArray& file, int offset) { return qFromLittleEndian<uint32_t>(file.constData() + offset); }

// Cut short at the end of the file, in which case the comparison fails instead of reading past it.
QByteArray Id(const QByteArray& file, int offset) { return file.mid(offset, 4); }

// Writes frames of the size at the frame time and closes the clip.
QByteArray WriteRawClip(const TempFolder& folder, int width, int height, int frameTime, int frames)
{
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // The frame given to Open only sets the format and is not counted.
    TAVICreator writer;
    EXPECT_TRUE(writer.Open(folder.path("clip.avi"), frameTime, 100, PatternFrame(width, height, 0)));
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(writer.AddFrame(PatternFrame(width, height, i)));
    EXPECT_TRUE(writer.Close(false));
    return folder.read("clip.avi");
}

TEST(RawAvi, ThreeFramesAreLaidOutByteForByte)
{
    TempFolder folder;
    const QByteArray file = WriteRawClip(folder, 160, 120, 40, 3);
    // 232 bytes of headers, three times 57608 for a frame chunk and 10 for its JUNK, then 8 + 3 *
    // 16 for the index.
    ASSERT_EQ(file.size(), 173142);
    // Sizes leave out their own 8-byte chunk header: 173134 is the file less 8, and 172858 is the
    // movi id's 4 bytes plus three times 57618. The frame time is in microseconds, 40 * 1000, and
    // the data rate is 57608 * 25 = 1440200.
    const struct {
        int offset;
        uint32_t value;
    } numbers[] = {
        {4, 173134},   {16, 200},    {28, 56},   {32, 40000},  {36, 1440200}, {44, 0x10010}, {48, 3},
        {56, 1},       {64, 160},    {68, 120},  {92, 124},    {104, 64},     {128, 40},     {132, 1000},
        {140, 3},      {148, 10000}, {176, 40},  {180, 40},    {184, 160},    {188, 120},    {196, 0},
        {224, 172858}, {236, 57600}, {57844, 1}, {173090, 48},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(U32(file, n.offset), n.value) << "offset " << n.offset;
    // Each JUNK chunk holds one byte and one of padding, 10 bytes with its header, so the second
    // frame starts at 57840 + 10 = 57850.
    const struct {
        int offset;
        const char* id;
    } ids[] = {
        {0, "RIFF"},      {8, "AVI "},      {12, "LIST"},     {20, "hdrl"},     {24, "avih"},
        {88, "LIST"},     {96, "strl"},     {100, "strh"},    {108, "vids"},    {172, "strf"},
        {220, "LIST"},    {228, "movi"},    {232, "00db"},    {57840, "JUNK"},  {57850, "00db"},
        {115458, "JUNK"}, {115468, "00db"}, {173076, "JUNK"}, {173086, "idx1"},
    };
    for (const auto& i : ids)
        EXPECT_EQ(Id(file, i.offset), QByteArray(i.id)) << "offset " << i.offset;
    // Index offsets count from the start of the file, not from the movi list. They are 57618
    // apart.
    const uint32_t chunks[] = {232, 57850, 115468};
    for (int i = 0; i < 3; ++i) {
        // The records follow the 8-byte idx1 header at 173086. Each has the id, the key frame
        // flag, the offset and the size without the chunk header.
        const int record = 173094 + 16 * i;
        EXPECT_EQ(Id(file, record), "00db");
        EXPECT_EQ(U32(file, record + 4), 0x10u);
        EXPECT_EQ(U32(file, record + 8), chunks[i]);
        EXPECT_EQ(U32(file, record + 12), 57600u);
    }
    // Each chunk holds the frame's rows bottom-up.
    const TBitmap second = PatternFrame(160, 120, 1);
    // Past the 8-byte header of the second chunk comes the bottom row, 119, of 160 * 3 = 480
    // bytes.
    EXPECT_EQ(file.mid(57858, 480), QByteArray(reinterpret_cast<const char*>(second.ScanLine(119)), 480));
}

TEST(RawAvi, SmallAndEmptyClips)
{
    TempFolder folder;
    const QByteArray tiny = WriteRawClip(folder, 2, 2, 100, 1);
    // 232 of headers, 8 + 16 for the frame, 8 + 16 for the index.
    ASSERT_EQ(tiny.size(), 280);
    EXPECT_EQ(U32(tiny, 36), 240u);
    EXPECT_EQ(Id(tiny, 256), "idx1");  // no JUNK after a frame this small
    const TBitmap frame = PatternFrame(2, 2, 0);
    // Two pixels take 6 bytes, and rows are filled with zeros to a multiple of 4, here 8. The
    // bottom row comes first.
    const QByteArray rows = QByteArray(reinterpret_cast<const char*>(frame.ScanLine(1)), 6) + QByteArray(2, '\0')
        + QByteArray(reinterpret_cast<const char*>(frame.ScanLine(0)), 6) + QByteArray(2, '\0');
    EXPECT_EQ(tiny.mid(240, 16), rows);

    const QByteArray empty = WriteRawClip(folder, 2, 2, 100, 0);
    ASSERT_EQ(empty.size(), 232);
    // The movi list holds only its own id. The file ends there, with no index, and the sizes and
    // counts checked below stay zero.
    EXPECT_EQ(U32(empty, 224), 4u);
    for (int offset : {4, 36, 48, 140})
        EXPECT_EQ(U32(empty, offset), 0u) << "offset " << offset;
}

TEST(RawAvi, RefusedFirstFramesCreateNoFile)
{
    TempFolder folder;
    // Each case breaks a rule of its own: an odd width, an odd height, an empty frame, and a frame
    // time of zero with a size that is otherwise fine.
    const struct {
        int width, height, frameTime;
    } cases[] = {{161, 120, 40}, {160, 121, 40}, {0, 0, 40}, {160, 120, 0}};
    for (const auto& c : cases) {
        TAVICreator writer;
        EXPECT_FALSE(writer.Open(folder.path("no.avi"), c.frameTime, 100, TBitmap(c.width, c.height)))
            << c.width << " x " << c.height << " at " << c.frameTime;
        EXPECT_FALSE(QFile::exists(folder.native("no.avi")));
    }
}

TEST(RawAvi, TheMillionAndFirstFrameDeletesTheFile)
{
    TempFolder folder;
    TAVICreator writer;
    // The smallest frame allowed keeps the file small: 24 bytes a chunk and 16 an index record.
    const TBitmap frame = PatternFrame(2, 2, 0);
    ASSERT_TRUE(writer.Open(folder.path("full.avi"), 40, 100, frame));
    bool all = true;
    // AddFrame stands before the && so that it runs even after a failure. One flag replaces a
    // check for each frame.
    for (int i = 0; i < TAVICreator::MaxIndexEntries; ++i)
        all = writer.AddFrame(frame) && all;
    EXPECT_TRUE(all);
    // Going past the index's capacity gives up the whole clip, unlike a frame of the wrong size,
    // which is merely refused. Close then has nothing left to complete.
    EXPECT_FALSE(writer.AddFrame(frame));
    EXPECT_FALSE(QFile::exists(folder.native("full.avi")));
    EXPECT_FALSE(writer.Close(false));
}

TEST(RawAvi, AFailedWriteDeletesTheFile)
{
    TempFolder folder;
    TAVICreator writer;
    ASSERT_TRUE(writer.Open(folder.path("cut.avi"), 40, 100, PatternFrame(160, 120, 0)));
    // The process may write no file past 100,000 bytes: the second frame's write fails.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
    // returns an error that the writer can handle.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lowered = old;
    // The first frame ends at 57850 and fits, while the second would end near 115,000. Only the
    // soft limit is lowered, so it can be raised again.
    lowered.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &lowered);
    const bool first = writer.AddFrame(PatternFrame(160, 120, 0));
    const bool second = writer.AddFrame(PatternFrame(160, 120, 1));
    // Restored before the checks, so that neither their output nor later tests run under the
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(QFile::exists(folder.native("cut.avi")));
}

TEST(RawAvi, RefusedFramesLeaveAValidClip)
{
    TempFolder folder;
    // Room for two frames of 160 x 120 with their JUNK chunks and index, not three.
    const int64_t twoFrames = 232 + 2 * (57608 + 10) + 8 + 2 * 16;
    // The 20 spare bytes are far from the 57618 + 16 that a third frame and its index record need.
    // The limit therefore has to count the index that Close writes.
    TAVICreator writer(twoFrames + 20);
    ASSERT_TRUE(writer.Open(folder.path("limit.avi"), 40, 100, PatternFrame(160, 120, 0)));
    EXPECT_TRUE(writer.AddFrame(PatternFrame(160, 120, 0)));
    // A refused frame neither deletes the file nor stops the writer: the matching frame after
    // these two is accepted.
    EXPECT_FALSE(writer.AddFrame(PatternFrame(160, 112, 1)));   // another size
    EXPECT_FALSE(writer.AddFrame(TBitmap(160, 120, pf32bit)));  // another format
    EXPECT_TRUE(writer.AddFrame(PatternFrame(160, 120, 1)));
    EXPECT_FALSE(writer.AddFrame(PatternFrame(160, 120, 2)));  // past the limit
    EXPECT_TRUE(writer.Close(false));
    const QString path = folder.native("limit.avi");
    // The exact size shows that the three refused frames left no bytes or index records behind.
    EXPECT_EQ(QFile(path).size(), twoFrames);
    const QJsonObject video = ProbeStream(path, "video");
    EXPECT_EQ(video["nb_read_frames"].toString(), "2");
    EXPECT_EQ(
        FrameMd5s(path),
        (QStringList{Md5Text(PackedRows(PatternFrame(160, 120, 0))), Md5Text(PackedRows(PatternFrame(160, 120, 1)))}));
}

TEST(RawAvi, FFmpegAndTheCatalogueReadTheClip)
{
    TempFolder folder;
    // The rate is 1000 over the frame time. Rows of 6 pixels take 18 bytes and are padded to 20,
    // so a reader that misjudges the padding gives other hashes.
    const struct {
        int width, height, frameTime, frames;
        const char* rate;
    } cases[] = {{160, 120, 40, 3, "25/1"}, {6, 4, 100, 5, "10/1"}, {2, 2, 1000, 2, "1/1"}};
    for (const auto& c : cases) {
        WriteRawClip(folder, c.width, c.height, c.frameTime, c.frames);
        const QString path = folder.native("clip.avi");
        const QJsonObject video = ProbeStream(path, "video");
        EXPECT_EQ(video["codec_name"].toString(), "rawvideo");
        EXPECT_EQ(video["pix_fmt"].toString(), "bgr24");
        EXPECT_EQ(video["width"].toInt(), c.width);
        EXPECT_EQ(video["height"].toInt(), c.height);
        EXPECT_EQ(video["nb_read_frames"].toString(), QString::number(c.frames));
        EXPECT_EQ(video["r_frame_rate"].toString(), c.rate);
        QStringList expected;
        for (int i = 0; i < c.frames; ++i)
            expected << Md5Text(PackedRows(PatternFrame(c.width, c.height, i)));
        EXPECT_EQ(FrameMd5s(path), expected) << c.width << " x " << c.height;
        // Starting from 0 makes a size that was never read fail the checks.
        int width = 0, height = 0;
        ReadAviFrameSize(folder.path("clip.avi"), width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// 16-bit frames are 5-6-5 pixels: the format block says so with its bit
// fields, and FFmpeg reads their colours whole.
TEST(RawAvi, SixteenBitFramesKeepTheirGreen)
{
    TempFolder folder;
    // Green, red, blue and white at full strength, each filling two neighbouring pixels.
    const uint16_t colours[] = {0x07E0, 0xF800, 0x001F, 0xFFFF};
    TBitmap frame(8, 2, pf16bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            qToLittleEndian<uint16_t>(colours[x / 2], frame.ScanLine(y) + 2 * x);
    TAVICreator writer;
    ASSERT_TRUE(writer.Open(folder.path("565.avi"), 40, 100, frame));
    ASSERT_TRUE(writer.AddFrame(frame));
    ASSERT_TRUE(writer.Close(false));
    const QByteArray file = folder.read("565.avi");
    EXPECT_EQ(U32(file, 176), 52u);  // the header and three masks
    EXPECT_EQ(U32(file, 196), 3u);   // bit fields
    // The masks for red, green and blue follow the 40-byte header that starts at 180.
    EXPECT_EQ(U32(file, 220), 0xF800u);
    EXPECT_EQ(U32(file, 224), 0x07E0u);
    EXPECT_EQ(U32(file, 228), 0x001Fu);
    const QByteArray rgb = RunTool(
        "ffmpeg", {"-v", "error", "-i", folder.native("565.avi"), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(rgb.size(), 8 * 2 * 3);
    // Read as 5-5-5, 0x07E0 would set the lowest bit of red as well, and the first pixels would
    // not be pure 00ff00.
    EXPECT_EQ(rgb.left(24).toHex(), QByteArray("00ff0000ff00ff0000ff00000000ff0000ffffffffffffff"));
    EXPECT_EQ(rgb.mid(24), rgb.left(24));
}

}  // namespace
