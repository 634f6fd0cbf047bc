/*
 * Turns GIF data into indexed frames, hands those over as they are or composes them into 32-bit
 * screen images, and writes indexed images back as GIF89a. ReadImages parses the header and walks
 * the blocks in file order, because a graphic control waits in the shared ScreenState until the
 * next ReadFrame consumes it. Frames may enlarge the screen while they are read, so composition
 * starts only after the last block. Each canvas then builds on the one before it where the
 * disposal codes permit. The pixel coding is left to DecodeGifLzw and EncodeGifLzw.
 */
#include "formats/imaging/ImagingGif.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Limits.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kExtension = 0x21, kDescriptor = 0x2C, kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9;

using GifBytes = ByteReader<EImagingError>;

// One decoded frame and its place on the screen. The width and height are the corrected ones from
// ReadFrame, and the pixel rows are packed at exactly that width.
struct GifFrame {
    TImageData image;  // Index8 of the frame's size
    int32_t left = 0, top = 0, width = 0, height = 0;
    // Three bits, 0 to 7: ComposeFrame keeps the pixels of 0 and 1, clears the rectangle of 2 and
    // leaves the others out of later frames.
    int32_t disposal = 0;
    bool transparent = false;
    uint8_t transparentIndex = 0;
};

using GifFrames = std::vector<GifFrame>;

// Keeps no position of its own: it lives in the handle, so direct IORead calls on the same handle
// can be mixed with these methods.
class GifReader {
public:
    explicit GifReader(IOHandle handle) : handle_(handle) {}

    // The next byte; false at the end of the input.
    bool Byte(uint8_t& value) { return IORead(handle_, &value, 1) == 1; }

    // Steps over data sub-blocks up to the 0 byte or the end of the input.
    void SkipSubBlocks()
    {
        uint8_t size = 0;
        // The step is cut to the bytes left, so a truncated block ends at the end of the input,
        // where the next Byte call stops the loop.
        while (Byte(size) && size != 0)
            CurrentIO.Seek(handle_, std::min<int32_t>(size, IOBytesLeft(handle_)), 1);
    }

    // The data of the sub-blocks joined, up to the 0 byte or the end of the input.
    QByteArray SubBlocks()
    {
        QByteArray data;
        uint8_t size = 0;
        // A sub-block's length is one byte, so 255 bytes hold the largest one.
        char block[255];
        while (Byte(size) && size != 0) {
            const int32_t got = IORead(handle_, block, size);
            data.append(block, got);
            if (got < size)
                break;
        }
        return data;
    }

    // Reads a colour table of entries colours into the palette (alpha 255);
    // entries the input lacks stay zero.
    void ColorTable(int32_t entries, Color32* palette)
    {
        std::vector<uint8_t> rgb(size_t(entries) * 3, 0);
        // The division drops an incomplete last entry: 10 bytes read give 3 colours. The palette
        // needs room for the given number of entries, which the callers derive as 2 to 256.
        const int32_t got = IORead(handle_, rgb.data(), int32_t(rgb.size())) / 3;
        for (int32_t i = 0; i < got; ++i)
            palette[i].R = rgb[size_t(i) * 3], palette[i].G = rgb[size_t(i) * 3 + 1],
            palette[i].B = rgb[size_t(i) * 3 + 2], palette[i].A = 255;
    }

    IOHandle Handle() const { return handle_; }

private:
    IOHandle handle_;
};

// What blocks pass on to later ones. The size starts as the header's and grows with the frames;
// globalTable is empty without a global table and otherwise has 256 entries.
struct ScreenState {
    int32_t width = 0, height = 0;
    uint8_t packed = 0, background = 0;
    std::vector<Color32> globalTable;
    bool hasGraphicControl = false;
    // The block as stored: size byte, flags, two delay bytes, transparent index, terminator.
    uint8_t graphicControl[6] = {};
};

void ReadExtension(GifReader& reader, ScreenState& screen, uint8_t label)
{
    if (label == kGraphicControl) {
        uint8_t block[6] = {};
        // The six bytes include the size byte and the terminator, so the input then stands at the
        // next block. A short read leaves the earlier control untouched.
        if (IORead(reader.Handle(), block, 6) == 6) {
            std::memcpy(screen.graphicControl, block, 6);
            screen.hasGraphicControl = true;
        }
        return;
    }
    // Comments, plain text and application data (the loop count included)
    // are not kept.
    reader.SkipSubBlocks();
}

