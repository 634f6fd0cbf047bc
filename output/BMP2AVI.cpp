/*
 * Builds the clip in one forward pass and goes back only at the end. Open writes provisional
 * headers and the start of the movi list, AddFrame appends chunks and notes each one in the index
 * held in memory, and Close has FinishClip append that index and rewrite the headers with the
 * final sizes. isOpen_ tells whether frames are accepted, while created_ marks a file that Abort
 * has to delete. A failed write ends in Abort, whereas a frame refused for its size, its format or
 * the limit leaves the clip open.
 */
#include "output/BMP2AVI.h"

#include "platform/core/ByteWriter.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Distance in bytes from the end of the last JUNK chunk after which the next one is due; AddFrame
// and ClipBytes have to apply it alike.
constexpr int64_t kJunkSpacing = 20000;
constexpr uint32_t kKeyFrameFlag = 0x10;
// The AVI header flags for a file with an index (0x10) and for a captured file (0x10000).
constexpr uint32_t kHasIndexWasCapture = 0x10010;
constexpr int kFileBufferBytes = 64 * 1024;
// The bytes a frame takes in the file: chunk header, data, pad byte.
int64_t ChunkBytes(int64_t dataSize) { return 8 + dataSize + (dataSize & 1); }

template <size_t N>
void PutId(std::array<uint8_t, N>& block, size_t offset, const char* id)
{
    std::memcpy(block.data() + offset, id, 4);
}

// The bytes of a DIB export that precede its rows: the info header and the colour table.
qsizetype DibPrefixBytes(const QByteArray& dib)
{
    // Offset 20 of the info header holds the size of the pixel rows, so the rest is the prefix: a
    // 24-bit export of 30040 bytes with 30000 in that field gives 40.
    return dib.size() - qsizetype(qFromLittleEndian<uint32_t>(dib.constData() + 20));
}

}  // namespace

TAVICreator::TAVICreator(int64_t maxFileBytes) : maxFileBytes_(maxFileBytes) {}

TAVICreator::~TAVICreator()
{
    // A clip still open is completed here, not thrown away.
    if (isOpen_)
        Close(false);
}

// Follows the layout of Open, AddFrame and FinishClip without writing, so a change there has to be
// made here too. The fixed 192 bytes are 88 and 92 of headers, 8 of the LIST header and 4 of
// "movi". One frame of 30000 bytes with a 40-byte format ends at 232 + 30008 = 30240; its JUNK
// chunk makes that 30250 and the index 30274.
int64_t TAVICreator::ClipBytes(int64_t frames, int64_t frameBytes, int64_t formatBytes)
{
    // The headers up to "movi", then each frame with the JUNK chunk that
    // follows it once 20,000 bytes passed since the last, then the index.
    int64_t position = 192 + formatBytes;
    int64_t lastJunkEnd = 0;
    for (int64_t i = 0; i < frames; ++i) {
        position += ChunkBytes(frameBytes);
        if (position - lastJunkEnd > kJunkSpacing) {
            position += 10;
            lastJunkEnd = position;
        }
    }
    return position + (frames > 0 ? 8 + 16 * frames : 0);
}

bool TAVICreator::Write(const void* data, size_t size) { return std::fwrite(data, 1, size, file_.get()) == size; }

bool TAVICreator::WriteChunkHeader(const char* id, uint32_t size)
{
    uint8_t header[8];
    std::memcpy(header, id, 4);
    PutLE32(header + 4, size);
    return Write(header, sizeof header);
}

bool TAVICreator::Seek(int64_t position) { return std::fseek(file_.get(), long(position), SEEK_SET) == 0; }

int64_t TAVICreator::Position() { return std::ftell(file_.get()); }

