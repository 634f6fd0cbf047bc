#include "formats/gif/GifExtensions.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

template <class T>
std::unique_ptr<TGIFExtension> CreateExtension(TGIFSubImage* frame)
{
    return std::make_unique<T>(frame);
}

template <class T>
const TGIFExtensionClass* ResolveToSelf(TStream&)
{
    return &T::Class;
}

// Reads the application block size and identifier to name the class that knows
// the body. A block size of 10 is read as an identifier of ten bytes followed by
// the first byte of the body; a block longer than 11 bytes is named by its first
// 11 bytes. Any other size names the generic class, which refuses it on reading.
const TGIFExtensionClass* ResolveApplication(TStream& stream)
{
    const int64_t start = stream.Position();
    uint8_t size = 0;
    if (ReadByte(stream, size)) {
        TGIFAppId id{};
        if (size == 10)
            return stream.Read(id.data(), 10) == 10 ? &TGIFUnknownAppExtension::Class : nullptr;
        if (size >= 11 && stream.Read(id.data(), 11) == 11) {
            const TGIFExtensionClass* known = FindAppExtension(id);
            return known ? known : &TGIFUnknownAppExtension::Class;
        }
    }
    stream.SetPosition(start);
    return &TGIFApplicationExtension::Class;
}

std::vector<std::pair<uint8_t, const TGIFExtensionClass*>>& ExtensionRegistry()
{
    static std::vector<std::pair<uint8_t, const TGIFExtensionClass*>> registry{
        {0x01, &TGIFTextExtension::Class},
        {0xF9, &TGIFGraphicControlExtension::Class},
        {0xFE, &TGIFCommentExtension::Class},
        {0xFF, &TGIFApplicationExtension::Class},
    };
    return registry;
}

std::vector<std::pair<TGIFAppId, const TGIFExtensionClass*>>& AppExtensionRegistry()
{
    static std::vector<std::pair<TGIFAppId, const TGIFExtensionClass*>> registry{
        {AppIdOf("NETSCAPE2.0"), &TGIFAppExtNSLoop::Class},
        {AppIdOf("ANIMEXTS1.0"), &TGIFAppExtNSLoop::Class},
    };
    return registry;
}

template <class Key>
const TGIFExtensionClass* FindLast(const std::vector<std::pair<Key, const TGIFExtensionClass*>>& registry,
                                   const Key& key)
{
    for (auto it = registry.rbegin(); it != registry.rend(); ++it)
        if (it->first == key)
            return it->second;
    return nullptr;
}

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

}  // namespace

const TGIFExtensionClass TGIFGraphicControlExtension::Class{"TGIFGraphicControlExtension", 0xF9,
                                                            ResolveToSelf<TGIFGraphicControlExtension>,
                                                            CreateExtension<TGIFGraphicControlExtension>};
const TGIFExtensionClass TGIFTextExtension::Class{"TGIFTextExtension", 0x01, ResolveToSelf<TGIFTextExtension>,
                                                  CreateExtension<TGIFTextExtension>};
const TGIFExtensionClass TGIFCommentExtension::Class{"TGIFCommentExtension", 0xFE, ResolveToSelf<TGIFCommentExtension>,
                                                     CreateExtension<TGIFCommentExtension>};
const TGIFExtensionClass TGIFApplicationExtension::Class{"TGIFApplicationExtension", 0xFF, ResolveApplication,
                                                         CreateExtension<TGIFApplicationExtension>};
const TGIFExtensionClass TGIFAppExtNSLoop::Class{"TGIFAppExtNSLoop", 0xFF, ResolveToSelf<TGIFAppExtNSLoop>,
                                                 CreateExtension<TGIFAppExtNSLoop>};
const TGIFExtensionClass TGIFUnknownAppExtension::Class{
    "TGIFUnknownAppExtension", 0xFF, ResolveToSelf<TGIFUnknownAppExtension>, CreateExtension<TGIFUnknownAppExtension>};

TGIFAppId AppIdOf(const char* text)
{
    TGIFAppId id{};
    std::memcpy(id.data(), text, std::min<size_t>(std::strlen(text), id.size()));
    return id;
}

const TGIFExtensionClass* FindExtension(uint8_t label) { return FindLast(ExtensionRegistry(), label); }

const TGIFExtensionClass* FindAppExtension(const TGIFAppId& id) { return FindLast(AppExtensionRegistry(), id); }

const TGIFExtensionClass* ResolveExtensionClass(TStream& stream)
{
    const int64_t start = stream.Position();
    const TGIFExtensionClass* found = nullptr;
    uint8_t introducerAndLabel[2];
    if (stream.Read(introducerAndLabel, 2) == 2) {
        found = FindExtension(introducerAndLabel[1]);
        while (found) {
            const TGIFExtensionClass* next = found->ResolveClass(stream);
            if (next == found)
                break;
            found = next;
        }
    }
    stream.SetPosition(start);
    return found;
}

QStringList ReadTextLines(TStream& stream)
{
    QStringList lines;
    uint8_t size = 0;
    uint8_t bytes[255];
    while (ReadByte(stream, size) && size != 0) {
        ReadExact(stream, bytes, size);
        const auto* end = std::find(bytes, bytes + size, uint8_t(0));
        lines.append(QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<int>(end - bytes)));
    }
    return lines;
}

TGIFExtension::TGIFExtension(TGIFSubImage* frame) : TGIFItem(frame->Picture), Frame(frame) {}

