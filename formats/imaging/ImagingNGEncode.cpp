/*
 * Turns one image record into a frame for a PNG, APNG, MNG or JNG file. EncodeFrame derives the
 * header from the pixel format, has the pixels encoded and appends the frame to handler.Frames, so
 * frames stay in call order. PNG rows are filtered, put into PNG byte order and deflated; JNG
 * colour goes through the JPEG writer, with alpha split off. The PNG header must be filled in
 * first, because its colour type and bit depth steer the encoding.
 */
#include "formats/imaging/ImagingNGFile.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingNetworkGraphics.h"
#include "formats/imaging/ImagingUtility.h"
#include "platform/core/Streams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Subtracts a prediction from each byte modulo 256; a decoder adds the same prediction back. With
// type 1, a byte of 10 whose left neighbour is 250 is stored as 16, and 250 + 16 wraps to 10.
// stride is the bytes per pixel, so a byte is compared with the same channel of the previous
// pixel.
void FilterRow(uint8_t type, const uint8_t* row, const uint8_t* prior, int64_t length, int32_t stride, uint8_t* out)
{
    for (int64_t i = 0; i < length; ++i) {
        const int32_t a = i >= stride ? row[i - stride] : 0, b = prior[i], c = i >= stride ? prior[i - stride] : 0;
        int32_t predictor = 0;
        switch (type) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = PaethPredictor(a, b, c); break;
        default: break;
        }
        out[i] = uint8_t(row[i] - predictor);
    }
}

// Reads each filtered byte as a signed difference, so 255 counts as 1 and 128 as 128. Smaller sums
// usually deflate better.
int64_t Score(const uint8_t* filtered, int64_t length)
{
    int64_t sum = 0;
    for (int64_t i = 0; i < length; ++i)
        sum += std::abs(int32_t(int8_t(filtered[i])));
    return sum;
}

// Filters, reorders and compresses the pixels of one image as PNG image data.
QByteArray EncodePngData(const TPngHeader& header, const TImageData& image, const TNGSaveSettings& settings)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    const int32_t stride = info.BytesPerPixel;
    const int64_t rowLength = int64_t(stride) * image.Width;
    const bool color = header.ColorType == 2 || header.ColorType == 6;
    const bool swapRedBlue = color && !info.IsRBSwapped;
    const bool wide = header.BitDepth == 16;
    int32_t filter;
    // Palette indices that are close in value need not be close in colour, so setting 6 ends at
    // filter 0 for them.
    const bool adaptive = settings.PreFilter == 6 && header.BitDepth >= 8 && header.ColorType != 3;
    if (settings.PreFilter >= 0 && settings.PreFilter <= 4)
        filter = settings.PreFilter;
    else if (settings.PreFilter == 5)
        filter = color ? 4 : 0;
    else
        filter = 0;
    // One filter type byte precedes each row: 10 pixels of 3 bytes take 31 bytes.
    QByteArray raw(qsizetype((rowLength + 1) * image.Height), Qt::Uninitialized);
    const std::vector<uint8_t> zero(size_t(rowLength), 0);
    std::vector<uint8_t> trial(static_cast<size_t>(rowLength));
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.Bits.get() + y * rowLength;
        const uint8_t* prior = y > 0 ? row - rowLength : zero.data();
        auto* out = reinterpret_cast<uint8_t*>(raw.data()) + y * (rowLength + 1);
        uint8_t type = uint8_t(filter);
        if (adaptive) {
            int64_t best = -1;
            // Tries all five filters; the strict comparison keeps the lowest type on a tie.
            for (uint8_t t = 0; t <= 4; ++t) {
                FilterRow(t, row, prior, rowLength, stride, trial.data());
                const int64_t score = Score(trial.data(), rowLength);
                if (best < 0 || score < best)
                    best = score, type = t;
            }
        }
        out[0] = type;
        uint8_t* filtered = out + 1;
        FilterRow(type, row, prior, rowLength, stride, filtered);
        // Swapping after filtering gives the same bytes as swapping before it, since each byte was
        // predicted only from its own channel position. It also leaves the source row intact for
        // use as the next row's prior.
        if (swapRedBlue)
            for (int64_t x = 0; x < image.Width; ++x) {
                uint8_t* p = filtered + x * stride;
                if (wide)
                    std::swap(p[0], p[4]), std::swap(p[1], p[5]);
                else
                    std::swap(p[0], p[2]);
            }
        // PNG stores 16-bit samples high byte first, so each sample's two bytes change places.
        if (wide)
            for (int64_t i = 0; i + 1 < rowLength; i += 2)
                std::swap(filtered[i], filtered[i + 1]);
    }
    return CompressBytes(raw, settings.CompressLevel);
}

