/*
 * Offers image readers and writers one set of open, seek, read and write calls over named files,
 * TStream objects and memory blocks. Each kind has its own function table, and a handle means
 * something only to the table that opened it, so CurrentIO must not be switched while a handle is
 * in use. Files pass through TBufferedStream, which holds one block and writes it back before
 * moving to another. Streams and memory records serve as their own handles and stay the caller's
 * property.
 */
#include "formats/imaging/ImagingIO.h"

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Brings 64-bit positions into the 32-bit interface: negative values become 0 and anything larger
// becomes 2147483647.
int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max())); }
}  // namespace

// --- TBufferedStream ---

TBufferedStream::TBufferedStream(TStream& stream)
    : buffer_(size_t(BufferSize)), size_(Clamp32(stream.Size())), stream_(stream)
{}

// The stream is held by reference and must still exist here. Errors are swallowed, so callers that
// need to know of them call Flush first.
TBufferedStream::~TBufferedStream()
{
    try {
        Flush();
    } catch (...) {
        // Destruction after a failure: the failure is what gets reported.
    }
}

void TBufferedStream::Flush()
{
    if (dirty_)
        WriteBuffer();
    // Block access leaves the stream at block boundaries, so it is moved to the position the user
    // of this class sees.
    stream_.Seek(Position(), soBeginning);
}

// Loads the block at bufferStart_. Reading nothing is an error, so callers first check that data
// is expected there.
void TBufferedStream::ReadBuffer()
{
    if (stream_.Seek(bufferStart_, soBeginning) != bufferStart_)
        throw Exception(QStringLiteral("TBufferedStream.ReadBuffer: seek failed"));
    const int64_t n = stream_.Read(buffer_.data(), BufferSize);
    if (n <= 0)
        throw Exception(QStringLiteral("TBufferedStream.ReadBuffer: read failed"));
    bytesInBuffer_ = int32_t(n);
    // Clears the rest after a short read, so that bytes of an earlier block do not remain behind
    // the valid ones.
    std::fill(buffer_.begin() + n, buffer_.end(), uint8_t(0));
}

void TBufferedStream::WriteBuffer()
{
    if (stream_.Seek(bufferStart_, soBeginning) != bufferStart_)
        throw Exception(QStringLiteral("TBufferedStream.WriteBuffer: seek failed"));
    // Writes only the valid bytes, so a partial last block does not pad the file. The block stays
    // marked as dirty if this fails.
    if (stream_.Write(buffer_.data(), bytesInBuffer_) != bytesInBuffer_)
        throw Exception(QStringLiteral("TBufferedStream.WriteBuffer: write failed"));
    dirty_ = false;
}

// Moves on without reading: bytesInBuffer_ of 0 marks the block as not loaded, and the next access
// decides whether to load it.
void TBufferedStream::NextBlock()
{
    if (dirty_)
        WriteBuffer();
    bufferStart_ += BufferSize;
    bufferPos_ = 0;
    bytesInBuffer_ = 0;
}

