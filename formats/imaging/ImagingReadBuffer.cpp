/*
 * Serves single bytes and blocks from one buffer, where position_ equal to count_ means nothing is
 * left over. Read uses up the buffered bytes first, so a large read that goes around the buffer
 * still continues at the right place.
 */
#include "formats/imaging/ImagingReadBuffer.h"

#include "formats/imaging/ImagingStreamUtils.h"

#include <algorithm>
#include <cstring>

TReadBuffer::TReadBuffer(IOHandle handle) : handle_(handle), buffer_(size_t(BufferSize)) {}

bool TReadBuffer::Fill()
{
    position_ = 0;
    count_ = IORead(handle_, buffer_.data(), BufferSize);
    return count_ > 0;
}

int64_t TReadBuffer::Read(uint8_t* out, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        if (position_ == count_) {
            // Large reads go straight to the target.
            if (count - done >= BufferSize) {
                // The cap of 1 << 30 keeps a 64-bit remainder within int32_t; the loop fetches the
                // rest.
                const int32_t n = IORead(handle_, out + done, int32_t(std::min<int64_t>(count - done, 1 << 30)));
                if (n <= 0)
                    break;
                done += n;
                continue;
            }
            if (!Fill())
                break;
        }
        const int64_t n = std::min<int64_t>(count - done, count_ - position_);
        std::memcpy(out + done, buffer_.data() + position_, size_t(n));
        position_ += int32_t(n);
        done += n;
    }
    return done;
}

void TReadBuffer::GiveBack()
{
    // With 16384 bytes fetched and 100 used, the handle moves back by 16284.
    if (count_ > position_)
        CurrentIO.Seek(handle_, -(count_ - position_), 1);
    position_ = count_ = 0;
}
