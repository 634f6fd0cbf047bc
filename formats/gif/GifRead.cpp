// Reading a GIF stream into the model.

#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifImage.h"
#include "formats/gif/GifLzw.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Limits.h"

#include <algorithm>
#include <cctype>

namespace {

using GifBytes = ByteReader<GIFException>;

// Only the three letters are tested, in either case. The callers read six bytes, so whatever the
// last three hold, such as the version, is accepted.
bool IsSignature(const uint8_t* bytes)
{
    return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
}

// Skips zero bytes; false at the end of the stream, otherwise the next byte.
bool NextBlockByte(TStream& stream, uint8_t& value)
{
    // The byte returned has been consumed, so a caller that needs the block to start on it must
    // step back by one.
    while (ReadByte(stream, value))
        if (value != 0)
            return true;
    return false;
}

// Reads the byte at the position without moving on.
bool PeekByte(TStream& stream, uint8_t& value)
{
    // At the end of the stream nothing was read, so there is nothing to step back over.
    if (!ReadByte(stream, value))
        return false;
    stream.Seek(-1, soCurrent);
    return true;
}

// The low three bits n give 2^(n+1) colours: 0 gives 2, and a packed byte of 0xF7 gives 2 << 7 =
// 256.
int TableEntries(uint8_t packedFields) { return 2 << (packedFields & 7); }

}  // namespace

void TGIFHeader::LoadFromStream(TStream& stream)
{
    const int64_t start = stream.Position();
    uint8_t signature[6];
    ReadExact(stream, signature, 6);
    // The signature is tried at the starting position and then once more four bytes further on.
    // The second try seeks from start because the first has already consumed six bytes.
    if (!IsSignature(signature)) {
        // A stream that starts with a four-byte size in front of the GIF.
        stream.SetPosition(start + 4);
        ReadExact(stream, signature, 6);
        if (!IsSignature(signature))
            RaiseGifError(GifText::InvalidSignature);
    }
    uint8_t descriptor[7];
    ReadExact(stream, descriptor, 7);
    GifBytes screen(descriptor, 7, QStringLiteral("GIF screen descriptor"));
    ScreenWidth = screen.LE16();
    ScreenHeight = screen.LE16();
    PackedFields = screen.U8();
    BackgroundColorIndex = screen.U8();
    AspectRatio = screen.U8();
    if (PackedFields & 0x80)
        GlobalColorMap.LoadFromStream(stream, TableEntries(PackedFields));
    else
        GlobalColorMap.Clear();
}

// Reads extensions until an image separator (0x2C), a trailer (0x3B) or an unexpected byte, and
// leaves the stream on that byte for the caller to judge. If the data runs out, the extensions
// read so far are kept without an error.
void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFSubImage* frame)
{
    uint8_t value = 0;
    if (!ReadByte(stream, value))
        return;
    while (value != 0x2C && value != 0x3B) {
        if (value != 0x21) {
            Warn(1, QString::fromLatin1(GifText::InvalidIntroducer));
            break;
        }
        // The introducer is put back so that ResolveExtensionClass starts on it.
        stream.Seek(-1, soCurrent);
        const TGIFExtensionClass* extensionClass = ResolveExtensionClass(stream);
        if (!extensionClass)
            RaiseGifError(GifText::UnknownExtension);
        std::unique_ptr<TGIFExtension> extension = extensionClass->Create(frame);
        extension->LoadFromStream(stream);
        Add(std::move(extension));
        if (!ReadByte(stream, value))
            return;
    }
    stream.Seek(-1, soCurrent);
}