int32_t TBufferedStream::Read(void* buffer, int32_t count)
{
    // Limited to the known size, so a read at or past the end returns 0 instead of failing in
    // ReadBuffer.
    count = std::min(count, size_ - Position());
    if (count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t left = count;
    while (left > 0) {
        if (bufferPos_ == BufferSize)
            NextBlock();
        if (bytesInBuffer_ == 0)
            ReadBuffer();
        const int32_t available = bytesInBuffer_ - bufferPos_;
        if (available <= 0)
            break;  // the underlying stream holds less than it reported
        const int32_t n = std::min(available, left);
        std::memcpy(out, buffer_.data() + bufferPos_, size_t(n));
        out += n;
        bufferPos_ += n;
        left -= n;
    }
    // Keeps the position inside a block; the following block is not read until it is needed.
    if (bufferPos_ == BufferSize)
        NextBlock();
    return count - left;
}

int32_t TBufferedStream::Write(const void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    // Existing data must be loaded before part of the block is overwritten, or its other bytes
    // would be lost on write-back. Past the end there is nothing to load.
    if (bytesInBuffer_ == 0 && bufferStart_ < size_)
        ReadBuffer();
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t left = count;
    while (left > 0) {
        const int32_t n = std::min(BufferSize - bufferPos_, left);
        std::memcpy(buffer_.data() + bufferPos_, in, size_t(n));
        in += n;
        left -= n;
        bufferPos_ += n;
        // Overwriting in the middle must not shorten the block, so the count only grows.
        bytesInBuffer_ = std::max(bytesInBuffer_, bufferPos_);
        dirty_ = true;
        // A full block is written at once. The size is updated before the test, so the next block
        // is loaded only where the stream already holds data.
        if (bufferPos_ == BufferSize) {
            NextBlock();
            size_ = std::max(size_, bufferStart_);
            if (bufferStart_ < size_)
                ReadBuffer();
        }
    }
    size_ = std::max(size_, bufferStart_ + bytesInBuffer_);
    return count;
}

// Moves the position without reading. It may end up past the end, where Read returns 0.
int32_t TBufferedStream::Seek(int32_t offset, int32_t origin)
{
    int64_t position;
    switch (origin) {
    case 0: position = offset; break;
    case 1: position = int64_t(Position()) + offset; break;
    case 2: position = int64_t(size_) + offset; break;
    default: throw Exception(QStringLiteral("TBufferedStream.Seek: invalid origin"));
    }
    // A position before the start would make every later block access fail.
    const int32_t newPosition = Clamp32(position);
    // Rounded down to a block start; the remainder becomes the offset in the buffer.
    const int32_t newStart = newPosition / BufferSize * BufferSize;
    if (newStart != bufferStart_) {
        // Has to happen while bufferStart_ still names the old block, since WriteBuffer seeks
        // there.
        if (dirty_)
            WriteBuffer();
        bytesInBuffer_ = 0;
        bufferStart_ = newStart;
    }
    bufferPos_ = newPosition - newStart;
    return newPosition;
}

// --- file back end ---

namespace {
// The order of the members matters: buffered is destroyed first, and its destructor still writes
// to file.
struct BufferedFile {
    std::unique_ptr<TFileStream> file;
    std::unique_ptr<TBufferedStream> buffered;
};

BufferedFile* AsFile(IOHandle handle) { return static_cast<BufferedFile*>(handle); }

// The unique_ptr frees everything if opening throws. After release the handle owns the record
// until FileClose takes it back.
IOHandle OpenFile(const QString& name, uint16_t mode)
{
    auto handle = std::make_unique<BufferedFile>();
    handle->file = std::make_unique<TFileStream>(name, mode);
    handle->buffered = std::make_unique<TBufferedStream>(*handle->file);
    return handle.release();
}

IOHandle FileOpenRead(void* source)
{
    return OpenFile(*static_cast<const QString*>(source), fmOpenRead | fmShareDenyWrite);
}
IOHandle FileOpenWrite(void* target) { return OpenFile(*static_cast<const QString*>(target), fmCreate); }
void FileClose(IOHandle handle)
{
    std::unique_ptr<BufferedFile> file(AsFile(handle));
    // Flushed explicitly so that a write error reaches the caller; the record is deleted either
    // way.
    file->buffered->Flush();
}
bool FileEof(IOHandle handle) { return AsFile(handle)->buffered->Position() >= AsFile(handle)->buffered->Size(); }
int32_t FileSeek(IOHandle handle, int32_t offset, int32_t origin)
{
    return AsFile(handle)->buffered->Seek(offset, origin);
}
int32_t FileTell(IOHandle handle) { return AsFile(handle)->buffered->Position(); }
int32_t FileRead(IOHandle handle, void* buffer, int32_t count) { return AsFile(handle)->buffered->Read(buffer, count); }
int32_t FileWrite(IOHandle handle, const void* buffer, int32_t count)
{
    return AsFile(handle)->buffered->Write(buffer, count);
}

// --- stream back end ---

TStream* AsStream(IOHandle handle) { return static_cast<TStream*>(handle); }

// The stream is its own handle, used from its current position, and closing leaves it open for its
// owner.
IOHandle StreamOpen(void* stream) { return stream; }
void StreamClose(IOHandle) {}
bool StreamEof(IOHandle handle) { return AsStream(handle)->Position() >= AsStream(handle)->Size(); }
int32_t StreamSeek(IOHandle handle, int32_t offset, int32_t origin)
{
    // Any origin other than 1 or 2 counts from the beginning.
    const TSeekOrigin o = origin == 1 ? soCurrent : origin == 2 ? soEnd : soBeginning;
    return Clamp32(AsStream(handle)->Seek(offset, o));
}
int32_t StreamTell(IOHandle handle) { return Clamp32(AsStream(handle)->Position()); }
int32_t StreamRead(IOHandle handle, void* buffer, int32_t count)
{
    return count <= 0 ? 0 : int32_t(AsStream(handle)->Read(buffer, count));
}
int32_t StreamWrite(IOHandle handle, const void* buffer, int32_t count)
{
    return count <= 0 ? 0 : int32_t(AsStream(handle)->Write(buffer, count));
}

// --- memory back end ---

TMemoryIORec* AsMemory(IOHandle handle) { return static_cast<TMemoryIORec*>(handle); }

// Access starts at the Position already in the record, and the record shows the new position after
// each call.
IOHandle MemoryOpen(void* record) { return record; }
void MemoryClose(IOHandle) {}
bool MemoryEof(IOHandle handle) { return AsMemory(handle)->Position >= AsMemory(handle)->Size; }
int32_t MemorySeek(IOHandle handle, int32_t offset, int32_t origin)
{
    TMemoryIORec* m = AsMemory(handle);
    // 64 bits, so that adding an offset cannot overflow. An unknown origin leaves the position
    // where it is.
    int64_t position = m->Position;
    switch (origin) {
    case 0: position = offset; break;
    case 1: position += offset; break;
    case 2: position = int64_t(m->Size) + offset; break;
    default: break;
    }
    // Kept inside the block, so that later reads and writes stay in it.
    m->Position = int32_t(std::clamp<int64_t>(position, 0, m->Size));
    return m->Position;
}
int32_t MemoryTell(IOHandle handle) { return AsMemory(handle)->Position; }
// The number of bytes that can really be moved: with size 100, position 90 and count 20 it is 10,
// and a negative count gives 0.
int32_t MemoryMove(TMemoryIORec* m, int32_t count) { return std::max(0, std::min(count, m->Size - m->Position)); }
int32_t MemoryRead(IOHandle handle, void* buffer, int32_t count)
{
    TMemoryIORec* m = AsMemory(handle);
    const int32_t n = MemoryMove(m, count);
    if (n > 0)
        std::memcpy(buffer, m->Data + m->Position, size_t(n));
    m->Position += n;
    return n;
}
// The block never grows; what does not fit is left out, and the caller sees it from the smaller
// count.
int32_t MemoryWrite(IOHandle handle, const void* buffer, int32_t count)
{
    TMemoryIORec* m = AsMemory(handle);
    const int32_t n = MemoryMove(m, count);
    if (n > 0)
        std::memcpy(m->Data + m->Position, buffer, size_t(n));
    m->Position += n;
    return n;
}

// The changeable table that IOSelectFile installs, as opposed to the constant FileIOTable.
IOFunctionTable workingFileIO
    = {FileOpenRead, FileOpenWrite, FileClose, FileEof, FileSeek, FileTell, FileRead, FileWrite};
}  // namespace

const IOFunctionTable FileIOTable
    = {FileOpenRead, FileOpenWrite, FileClose, FileEof, FileSeek, FileTell, FileRead, FileWrite};
// Reading and writing open the same way here, hence the same function twice; memory does likewise.
const IOFunctionTable StreamIOTable
    = {StreamOpen, StreamOpen, StreamClose, StreamEof, StreamSeek, StreamTell, StreamRead, StreamWrite};
const IOFunctionTable MemoryIOTable
    = {MemoryOpen, MemoryOpen, MemoryClose, MemoryEof, MemorySeek, MemoryTell, MemoryRead, MemoryWrite};
IOFunctionTable CurrentIO = StreamIOTable;

void IOResetFile() { workingFileIO = FileIOTable; }
// Copies the table, so later changes to workingFileIO take effect only at the next selection.
void IOSelectFile() { CurrentIO = workingFileIO; }
void IOSelectStream() { CurrentIO = StreamIOTable; }

// Finds the size by seeking to the end, then returns to the old position. It uses the table passed
// in and not CurrentIO, so the handle must belong to that table.
int32_t IOInputSize(const IOFunctionTable& io, IOHandle handle)
{
    const int32_t here = io.Tell(handle);
    io.Seek(handle, 0, 2);
    const int32_t size = io.Tell(handle);
    io.Seek(handle, here, 0);
    return size;
}