// Reads one frame after its 0x2C byte. Frames that cannot be placed or
// decoded are dropped; decode off reads past the image data only.
void ReadFrame(GifReader& reader, ScreenState& screen, GifFrames& frames, bool decode)
{
    uint8_t raw[9] = {};
    if (IORead(reader.Handle(), raw, 9) < 9)
        return;
    const GifBytes d(raw, 9, QStringLiteral("GIF image descriptor"));
    GifFrame frame;
    frame.left = d.LE16At(0), frame.top = d.LE16At(2);
    frame.width = d.LE16At(4), frame.height = d.LE16At(6);
    const uint8_t packed = d.U8At(8);
    // A zero or oversized extent becomes the screen's: on a 100 x 50 screen a 300 x 20 frame is
    // read as 100 x 20.
    if (frame.width == 0 || frame.width > screen.width)
        frame.width = screen.width;
    if (frame.height == 0 || frame.height > screen.height)
        frame.height = screen.height;
    std::vector<Color32> palette(256, Color32{});
    // A local table comes before the global one, and a generated palette serves when there is
    // neither. The local table has to be read even for a frame that is dropped later, since its
    // bytes precede the image data. Flags of 0x87 give 1 << 8 = 256 entries.
    if (packed & 0x80)
        reader.ColorTable(1 << ((packed & 7) + 1), palette.data());
    else if (!screen.globalTable.empty())
        palette = screen.globalTable;
    else
        PaletteFillBitFields(palette.data(), 1 << ((screen.packed & 7) + 1), 3, 3, 2, 255);
    // A frame may begin slightly outside the screen, which then grows around it: at left 101 with
    // width 20, a 100 pixel wide screen becomes 121 wide.
    const bool placed
        = frame.left <= screen.width + 1 && frame.top <= screen.height + 1 && frame.width > 0 && frame.height > 0;
    if (placed) {
        screen.width = std::max(screen.width, frame.left + frame.width);
        screen.height = std::max(screen.height, frame.top + frame.height);
    }
    if (screen.hasGraphicControl) {
        frame.transparent = screen.graphicControl[1] & 1;
        // Flags of 9 (binary 1001) mean transparent with disposal 2.
        frame.disposal = (screen.graphicControl[1] >> 2) & 7;
        frame.transparentIndex = screen.graphicControl[4];
        // The palette is this frame's own copy, so the global table keeps its alpha for later
        // frames. DrawFrame recognises transparent pixels by this zero.
        if (frame.transparent)
            palette[frame.transparentIndex].A = 0;
    }
    // A control applies to one frame only, so it is cleared even when that frame is dropped below.
    screen.hasGraphicControl = false;
    uint8_t codeSize = 0;
    if (!reader.Byte(codeSize))
        return;
    // The sub-blocks are stepped over even for an unwanted frame; otherwise the caller would take
    // image data for block codes.
    if (!placed || !decode) {
        reader.SkipSubBlocks();
        return;
    }
    const QByteArray data = reader.SubBlocks();
    // The pixel count is weighed against the data size before the image is allocated.
    if (!limits::DataCanFill(int64_t(frame.width) * frame.height, data.size(), limits::LzwExpansion))
        return;
    // The frame's data is already consumed, so a failure here costs this frame alone and reading
    // goes on at the next block.
    try {
        ImageAllocate(frame.width, frame.height, ifIndex8, frame.image);
        std::memcpy(frame.image.Palette.get(), palette.data(), 256 * sizeof(Color32));
        DecodeGifLzw(reinterpret_cast<const uint8_t*>(data.constData()), data.size(), codeSize, (packed & 0x40) != 0,
                     frame.width, frame.height, frame.image.Bits.get());
    } catch (const Exception&) {
        return;
    }
    frames.push_back(std::move(frame));
}

// Draws onto a 32-bit canvas. Only the right and bottom edges need clipping, because left and top
// come from unsigned 16-bit fields. Pixels with alpha 0 let the canvas show through.
void DrawFrame(const GifFrame& frame, TImageData& canvas)
{
    for (int32_t y = 0; y < frame.height && frame.top + y < canvas.Height; ++y)
        for (int32_t x = 0; x < frame.width && frame.left + x < canvas.Width; ++x) {
            const Color32 c = frame.image.Palette[frame.image.Bits[int64_t(y) * frame.width + x]];
            if (c.A != 0)
                reinterpret_cast<Color32*>(canvas.Bits.get())[int64_t(frame.top + y) * canvas.Width + frame.left + x]
                    = c;
        }
}

void FillFrameRect(const GifFrame& frame, TImageData& canvas, Color32 color)
{
    ImageFillRect(canvas, frame.left, frame.top, frame.width, frame.height, &color);
}