void TGIFSubImage::LoadFromStream(TStream& stream)
{
    Clear();
    Extensions.LoadFromStream(stream, this);
    // Only an image separator starts an image: anything else ends the frame
    // here, holding just its extensions, and the frame list judges that byte.
    uint8_t next = 0;
    if (!PeekByte(stream, next) || next != 0x2C)
        return;
    uint8_t descriptor[10];
    ReadExact(stream, descriptor, 10);
    GifBytes image(descriptor, 10, QStringLiteral("GIF image descriptor"));
    image.Skip(1);  // the separator
    Left = image.LE16();
    Top = image.LE16();
    Width = image.LE16();
    Height = image.LE16();
    PackedFields = image.U8();
    // An empty size is replaced by the screen size as the header declared it, since the screen is
    // only enlarged after all frames are read. A frame without a picture keeps its zero size.
    if (Width == 0 || Height == 0) {
        if (Picture) {
            Width = Picture->Header.ScreenWidth;
            Height = Picture->Header.ScreenHeight;
        }
        Warn(1, QString::fromLatin1(GifText::ExceedsScreen));
    }
    if (PackedFields & 0x80)
        LocalColorMap.LoadFromStream(stream, TableEntries(PackedFields));

    // Each frame, and the frames of one picture together, stay within the
    // platform's pixel cap.
    CheckPixelCount(Width, Height);
    // This frame joins the list only after it has loaded, so its own pixels start the sum and are
    // not counted twice.
    long long pixels = static_cast<long long>(Width) * Height;
    for (int i = 0; Picture && i < Picture->FrameList.Count(); ++i)
        pixels += Picture->Frame(i)->PixelBytes();
    if (pixels > MaxPixelCount)
        throw EOutOfResources(
            QStringLiteral("The frames of the GIF picture hold more than %1 pixels").arg(MaxPixelCount));
    // The pixels the file lacks stay 0, but no more than its coded data could fill.
    const int64_t held = stream.Size() - stream.Position();
    // This has to come before AllocatePixels: a few bytes of data that declare a huge frame are
    // refused before memory is taken for it.
    if (!limits::DataCanFill(static_cast<int64_t>(Width) * Height, held, limits::LzwExpansion))
        throw GIFException(
            QStringLiteral("The GIF frame of %1 x %2 pixels cannot be coded in the %3 bytes left in the file")
                .arg(Width)
                .arg(Height)
                .arg(held));
    AllocatePixels();
    DecodeLzw(stream, Pixels.data(), Width, Height, Interlaced(),
              Transparent ? static_cast<uint8_t>(TransparentIndex()) : 0,
              [this](const char* message) { Warn(1, QString::fromLatin1(message)); });
}

// Each pass builds one frame from its leading extensions and the image after them. A trailer is
// put back for TGIFTrailer to read. An unknown block or the end of the data ends the list too,
// keeping the frames already read.
void TGIFImageList::LoadFromStream(TStream& stream, TGIFImage* picture)
{
    const int64_t size = stream.Size();
    uint8_t value = 0;
    if (!NextBlockByte(stream, value))
        return;
    while (value != 0x3B) {
        stream.Seek(-1, soCurrent);
        if (value != 0x21 && value != 0x2C) {
            Warn(1, QString::fromLatin1(GifText::UnknownBlock));
            return;
        }
        auto frame = std::make_unique<TGIFSubImage>(picture);
        frame->LoadFromStream(stream);
        Add(std::move(frame));
        // Progress is the position within the whole stream: byte 512 of 2048 reports 25. An empty
        // size reports 0 instead of dividing by zero.
        if (picture)
            picture->ReportProgress(psRunning, size > 0 ? static_cast<int>(stream.Position() * 100 / size) : 0, false,
                                    QStringLiteral("Loading..."));
        if (!NextBlockByte(stream, value))
            return;
    }
    stream.Seek(-1, soCurrent);
}

void TGIFTrailer::LoadFromStream(TStream& stream)
{
    uint8_t value = 0;
    // A stream that ends without a trailer passes silently; only a different byte gives a warning.
    if (ReadByte(stream, value) && value != 0x3B)
        Warn(1, QString::fromLatin1(GifText::InvalidTrailer));
}

void TGIFImage::LoadFromStream(TStream& stream)
{
    ReportProgress(psStarting, 0, false, QStringLiteral("Loading..."));
    Clear();
    const int64_t start = stream.Position();
    try {
        Header.LoadFromStream(stream);
        FrameList.LoadFromStream(stream, this);
        int coveredWidth = 0, coveredHeight = 0;
        for (int i = 0; i < FrameList.Count(); ++i) {
            const TGIFSubImage* frame = Frame(i);
            coveredWidth = std::max(coveredWidth, frame->Left + frame->Width);
            coveredHeight = std::max(coveredHeight, frame->Top + frame->Height);
        }
        // The screen grows to hold every frame: with a screen width of 120, a frame at Left 50
        // that is 100 wide makes it 150.
        Header.ScreenWidth = std::max(Header.ScreenWidth, coveredWidth);
        Header.ScreenHeight = std::max(Header.ScreenHeight, coveredHeight);
        // A screen above the limit shrinks to the area the frames cover, while a picture without
        // frames keeps its declared size. The product is taken in 64 bits because 65535 x 65535
        // does not fit an int.
        if (FrameList.Count() > 0
            && static_cast<int64_t>(Header.ScreenWidth) * Header.ScreenHeight > limits::UnfilledScreenPixels) {
            Header.ScreenWidth = coveredWidth;
            Header.ScreenHeight = coveredHeight;
        }
        CheckPixelCount(Header.ScreenWidth, Header.ScreenHeight);
        TGIFTrailer trailer(this);
        trailer.LoadFromStream(stream);
    } catch (...) {
        // The stream goes back to where loading began and the same exception travels on. The
        // earlier picture was cleared before reading, so it does not come back. Progress is ended
        // here as well, so listeners see an end on failure too.
        stream.SetPosition(start);
        ReportProgress(psEnding, 0, true, QStringLiteral("Loading..."));
        throw;
    }
    ReportProgress(psEnding, 100, true, QStringLiteral("Loading..."));
}
