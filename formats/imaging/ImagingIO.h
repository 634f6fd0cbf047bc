#pragma once
// The I/O layer of the Imaging library: format readers and writers receive an
// opaque handle and call the functions of CurrentIO. Three back ends: files
// (through a 16 KiB block buffer), platform streams and memory blocks.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TStream;

using IOHandle = void*;

struct IOFunctionTable {
    // Source or target: a const QString* file name (file table), a TStream*
    // (stream table) or a TMemoryIORec* (memory table).
    IOHandle (*OpenRead)(void* source);
    IOHandle (*OpenWrite)(void* target);
    void (*Close)(IOHandle handle);
    bool (*Eof)(IOHandle handle);
    // Origin 0 from the start, 1 from the current position, 2 from the end.
    int32_t (*Seek)(IOHandle handle, int32_t offset, int32_t origin);
    int32_t (*Tell)(IOHandle handle);
    int32_t (*Read)(IOHandle handle, void* buffer, int32_t count);
    int32_t (*Write)(IOHandle handle, const void* buffer, int32_t count);
};

// A memory block read or written through the memory table; it never grows.
struct TMemoryIORec {
    uint8_t* Data = nullptr;
    int32_t Position = 0;
    int32_t Size = 0;
};

extern const IOFunctionTable FileIOTable;
extern const IOFunctionTable StreamIOTable;
extern const IOFunctionTable MemoryIOTable;
// The table the readers and writers call (one load or save at a time).
extern IOFunctionTable CurrentIO;

void IOResetFile();
void IOSelectFile();
void IOSelectStream();

// The size of the input behind a handle; the position is kept.
int32_t IOInputSize(const IOFunctionTable& io, IOHandle handle);

// A stream read and written through one 16384-byte buffer aligned to 16384-byte
// blocks of the underlying stream.
class TBufferedStream {
public:
    static constexpr int32_t BufferSize = 16384;

    explicit TBufferedStream(TStream& stream);
    // Flushes; a failure there is swallowed (call Flush to see it).
    ~TBufferedStream();

    // Writes back a dirty buffer and leaves the underlying stream at the logical position.
    void Flush();

    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* buffer, int32_t count);
    int32_t Seek(int32_t offset, int32_t origin);
    int32_t Position() const { return bufferStart_ + bufferPos_; }
    int32_t Size() const { return size_; }

private:
    void ReadBuffer();
    void WriteBuffer();
    void NextBlock();

    std::vector<uint8_t> buffer_;
    int32_t bufferStart_ = 0;
    int32_t bufferPos_ = 0;
    int32_t bytesInBuffer_ = 0;
    int32_t size_ = 0;
    bool dirty_ = false;
    TStream& stream_;
};
