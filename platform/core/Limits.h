#pragma once
// The sizes that readers refuse to go beyond, in one place. Fuzz builds
// (PIXVALE_FUZZ) lower them so that a fuzzer spends its time on the logic, not
// on allocating what a real file may legitimately hold.

#include <cstdint>

namespace limits {

#ifdef PIXVALE_FUZZ
inline constexpr bool kLowered = true;
#else
inline constexpr bool kLowered = false;
#endif

// The most pixels one picture may hold: readers and TBitmap refuse larger
// pictures with an error instead of allocating.
inline constexpr long long MaxPixelCount = kLowered ? 1LL << 22 : 1LL << 28;

// The headers, masks and palette in front of a bitmap's pixels.
inline constexpr int64_t MaxBitmapPrefixBytes = kLowered ? int64_t(1) << 16 : int64_t(1) << 20;

// Largest text inflated from one compressed PNG text chunk.
inline constexpr int64_t MaxInflatedTextBytes = kLowered ? int64_t(1) << 16 : int64_t(8) << 20;

// Largest PNG chunk (the format's own bound is 2^31 - 1 bytes).
inline constexpr int64_t MaxPngChunkBytes = kLowered ? int64_t(1) << 20 : (int64_t(1) << 31) - 1;

// A reader that keeps zero the pixels a cut file lacks still refuses a picture
// whose pixel bytes need more than its data could ever give: the bytes the file
// holds times the greatest expansion of its coding, plus this allowance.
inline constexpr int64_t ZeroFillAllowanceBytes = kLowered ? int64_t(1) << 16 : int64_t(1) << 20;

// Greatest expansions (pixel bytes per stored byte) of the codings. Uncompressed
// data shows at least 1/64 of its picture; run-length packets repeat at most 128
// pixels; deflate expands at most 1032 times; an LZW code of b bits (b at most
// 12) stands for at most 2^b bytes. Codings with no small bound (fax codes,
// JPEG, LZMA) may expand 65536 times.
inline constexpr int64_t RawExpansion = 64;
inline constexpr int64_t RunLengthExpansion = 128;
inline constexpr int64_t DeflateExpansion = 1032;
inline constexpr int64_t LzwExpansion = 2731;
inline constexpr int64_t UnboundedExpansion = 65536;
// A Huffman-coded JPEG block of 8 x 8 samples takes at least one bit: a byte
// codes at most 512 samples of a component.
inline constexpr int64_t JpegHuffmanExpansion = 512;

// True when heldBytes of data coded with the given expansion can fill neededBytes.
inline constexpr bool DataCanFill(int64_t neededBytes, int64_t heldBytes, int64_t expansion)
{
    const int64_t held = heldBytes < 0 ? 0 : heldBytes > (int64_t(1) << 40) ? int64_t(1) << 40 : heldBytes;
    return neededBytes <= ZeroFillAllowanceBytes + held * expansion;
}

// A GIF's logical screen (or an animated PNG's canvas) may be larger than its
// frames: what no frame covers shows the background. A screen of more pixels
// than this keeps only the part its frames cover, so that a tiny file cannot
// have a huge empty screen composed.
inline constexpr int64_t UnfilledScreenPixels = kLowered ? int64_t(1) << 16 : int64_t(1) << 21;

// True when frames of framePixels pixels in all may be composed onto a screen
// of screenPixels: the background they leave is at most UnfilledScreenPixels,
// however far from the corner the frames are placed.
inline constexpr bool FramesCanFillScreen(int64_t screenPixels, int64_t framePixels)
{
    return screenPixels <= UnfilledScreenPixels + framePixels;
}

}  // namespace limits
