/*
 * Wraps the CurrentIO callbacks so that format code gets complete reads, restored positions after
 * peeking, and exceptions for failed writes or implausibly small pixel data.
 */
#include "formats/imaging/ImagingStreamUtils.h"

#include "formats/imaging/ImagingTypes.h"
#include "platform/core/Limits.h"

int32_t IORead(IOHandle handle, void* buffer, int32_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        // A callback may deliver less than asked, so reading goes on until it returns zero or a
        // negative number.
        const int32_t n = CurrentIO.Read(handle, out + done, count - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

bool PeekBytes(IOHandle handle, void* buffer, int32_t count)
{
    const int32_t got = IORead(handle, buffer, count);
    // Goes back by the bytes really read, not by count, so a short input also ends where it began.
    CurrentIO.Seek(handle, -got, 1);
    return got == count;
}

void IOWrite(IOHandle handle, const void* buffer, int32_t count)
{
    // A count of zero or less writes nothing and is no error.
    if (count > 0 && CurrentIO.Write(handle, buffer, count) != count)
        throw EImagingError(QStringLiteral("Could not write %1 bytes.").arg(count));
}

int32_t IOBytesLeft(IOHandle handle)
{
    const int32_t here = CurrentIO.Tell(handle);
    // A position past the end gives 0 rather than a negative size.
    return std::max(0, IOInputSize(CurrentIO, handle) - here);
}

void CheckDataCanFill(const QString& kind, int64_t width, int64_t height, int64_t neededBytes, int64_t heldBytes,
                      int64_t expansion)
{
    if (!limits::DataCanFill(neededBytes, heldBytes, expansion))
        throw EImagingError(QStringLiteral("The %1 file holds %2 bytes of pixel data, too few for %3 x %4 pixels.")
                                .arg(kind)
                                .arg(std::max<int64_t>(heldBytes, 0))
                                .arg(width)
                                .arg(height));
}
