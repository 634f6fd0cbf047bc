#pragma once
// The chunk model of TPNGObject: one object per chunk of a PNG file, the list
// that keeps them in file order, the chunk-class registry, the CRC and the
// error classes of the PNG picture.

#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Types.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TPNGObject;

// Error classes; each carries its fixed message.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument names the class it declares.
#define PIXVALE_PNG_ERROR(Name)                                                                                        \
    class Name : public Exception {                                                                                    \
    public:                                                                                                            \
        Name();                                                                                                        \
    };
// NOLINTEND(bugprone-macro-parentheses)
PIXVALE_PNG_ERROR(EPNGInvalidFileHeader)
PIXVALE_PNG_ERROR(EPngUnexpectedEnd)
PIXVALE_PNG_ERROR(EPNGIHDRNotFirst)
PIXVALE_PNG_ERROR(EPngInvalidCRC)
PIXVALE_PNG_ERROR(EPngInvalidIHDR)
PIXVALE_PNG_ERROR(EPNGSizeExceeds)
PIXVALE_PNG_ERROR(EPNGUnknownCompression)
PIXVALE_PNG_ERROR(EPNGUnknownInterlace)
PIXVALE_PNG_ERROR(EPNGUnknownCriticalChunk)
PIXVALE_PNG_ERROR(EPNGInvalidPalette)
PIXVALE_PNG_ERROR(EPNGMissingMultipleIDAT)
PIXVALE_PNG_ERROR(EPNGNoImageData)
PIXVALE_PNG_ERROR(EPNGHeaderNotPresent)
PIXVALE_PNG_ERROR(EPNGCannotChangeTransparent)
PIXVALE_PNG_ERROR(EPNGInvalidNewSize)
PIXVALE_PNG_ERROR(EPNGOutMemory)
#undef PIXVALE_PNG_ERROR

// Inflating the image data failed; the message ends with zlib's result text.
class EPNGZLIBError : public Exception {
public:
    // zlib's own description of the fault, when it gives one, ends the text.
    explicit EPNGZLIBError(int zlibResult, const char* zlibMessage = nullptr);
};

// The chunk-list and palette rules.
class EPngError : public Exception {
public:
    using Exception::Exception;
};
extern const char* const PngErrorExistentChunk;
extern const char* const PngErrorInvalidImage;
extern const char* const PngErrorIncompatibleChunks;
extern const char* const PngErrorNoPaletteEntry;

// "data error (-3)" and the other texts of zlib's result codes.
QString ZlibResultText(int result);

// The eight bytes every PNG file starts with.
extern const uint8_t PngSignature[8];

// A grey ramp of entries levels (entry k = gamma[k x 255 / (entries - 1)]).
std::vector<TRGBQuad> GreyRamp(int entries, const std::array<uint8_t, 256>& gamma);

// CRC-32 of the PNG format, continued over more bytes; the CRC of nothing is 0.
uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t count);

// One chunk. A chunk of an unregistered type is a plain TChunk that keeps its body.
class TChunk {
public:
    explicit TChunk(TPNGObject* owner);
    virtual ~TChunk() = default;

    std::vector<uint8_t> Body;
    TPNGObject* OwnerPicture;
    std::string ChunkType;  // the four type letters

    // A new chunk of exactly this chunk's class, owned by the picture.
    virtual std::unique_ptr<TChunk> CreateSame(TPNGObject* owner) const;
    virtual void CopyFrom(const TChunk& source);
    // Reads length bytes of body and the CRC (stream at the chunk's data),
    // then decodes the fields. False ends the load quietly.
    virtual bool ReadBody(TStream& stream, const std::string& type, uint32_t length);
    // Encodes the fields into the body and writes the chunk; false when the
    // chunk could not encode itself and wrote nothing.
    virtual bool WriteChunk(TStream& stream);

protected:
    void WriteBody(TStream& stream) const;
};

// Reads a body's 4 bytes of CRC and compares them with crc; raises EPngInvalidCRC.
void CheckChunkCrc(TStream& stream, uint32_t crc);
// Reads exactly count bytes or raises EPngUnexpectedEnd.
void ReadExactly(TStream& stream, void* buffer, int64_t count);
// Raises EPngUnexpectedEnd when a chunk of this data length plus its CRC does not
// fit in what the stream still holds.
void CheckChunkFits(TStream& stream, uint32_t length);

// Reads the fields of bytes read from a PNG file, each read bounded.
using PngBytes = ByteReader<EPngError>;
inline PngBytes ReaderOf(const std::vector<uint8_t>& bytes, const char* what)
{
    return PngBytes(bytes.data(), int64_t(bytes.size()), QString::fromLatin1(what));
}

// A registered chunk class: its type letters come from ChunkTypeOf.
template <class Self, class Base = TChunk>
class TChunkOf : public Base {
public:
    explicit TChunkOf(TPNGObject* owner) : Base(owner) { this->ChunkType = Self::ChunkTypeOf(); }
    std::unique_ptr<TChunk> CreateSame(TPNGObject* owner) const override { return std::make_unique<Self>(owner); }
};

class TChunkIHDR : public TChunkOf<TChunkIHDR> {
public:
    explicit TChunkIHDR(TPNGObject* owner);
    ~TChunkIHDR() override;
    static const char* ChunkTypeOf() { return "IHDR"; }

    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColorType = 0;
    uint8_t CompressionMethod = 0;
    uint8_t FilterMethod = 0;
    uint8_t InterlaceMethod = 0;