// Tells whether clearing this frame's rectangle wipes the whole canvas, which makes everything
// before it irrelevant to later frames.
bool CoversScreen(const GifFrame& f, const TImageData& canvas)
{
    return f.left == 0 && f.top == 0 && f.width >= canvas.Width && f.height >= canvas.Height;
}

// Composes frame n onto a new screen image, from the last composition when it can.
void ComposeFrame(const std::vector<GifFrame>& frames, size_t n, uint8_t backgroundIndex, int32_t lastIndex,
                  const TImageData* last, TImageData& canvas)
{
    const GifFrame& frame = frames[n];
    // Looked up in this frame's palette, so the colour can differ between frames with local
    // tables.
    const Color32 background = frame.image.Palette[backgroundIndex];
    // The last canvas serves only if it is that of frame n - 1 and that frame is not of disposal
    // 3, whose pixels must vanish again. Otherwise the canvas is rebuilt from the frames.
    const bool reuse = last && lastIndex >= 0 && n == size_t(lastIndex) + 1 && frames[n - 1].disposal != 3;
    if (reuse) {
        std::memcpy(canvas.Bits.get(), last->Bits.get(), size_t(canvas.Size));
        const GifFrame& previous = frames[n - 1];
        if (previous.disposal == 2)
            FillFrameRect(previous, canvas,
                          previous.transparent ? previous.image.Palette[previous.transparentIndex] : background);
    } else {
        const Color32 fill = frame.transparent ? frame.image.Palette[frame.transparentIndex] : background;
        ImageFillRect(canvas, 0, 0, canvas.Width, canvas.Height, &fill);
        size_t start = 0;
        // Searches back from n - 1 for the latest frame that clears the whole screen; for n = 0
        // the loop does not run.
        for (size_t k = n; k-- > 0;)
            if (frames[k].disposal == 2 && CoversScreen(frames[k], canvas)) {
                start = k;
                break;
            }
        // Replays what remains visible. With disposals 1 and 3 before frame 2, frame 0 is drawn,
        // frame 1 is skipped and frame 2 follows below. The start frame needs no clearing, as the
        // canvas has just been filled.
        for (size_t k = start; k < n; ++k) {
            if (frames[k].disposal == 0 || frames[k].disposal == 1)
                DrawFrame(frames[k], canvas);
            else if (frames[k].disposal == 2 && k > start)
                FillFrameRect(frames[k], canvas, background);
        }
    }
    DrawFrame(frame, canvas);
}

}  // namespace

TGIFFileFormat::TGIFFileFormat()
{
    FName = QStringLiteral("Graphics Interchange Format");
    FCanLoad = true;
    FCanSave = true;
    FIsMultiImage = true;
    FSupportedFormats.set(size_t(ifIndex8));
    SetMasks(QStringLiteral("*.gif"));
    RegisterOption(LoadAnimatedOption, &FLoadAnimated);
}

bool TGIFFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t head[13] = {};
    // Thirteen bytes are the signature and the whole screen descriptor, so shorter input is
    // refused here as it is in ReadImages.
    if (!handle || !PeekBytes(handle, head, 13))
        return false;
    return std::memcmp(head, "GIF", 3) == 0
        && (std::memcmp(head + 3, "87a", 3) == 0 || std::memcmp(head + 3, "89a", 3) == 0);
}