bool TAVICreator::AllocIndex(int count)
{
    FreeIndex();
    try {
        // Room for the full count is taken up front, so that push_back in AddIndexEntry need not
        // allocate, and perhaps throw, in the middle of a clip.
        index_.reserve(size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Swapping with an empty vector gives the memory back; clear would keep the capacity.
void TAVICreator::FreeIndex() { std::vector<IndexEntry>().swap(index_); }

void TAVICreator::Abort()
{
    // The file is closed first, since Windows does not delete a file that is held open this way.
    // The created_ test spares a file that this object did not create or has already completed.
    file_.reset();
    if (created_)
        QFile::remove(outputName_);
    created_ = false;
    isOpen_ = false;
    FreeIndex();
}

bool TAVICreator::AddIndexEntry(uint32_t position, uint32_t size, const char* chunkId)
{
    // At the maximum the whole clip is aborted, which empties file_; AddFrame looks at that
    // instead of the result.
    if (index_.size() >= size_t(MaxIndexEntries)) {
        Close(true);
        return false;
    }
    IndexEntry entry{position, size, {}};
    std::memcpy(entry.id, chunkId, 4);
    index_.push_back(entry);
    return true;
}

bool TAVICreator::WriteJunk(const QByteArray& text, uint32_t minimumSize)
{
    // The declared size counts the text and a terminating zero, but not the pad byte. An empty
    // text with a minimum of 1 declares 1 byte and writes 2, so the chunk takes 10 bytes, the
    // figure AddFrame and ClipBytes reckon with.
    const uint32_t declared = std::max(uint32_t(text.size()) + 1, minimumSize);
    QByteArray body(qsizetype(declared + (declared & 1)), '\0');
    std::memcpy(body.data(), text.constData(), size_t(text.size()));
    if (!WriteChunkHeader("JUNK", declared) || !Write(body.constData(), size_t(body.size())))
        return false;
    lastJunkEnd_ = Position();
    return lastJunkEnd_ >= 0;
}

bool TAVICreator::Open(const QString& fileName, int frameTime, int quality, const TBitmap& firstFrame)
{
    if (isOpen_)
        Close(false);
    outputName_ = ToNativePath(fileName);
    frameCount_ = 0;
    totalChunkBytes_ = 0;
    isOpen_ = false;
    full_ = false;
    frameTime_ = uint32_t(std::max(frameTime, 0));
    lastJunkEnd_ = 0;
    moviPosition_ = 0;
    const int width = firstFrame.Width();
    const int height = firstFrame.Height();
    // These checks and the index allocation come before fopen, whose mode empties an existing
    // file: a call refused here leaves the file at that path as it was.
    if (frameTime < 1 || width < 1 || height < 1 || width % 2 != 0 || height % 2 != 0)
        return false;
    if (!AllocIndex(MaxIndexEntries))
        return false;
    file_.reset(std::fopen(QFile::encodeName(outputName_).constData(), "w+b"));
    if (!file_) {
        FreeIndex();
        return false;
    }
    created_ = true;
    // setvbuf has to come before the first read or write on the stream.
    std::setvbuf(file_.get(), nullptr, _IOFBF, kFileBufferBytes);
    firstWidth_ = width;
    firstHeight_ = height;
    firstFormat_ = firstFrame.PixelFormat();

    const QByteArray dib = firstFrame.ToDIB();
    QByteArray format = dib.left(DibPrefixBytes(dib));
    // Uncompressed RGB; 16-bit frames keep their bit fields and three masks,
    // which tell players that the pixels are 5-6-5.
    if (firstFrame.PixelFormat() != pf16bit)
        PutLE32(reinterpret_cast<uint8_t*>(format.data()) + 16, 0);
    const uint32_t f = uint32_t(format.size());

    mainHeader_.fill(0);
    PutId(mainHeader_, 0, "RIFF");
    PutId(mainHeader_, 8, "AVI ");
    PutId(mainHeader_, 12, "LIST");
    // Counted from offset 20 to the end of the format block: 68 bytes of this header, 92 of the
    // stream header and f.
    PutLE32(mainHeader_.data() + 16, 160 + f);
    PutId(mainHeader_, 20, "hdrl");
    PutId(mainHeader_, 24, "avih");
    PutLE32(mainHeader_.data() + 28, 56);
    PutLE32(mainHeader_.data() + 32, frameTime_ * 1000);
    PutLE32(mainHeader_.data() + 44, kHasIndexWasCapture);
    PutLE32(mainHeader_.data() + 56, 1);
    PutLE32(mainHeader_.data() + 64, uint32_t(width));
    PutLE32(mainHeader_.data() + 68, uint32_t(height));

    streamHeader_.fill(0);
    PutId(streamHeader_, 0, "LIST");
    PutLE32(streamHeader_.data() + 4, 84 + f);
    PutId(streamHeader_, 8, "strl");
    PutId(streamHeader_, 12, "strh");
    PutLE32(streamHeader_.data() + 16, 64);
    PutId(streamHeader_, 20, "vids");
    // Scale and rate: a player shows 1000 / frameTime_ frames a second, so 40 ms gives 25.
    PutLE32(streamHeader_.data() + 40, frameTime_);
    PutLE32(streamHeader_.data() + 44, 1000);
    PutLE32(streamHeader_.data() + 60, uint32_t(quality) * 100);
    PutId(streamHeader_, 84, "strf");
    PutLE32(streamHeader_.data() + 88, f);

    bool ok = Write(mainHeader_.data(), mainHeader_.size()) && Write(streamHeader_.data(), streamHeader_.size())
        && Write(format.constData(), f);
    const int64_t listEnd = ok ? Position() : -1;
    ok = listEnd >= 0 && WriteChunkHeader("LIST", 0);
    if (ok) {
        PutLE32(mainHeader_.data() + 16, uint32_t(listEnd - 20));
        // The position of the "movi" code, just past the list's 8-byte header; FinishClip steps
        // back 8 from it to replace the size written as 0.
        moviPosition_ = Position();
        ok = moviPosition_ >= 0 && Write("movi", 4);
    }
    if (!ok) {
        Abort();
        return false;
    }
    isOpen_ = true;
    return true;
}

bool TAVICreator::MatchesFirst(const TBitmap& bitmap) const
{
    return bitmap.Width() == firstWidth_ && bitmap.Height() == firstHeight_ && bitmap.PixelFormat() == firstFormat_;
}

bool TAVICreator::AddFrame(const TBitmap& bitmap)
{
    if (!isOpen_ || !MatchesFirst(bitmap))
        return false;
    const QByteArray dib = bitmap.ToDIB();
    const qsizetype prefix = DibPrefixBytes(dib);
    const uint32_t dataSize = uint32_t(dib.size() - prefix);
    const int64_t position = Position();
    if (position < 0) {
        Close(true);
        return false;
    }
    // The frame, a JUNK chunk that may follow it, and the index with its entry must stay within the limit.
    const int64_t end = position + ChunkBytes(dataSize);
    // The entry of this frame is counted as well. For a first frame of 30000 bytes at 232 the sum
    // is 30240 + 10 + 24 = 30274: a limit of 30274 admits it, 30273 does not.
    const int64_t indexBytes = 8 + 16 * (int64_t(index_.size()) + 1);
    if (end + 10 + indexBytes > maxFileBytes_) {
        full_ = true;
        return false;
    }

    // The entry holds the offset of the chunk header from the start of the file, hence the
    // position read before anything is written.
    AddIndexEntry(uint32_t(position), dataSize, "00db");
    if (!file_)
        return false;
    static const char pad = 0;
    // The pad byte keeps the next chunk on an even offset and is not part of the size in the chunk
    // header.
    bool ok = WriteChunkHeader("00db", dataSize) && Write(dib.constData() + prefix, dataSize)
        && (dataSize % 2 == 0 || Write(&pad, 1));
    if (ok) {
        totalChunkBytes_ += uint32_t(ChunkBytes(dataSize));
        ++frameCount_;
        // Frames of 9000 bytes after 232 bytes of headers end at 9240, 18248 and 27256, so the
        // first JUNK chunk follows the third frame.
        if (end - lastJunkEnd_ > kJunkSpacing)
            ok = WriteJunk(QByteArray(), 1);
    }
    if (!ok) {
        Close(true);
        return false;
    }
    return true;
}

bool TAVICreator::FinishClip()
{
    // Taken before the index is written, because idx1 lies behind the movi list and must not count
    // in its size.
    const int64_t moviEnd = Position();
    if (moviEnd < 0)
        return false;
    if (!index_.empty()) {
        std::vector<uint8_t> records(index_.size() * 16);
        uint8_t* out = records.data();
        for (const IndexEntry& entry : index_) {
            std::memcpy(out, entry.id, 4);
            PutLE32(out + 4, kKeyFrameFlag);
            PutLE32(out + 8, entry.position);
            PutLE32(out + 12, entry.size);
            out += 16;
        }
        if (!WriteChunkHeader("idx1", uint32_t(records.size())) || !Write(records.data(), records.size()))
            return false;
    }
    if (frameCount_ > 0 && frameTime_ > 0) {
        const int64_t fileSize = Position();
        if (fileSize < 0)
            return false;
        PutLE32(mainHeader_.data() + 4, uint32_t(fileSize - 8));
        // The average data rate, with chunk headers and pad bytes but without JUNK: chunks of
        // 30008 bytes at 40 ms give 750200 bytes a second. The test above keeps both divisors from
        // being zero.
        const double perSecond = double(totalChunkBytes_) / frameCount_ * 1000.0 / frameTime_;
        PutLE32(mainHeader_.data() + 36, uint32_t(std::nearbyint(perSecond)));
        PutLE32(mainHeader_.data() + 48, frameCount_);
        PutLE32(streamHeader_.data() + 52, frameCount_);
        if (!Seek(0) || !Write(mainHeader_.data(), mainHeader_.size())
            || !Write(streamHeader_.data(), streamHeader_.size()))
            return false;
    }
    if (!Seek(moviPosition_ - 8) || !WriteChunkHeader("LIST", uint32_t(moviEnd - moviPosition_)))
        return false;
    // release hands the file over, so that file_ does not close it a second time. fclose flushes
    // the buffer, so a last write that fails shows up here and makes Close delete the clip.
    return std::fclose(file_.release()) == 0;
}

bool TAVICreator::Close(bool abort)
{
    if (!isOpen_) {
        FreeIndex();
        return false;
    }
    if (abort || !FinishClip()) {
        Abort();
        return false;
    }
    isOpen_ = false;
    // Cleared only once FinishClip has succeeded; from here on Abort leaves the finished file
    // alone.
    created_ = false;
    FreeIndex();
    return true;
}