    // Image storage. Section rows are image rows from the top (ScanLine(y) is
    // image row y); its palette is the colour table.
    std::unique_ptr<TBitmap> Section;
    std::vector<TRGBQuad> PaletteEntries;  // the logical palette
    bool HasPaletteDib = false;
    std::vector<uint8_t> AlphaPlane;  // Width x Height, rows from the top; types 4 and 6
    // Grey and RGB pictures read with a key colour: Width x Height, rows from
    // the top, 1 where the pixel's samples as stored in the file (all 16 bits,
    // before the gamma lookup) equal the key. Empty otherwise.
    std::vector<uint8_t> KeyMask;

    int SectionBits() const;
    const std::vector<TRGBQuad>& ColorTable() const;
    // Builds empty storage for the header fields (all pixels 0).
    void PrepareStorage();
    void ReleaseStorage();

    void CopyFrom(const TChunk& source) override;
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

class TChunkPLTE : public TChunkOf<TChunkPLTE> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "PLTE"; }
    uint32_t EntryCount = 0;
    void CopyFrom(const TChunk& source) override;
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

class TChunkIDAT : public TChunkOf<TChunkIDAT> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "IDAT"; }
    // Decodes all image data that starts at this chunk; the stream stands at its data.
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    // Encodes the whole image as one or more IDAT chunks.
    bool WriteChunk(TStream& stream) override;
};

class TChunkIEND : public TChunkOf<TChunkIEND> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "IEND"; }
};

class TChunktRNS : public TChunkOf<TChunktRNS> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "tRNS"; }
    bool SingleTransparent = false;
    std::array<uint8_t, 256> AlphaTable{};
    void CopyFrom(const TChunk& source) override;
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

class TChunkgAMA : public TChunkOf<TChunkgAMA> {
public:
    explicit TChunkgAMA(TPNGObject* owner);
    static const char* ChunkTypeOf() { return "gAMA"; }
    uint32_t GammaValue() const;  // the file's gamma x 100000; 0 = unusable
    void SetGammaValue(uint32_t value);
    void CopyFrom(const TChunk& source) override;
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

class TChunkpHYs : public TChunkOf<TChunkpHYs> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "pHYs"; }
    uint32_t PixelsPerUnitX = 0;
    uint32_t PixelsPerUnitY = 0;
    uint8_t UnitSpecifier = 0;
    void CopyFrom(const TChunk& source) override;
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

class TChunktIME : public TChunkOf<TChunktIME> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "tIME"; }
    uint16_t Year = 0;
    uint8_t Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    void CopyFrom(const TChunk& source) override;
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

class TChunktEXt : public TChunkOf<TChunktEXt> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "tEXt"; }
    QByteArray Keyword;
    QByteArray Text;
    void CopyFrom(const TChunk& source) override;
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

class TChunkzTXt : public TChunkOf<TChunkzTXt, TChunktEXt> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "zTXt"; }
    // Largest text inflated from a zTXt chunk; a longer one reads as empty.
    static constexpr int MaxTextBytes = int(limits::MaxInflatedTextBytes);
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override;
    bool WriteChunk(TStream& stream) override;
};

// The chunks of a picture in file order; the list owns them.
class TPNGList {
public:
    int Count() const { return int(items_.size()); }
    TChunk* Item(int index) const { return index >= 0 && index < Count() ? items_[index].get() : nullptr; }
    void Add(std::unique_ptr<TChunk> chunk) { items_.push_back(std::move(chunk)); }
    void Clear() { items_.clear(); }

    // The first chunk of class T or derived from it, or nullptr.
    template <class T>
    T* FindChunk() const
    {
        for (const auto& chunk : items_)
            if (auto* found = dynamic_cast<T*>(chunk.get()))
                return found;
        return nullptr;
    }
    // Position of the first chunk with these type letters, or -1.
    int IndexOfType(const char* type) const;

    // Adds an ancillary chunk where the format wants it (gAMA and pHYs behind
    // IHDR, tRNS behind PLTE or before IDAT, others before IEND); the critical
    // chunks and a second gAMA, tRNS or pHYs are refused with EPngError.
    template <class T>
    T* AddChunk(TPNGObject* owner)
    {
        auto chunk = std::make_unique<T>(owner);
        T* added = chunk.get();
        Place(std::move(chunk));
        return added;
    }

private:
    void Place(std::unique_ptr<TChunk> chunk);
    std::vector<std::unique_ptr<TChunk>> items_;
};

// The process-wide chunk-class registry. Its first use registers the ten
// classes of this unit (IEND, IHDR, IDAT, PLTE, gAMA, tRNS, pHYs, tIME, tEXt,
// zTXt); RegisterChunkClass appends a class of the caller's. A chunk read from a
// file takes the first registered class of its type letters, so a later class
// for a type already carried is never taken.
struct TChunkClass {
    std::string type;
    std::function<std::unique_ptr<TChunk>(TPNGObject*)> create;
};
void RegisterChunkClass(const TChunkClass& chunkClass);
// The chunk object for a type read from a file: the first registered class of
// its letters, or a plain TChunk when none carries the type; its ChunkType set
// to the letters read.
std::unique_ptr<TChunk> ChunkClassFor(TPNGObject* owner, const std::string& type);