// Returns false for a short header but raises an error when no frame could be decoded.
bool TGIFFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel)
{
    images.clear();
    GifReader reader(handle);
    uint8_t head[13] = {};
    if (IORead(handle, head, 13) < 13)
        return false;
    const GifBytes h(head, 13, QStringLiteral("GIF header"));
    ScreenState screen;
    screen.width = h.LE16At(6), screen.height = h.LE16At(8);
    screen.packed = h.U8At(10), screen.background = h.U8At(11);
    if (screen.packed & 0x80) {
        // Always 256 entries, whatever the declared count, so that every possible index byte finds
        // one.
        screen.globalTable.assign(256, Color32{});
        reader.ColorTable(1 << ((screen.packed & 7) + 1), screen.globalTable.data());
    }
    GifFrames frames;
    // The trailer value also stands for the end of the input, so a file without a trailer ends the
    // loop normally.
    uint8_t b = kTrailer;
    if (!reader.Byte(b))
        b = kTrailer;
    while (b != kTrailer) {
        // Skips stray bytes ahead of the first block; on later rounds the test at the loop's end
        // has already ensured a known code.
        while (b != kTrailer && b != kExtension && b != kDescriptor)
            if (!reader.Byte(b))
                b = kTrailer;
        while (b == kExtension) {
            uint8_t label = 0;
            if (!reader.Byte(label)) {
                b = kTrailer;
                break;
            }
            ReadExtension(reader, screen, label);
            if (!reader.Byte(b))
                b = kTrailer;
        }
        // With onlyFirstLevel, frames are decoded until one succeeds; the rest are only stepped
        // over, though they can still enlarge the screen.
        if (b == kDescriptor)
            ReadFrame(reader, screen, frames, !onlyFirstLevel || frames.empty());
        if (b == kTrailer || !reader.Byte(b) || (b != kExtension && b != kTrailer && b != kDescriptor))
            break;
    }
    if (frames.empty())
        throw EImagingError(QStringLiteral("The GIF data holds no image that could be decoded."));
    if (int64_t(screen.width) * screen.height > limits::UnfilledScreenPixels) {
        // A huge screen keeps only the part its frames cover.
        screen.width = screen.height = 0;
        // Measured from the origin, so the frames' positions stay valid.
        for (const GifFrame& f : frames) {
            screen.width = std::max(screen.width, f.left + f.width);
            screen.height = std::max(screen.height, f.top + f.height);
        }
    }
    // Each frame is returned as Index8 in its own size; its position and disposal are not passed
    // on.
    if (FLoadAnimated == 0) {
        for (GifFrame& f : frames)
            images.push_back(std::move(f.image));
        return true;
    }
    int64_t framePixels = 0;
    for (const GifFrame& f : frames)
        framePixels += int64_t(f.width) * f.height;
    if (!limits::FramesCanFillScreen(int64_t(screen.width) * screen.height, framePixels))
        throw EImagingError(QStringLiteral("The GIF frames hold %1 pixels, too few for a screen of %2 x %3 pixels.")
                                .arg(framePixels)
                                .arg(screen.width)
                                .arg(screen.height));
    // Every frame becomes a full-screen image, so the product is limited before any canvas is
    // allocated.
    if (int64_t(screen.width) * screen.height * int64_t(frames.size()) > limits::MaxPixelCount)
        throw EImagingError(
            QStringLiteral("The GIF animation composes to more than %1 pixels.").arg(limits::MaxPixelCount));
    // Sized once up front, so the pointer to the previous canvas stays valid during the loop.
    images.resize(frames.size());
    for (size_t n = 0; n < frames.size(); ++n) {
        ImageAllocate(screen.width, screen.height, ifA8R8G8B8, images[n]);
        ComposeFrame(frames, n, screen.background, int32_t(n) - 1, n > 0 ? &images[n - 1] : nullptr, images[n]);
    }
    return true;
}

// Writes the images from FFirstIndex to FLastIndex; the index argument is not used.
bool TGIFFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t)
{
    int32_t width = 0, height = 0;
    // The screen takes the largest width and the largest height, so each image fits at the origin.
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i)
        width = std::max(width, images[size_t(i)].Width), height = std::max(height, images[size_t(i)].Height);
    if (width > 65535 || height > 65535)
        throw EImagingError(QStringLiteral("GIF files hold at most 65535 x 65535 pixels."));
    QByteArray out("GIF89a");
    // Low byte first: a width of 300 is written as 0x2C, 0x01.
    out.append(char(width & 0xFF)).append(char(width >> 8)).append(char(height & 0xFF)).append(char(height >> 8));
    // The top bit is clear, so no global table follows; each frame brings its own.
    out.append(char(0x70)).append('\0').append('\0');
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i) {
        TSaveableImage saveable;
        if (!MakeSaveable(images[size_t(i)], saveable))
            continue;
        const TImageData& image = saveable.Image();
        // Flags 0 mean no transparency and no disposal; the delay is 65 hundredths of a second.
        // The zeros inside are why the length is given explicitly.
        static constexpr char kControl[] = {char(kExtension), char(kGraphicControl), 4, 0, 65, 0, 0, 0};
        out.append(kControl, sizeof kControl);
        out.append(char(kDescriptor)).append(4, '\0');
        out.append(char(image.Width & 0xFF)).append(char(image.Width >> 8));
        out.append(char(image.Height & 0xFF)).append(char(image.Height >> 8));
        // Local table present, with size field 7, which matches the 256 entries written next.
        // Alpha is not stored.
        out.append(char(0x87));
        for (int32_t k = 0; k < 256; ++k)
            out.append(char(image.Palette[k].R)).append(char(image.Palette[k].G)).append(char(image.Palette[k].B));
        out.append(EncodeGifLzw(image.Bits.get(), int64_t(image.Width) * image.Height));
    }
    out.append(char(kTrailer));
    // The file is built up in memory and written with a single call.
    IOWrite(handle, out.constData(), int32_t(out.size()));
    return true;
}

void TGIFFileFormat::MakeSupported(TImageData& image, const FormatInfo&) { ImageConvert(image, ifIndex8); }
