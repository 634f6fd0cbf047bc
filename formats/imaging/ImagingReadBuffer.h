#pragma once
// Reading through a 16384-byte buffer over an I/O handle, byte by byte or in
// blocks. GiveBack moves the handle back by the bytes read ahead but not used,
// so that what follows (pixels, a palette) is read from the right place.

#include "formats/imaging/ImagingIO.h"

#include <cstdint>
#include <vector>

class TReadBuffer {
public:
    static constexpr int32_t BufferSize = 16384;

    explicit TReadBuffer(IOHandle handle);

    // The next byte, or -1 at the end of the input.
    int Next()
    {
        if (position_ == count_ && !Fill())
            return -1;
        return buffer_[size_t(position_++)];
    }
    // Steps back over the byte the last Next returned.
    void Unget() { --position_; }
    // Up to count bytes; returns the number copied.
    int64_t Read(uint8_t* out, int64_t count);
    // The bytes already in the buffer (for scans that need not read further).
    const uint8_t* Buffered() const { return buffer_.data() + position_; }
    int32_t BufferedCount() const { return count_ - position_; }
    bool FillIfEmpty() { return position_ < count_ || Fill(); }
    void GiveBack();

private:
    bool Fill();

    IOHandle handle_;
    std::vector<uint8_t> buffer_;
    int32_t position_ = 0;
    int32_t count_ = 0;
};