// Encodes into a memory stream and turns a false result into an exception, so no frame is added
// without its JPEG data.
QByteArray WriteJpeg(const TImageData& image, const TNGSaveSettings& settings, bool progressive)
{
    TCustomIOJpegFileFormat jpeg;
    jpeg.FQuality = settings.Quality;
    jpeg.FProgressive = progressive ? 1 : 0;
    TMemoryStream stream;
    if (!jpeg.WriteToStream(stream, image))
        throw EImagingError(QStringLiteral("The JPEG data of a JNG image could not be written."));
    return stream.Bytes();
}

void EncodeJngData(TFrameInfo& frame, const TImageData& image, const TNGSaveSettings& settings)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    if (!info.HasAlphaChannel) {
        frame.JpegData = WriteJpeg(image, settings, settings.Progressive);
        return;
    }
    TImageData colorCopy, alpha;
    ImageClone(image, colorCopy);
    ImageConvert(colorCopy, info.HasGrayChannel ? ifGray8 : ifR8G8B8);
    ImageAllocate(image.Width, image.Height, ifGray8, alpha);
    const int64_t pixels = int64_t(image.Width) * image.Height;
    // Alpha is the last byte of a pixel: at 4 bytes per pixel, pixel 2 has it at 2 * 4 + 3 = 11.
    for (int64_t i = 0; i < pixels; ++i)
        alpha.Bits[i] = image.Bits[i * info.BytesPerPixel + info.BytesPerPixel - 1];
    frame.JpegData = WriteJpeg(colorCopy, settings, settings.Progressive);
    if (settings.LossyAlpha) {
        frame.JpegAlpha = WriteJpeg(alpha, settings, false);
        return;
    }
    // ColorType stays 0, so the alpha plane is encoded as 8-bit gray without channel swaps.
    TPngHeader header;
    header.Width = uint32_t(image.Width), header.Height = uint32_t(image.Height);
    header.BitDepth = 8;
    header.Filter = frame.JngHeader.AlphaFilter;
    header.Interlace = frame.JngHeader.AlphaInterlace;
    frame.ImageData.append(EncodePngData(header, alpha, settings));
}

}  // namespace

void EncodeFrame(TNGFileHandler& handler, const TImageData& image, bool jpegFrame, const TNGSaveSettings& settings)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    TFrameInfo frame;
    frame.FrameWidth = uint32_t(image.Width), frame.FrameHeight = uint32_t(image.Height);
    frame.IsJpegFrame = jpegFrame;
    if (jpegFrame) {
        TJngHeader& h = frame.JngHeader;
        h.Width = frame.FrameWidth, h.Height = frame.FrameHeight;
        // A format other than the three named gets 14, colour with alpha, so the lossy set in
        // SupportedFormats and this mapping must change together.
        h.ColorType = image.Format == ifGray8 ? 8 : image.Format == ifA8Gray8 ? 12 : image.Format == ifR8G8B8 ? 10 : 14;
        h.SampleDepth = 8;
        h.Compression = 8;
        h.Interlace = settings.Progressive ? 8 : 0;
        h.AlphaSampleDepth = info.HasAlphaChannel ? 8 : 0;
        h.AlphaCompression = settings.LossyAlpha ? 8 : 0;
        EncodeJngData(frame, image, settings);
        handler.Frames.push_back(std::move(frame));
        return;
    }
    TPngHeader& h = frame.PngHeader;
    h.Width = frame.FrameWidth, h.Height = frame.FrameHeight;
    // Dividing by the channel count gives the sample depth: 8 bytes per pixel with colour and
    // alpha is 64 / 4 = 16 bits.
    const int32_t bits = 8 * info.BytesPerPixel;
    if (info.HasGrayChannel && !info.HasAlphaChannel)
        h.ColorType = 0, h.BitDepth = uint8_t(bits);
    else if (info.HasGrayChannel)
        h.ColorType = 4, h.BitDepth = uint8_t(bits / 2);
    else if (info.IsIndexed)
        h.ColorType = 3, h.BitDepth = 8;
    else if (info.HasAlphaChannel)
        h.ColorType = 6, h.BitDepth = uint8_t(bits / 4);
    else
        h.ColorType = 2, h.BitDepth = uint8_t(bits / 3);
    if (handler.FileKind == ngAPNG) {
        TFrameControl& c = frame.FrameControl;
        c.Width = frame.FrameWidth, c.Height = frame.FrameHeight;
        c.DelayNumerator = 1, c.DelayDenominator = 3;
    }
    frame.ImageData = EncodePngData(h, image, settings);
    if (info.IsIndexed) {
        // Alpha is gathered for each entry but kept only if some entry is below 255; an opaque
        // palette needs no tRNS data.
        bool translucent = false;
        for (int32_t i = 0; i < info.PaletteEntries; ++i) {
            const Color32 c = image.Palette[i];
            frame.Palette.append(char(c.R)).append(char(c.G)).append(char(c.B));
            frame.Transparency.append(char(c.A));
            translucent = translucent || c.A != 255;
        }
        frame.HasPalette = true;
        frame.HasTransparency = translucent;
        if (!translucent)
            frame.Transparency.clear();
    }
    handler.Frames.push_back(std::move(frame));
}
