#pragma once
// The chunk model shared by the PNG, MNG and JNG formats: one file's frames
// as read from or written to its chunks, and the decoding and encoding of a
// frame's image data.

#include "formats/imaging/ImagingIO.h"
#include "formats/imaging/ImagingTypes.h"

#include <QByteArray>
#include <array>
#include <memory>
#include <vector>

enum TNGFileKind : int32_t { ngPNG = 0, ngAPNG = 1, ngMNG = 2, ngJNG = 3 };

// The eight bytes a file of each kind starts with.
inline constexpr std::array<uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};
inline constexpr std::array<uint8_t, 8> kMngSignature = {138, 77, 78, 71, 13, 10, 26, 10};
inline constexpr std::array<uint8_t, 8> kJngSignature = {139, 74, 78, 71, 13, 10, 26, 10};

// The 13 IHDR bytes.
struct TPngHeader {
    uint32_t Width = 0, Height = 0;
    uint8_t BitDepth = 0, ColorType = 0, Compression = 0, Filter = 0, Interlace = 0;
};

// The 16 JHDR bytes.
struct TJngHeader {
    uint32_t Width = 0, Height = 0;
    uint8_t ColorType = 0, SampleDepth = 0, Compression = 0, Interlace = 0;
    uint8_t AlphaSampleDepth = 0, AlphaCompression = 0, AlphaFilter = 0, AlphaInterlace = 0;
};

// The 26 fcTL bytes.
struct TFrameControl {
    uint32_t SequenceNumber = 0, Width = 0, Height = 0, XOffset = 0, YOffset = 0;
    uint16_t DelayNumerator = 0, DelayDenominator = 0;
    uint8_t DisposeOp = 0, BlendOp = 0;
};

// The MHDR fields.
struct TMngHeader {
    uint32_t FrameWidth = 0, FrameHeight = 0, TicksPerSecond = 0, NominalLayerCount = 0, NominalFrameCount = 0,
             NominalPlayTime = 0, SimplicityProfile = 0;
};

// The acTL fields.
struct TAnimationControl {
    uint32_t NumFrames = 0, NumPlay = 0;
};

// One embedded image or animation frame.
struct TFrameInfo {
    uint32_t FrameWidth = 0, FrameHeight = 0;
    bool IsJpegFrame = false;
    TPngHeader PngHeader;
    TJngHeader JngHeader;
    TFrameControl FrameControl;
    QByteArray Palette;       // red, green, blue triples
    QByteArray Transparency;  // tRNS bytes
    QByteArray Background;    // bKGD bytes
    bool HasPalette = false, HasTransparency = false, HasBackground = false;
    QByteArray ImageData;  // IDAT and fdAT data
    QByteArray JpegData;   // JDAT
    QByteArray JpegAlpha;  // JDAA
};

class TNGFileHandler {
public:
    TNGFileKind FileKind = ngPNG;
    std::vector<TFrameInfo> Frames;
    TMngHeader MngHeader;
    TAnimationControl AnimationControl;
    QByteArray GlobalPalette, GlobalTransparency;
    bool HasGlobalPalette = false, HasGlobalTransparency = false;

    // Reads the signature and every chunk up to IEND (MEND for MNG) through
    // CurrentIO; false for an unknown signature. Raises EImagingError for a
    // chunk that is damaged or runs past the input.
    bool ReadChunks(IOHandle handle);
    // Writes the signature and the chunks of every frame through CurrentIO.
    void WriteChunks(IOHandle handle) const;
};

// The widest and tallest image or frame read, as the PNG class allows.
inline constexpr uint32_t kMaxNGSide = 65535;
// Raises EImagingError for a side past kMaxNGSide.
void CheckNGSides(uint32_t width, uint32_t height);

// Decoding into image records (the caller owns the result). A PNG frame whose
// data could not inflate to its rows is refused before anything is allocated.
void DecodePngFrame(uint32_t width, uint32_t height, const QByteArray& data, const TPngHeader& header,
                    TImageData& image);
void DecodeJngFrame(const TFrameInfo& frame, TImageData& image);
// Palette, palette alpha, key colour and background of a decoded frame.
void FinishFrameImage(const TFrameInfo& frame, TImageData& image);
// True when an animated PNG's default image is no frame of its animation (no
// fcTL comes before its image data).
bool HasHiddenDefaultImage(const TNGFileHandler& handler);
// The composed frames of an animated PNG, when composition is needed. A canvas
// larger than its frames can fill keeps the part they cover; one they cannot
// fill even so is refused.
void ComposeAnimation(const TNGFileHandler& handler, TDynImageDataArray& images);

// The writer's settings, copied from the format at the start of a save.
struct TNGSaveSettings {
    int32_t PreFilter = 5;
    int32_t CompressLevel = 5;
    bool LossyAlpha = false;
    int32_t Quality = 90;
    bool Progressive = false;
};

// Adds a frame to the handler holding the image (in a format the writer takes)
// as PNG or JNG data.
void EncodeFrame(TNGFileHandler& handler, const TImageData& image, bool jpegFrame, const TNGSaveSettings& settings);

// The Paeth predictor of the left, upper and upper-left bytes.
uint8_t PaethPredictor(int32_t a, int32_t b, int32_t c);

// zlib over whole buffers. Inflation stops once expected bytes came out.
QByteArray CompressBytes(const QByteArray& data, int32_t level);
std::vector<uint8_t> InflateBytes(const QByteArray& data, int64_t expected);