void TGIFExtension::LoadFromStream(TStream& stream)
{
    uint8_t introducerAndLabel[2];
    ReadExact(stream, introducerAndLabel, 2);
    if (introducerAndLabel[0] != 0x21)
        RaiseGifError(GifText::InvalidIntroducer);
    if (introducerAndLabel[1] != LabelCode())
        RaiseGifError(GifText::ExtensionMismatch);
    LoadData(stream);
}

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame)
{
    if (!frame->ControlExtension)
        frame->ControlExtension = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension()
{
    if (Transparent())
        Frame->Transparent = false;
    if (Frame->ControlExtension == this)
        Frame->ControlExtension = nullptr;
}

void TGIFGraphicControlExtension::SetTransparent(bool value)
{
    PackedFields = static_cast<uint8_t>(value ? PackedFields | 1 : PackedFields & ~1);
    Frame->Transparent = value;
}

void TGIFGraphicControlExtension::SetTransparentIndex(int value)
{
    const int colors = Frame->EffectiveColorMap().Count;
    if (colors > 0 && value >= colors) {
        Warn(1, QString::fromLatin1(GifText::InvalidColorIndex));
        value = 0;
    }
    TransparentColorIndex = static_cast<uint8_t>(value);
}

// The block is read by its own size: a block shorter than four bytes keeps the
// fields it reaches, a longer one is passed over, and any sub-blocks up to the
// terminator are skipped, so the stream always ends up behind the extension.
void TGIFGraphicControlExtension::LoadData(TStream& stream)
{
    uint8_t size = 0;
    uint8_t fields[4] = {};
    bool complete = ReadByte(stream, size);
    if (complete) {
        const int wanted = std::min<int>(size, 4);
        complete = stream.Read(fields, wanted) == wanted;
        if (complete && size > 4) {
            complete = stream.Remaining() >= size - 4;
            SkipBytes(stream, size - 4);
        }
    }
    PackedFields = fields[0];
    DelayTime = Word(fields + 1);
    TransparentColorIndex = fields[3];
    uint8_t terminator = 0;
    if (complete && !ReadByte(stream, terminator))
        complete = false;
    if (terminator != 0) {
        SkipBytes(stream, terminator);
        SkipSubBlocks(stream);
    }
    if (!complete)
        Warn(1, QString::fromLatin1(GifText::PrematureEnd));
    else if (Transparent())
        Frame->Transparent = true;
}

void TGIFTextExtension::LoadData(TStream& stream)
{
    uint8_t size = 0;
    ReadExact(stream, &size, 1);
    uint8_t fields[12] = {};
    ReadExact(stream, fields, std::min<int>(size, 12));
    if (size > 12) {
        if (stream.Remaining() < size - 12)
            RaiseGifError(GifText::PrematureEnd);
        SkipBytes(stream, size - 12);
    }
    Left = Word(fields);
    Top = Word(fields + 2);
    GridWidth = Word(fields + 4);
    GridHeight = Word(fields + 6);
    CellWidth = fields[8];
    CellHeight = fields[9];
    ForegroundColorIndex = fields[10];
    BackgroundColorIndex = fields[11];
    Lines = ReadTextLines(stream);
}

void TGIFCommentExtension::LoadData(TStream& stream) { Lines = ReadTextLines(stream); }

void TGIFApplicationExtension::LoadData(TStream& stream)
{
    uint8_t size = 0;
    ReadExact(stream, &size, 1);
    if (size == 10) {
        // Ten identifier bytes and the byte after them; reading goes on right
        // behind the ten.
        ReadExact(stream, AppId.data(), 11);
        stream.Seek(-1, soCurrent);
    } else if (size < 11) {
        RaiseGifError(GifText::AppBlockSize);
    } else {
        ReadExact(stream, AppId.data(), 11);
        if (stream.Remaining() < size - 11)
            RaiseGifError(GifText::PrematureEnd);
        SkipBytes(stream, size - 11);
    }
    LoadBody(stream);
}

void TGIFApplicationExtension::LoadBody(TStream& stream) { SkipSubBlocks(stream); }

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame)
{
    AppId = AppIdOf("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::LoadBody(TStream& stream)
{
    uint8_t size = 0;
    while (ReadByte(stream, size) && size != 0) {
        uint8_t id = 0;
        ReadExact(stream, &id, 1);
        uint8_t value[4];
        switch (id & 7) {
        case 1:
            if (size < 3)
                RaiseGifError(GifText::InvalidData);
            ReadExact(stream, value, 2);
            LoopCount = Word(value);
            SkipBytes(stream, size - 3);
            break;
        case 2:
            if (size < 5)
                RaiseGifError(GifText::InvalidData);
            ReadExact(stream, value, 4);
            BufferSize
                = uint32_t(value[0]) | uint32_t(value[1]) << 8 | uint32_t(value[2]) << 16 | uint32_t(value[3]) << 24;
            SkipBytes(stream, size - 5);
            break;
        default: SkipBytes(stream, size - 1); break;
        }
    }
}

void TGIFUnknownAppExtension::LoadBody(TStream& stream)
{
    Blocks.clear();
    uint8_t size = 0;
    while (ReadByte(stream, size) && size != 0) {
        TGIFBlock block;
        block.Bytes.resize(size);
        ReadExact(stream, block.Bytes.data(), size);
        Blocks.push_back(std::move(block));
    }
}
