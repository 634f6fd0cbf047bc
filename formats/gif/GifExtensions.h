#pragma once
// The extension blocks of a GIF file and the two registries by which the reader
// recognises them: one by extension label, one by the 11-byte application
// identifier. Lookups scan from the newest registration back, so a later
// registration of the same key wins.

#include "formats/gif/GifModel.h"

#include <QByteArray>
#include <QStringList>
#include <array>

// A class of extension as the registries hold it.
struct TGIFExtensionClass {
    const char* Name;
    uint8_t Label;
    // Names the class that reads the extension at the stream's position, reading
    // as far as it needs; nullptr for none.
    const TGIFExtensionClass* (*ResolveClass)(TStream& stream);
    std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage* frame);
};

using TGIFAppId = std::array<uint8_t, 11>;
TGIFAppId AppIdOf(const char* text);  // 11 characters

const TGIFExtensionClass* FindExtension(uint8_t label);
const TGIFExtensionClass* FindAppExtension(const TGIFAppId& id);
// The class that reads the extension whose introducer is at the stream's
// position, or nullptr; the stream is left where it was.
const TGIFExtensionClass* ResolveExtensionClass(TStream& stream);

class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage* frame);
    TGIFSubImage* Frame;

    virtual const TGIFExtensionClass& ClassType() const = 0;
    uint8_t LabelCode() const { return ClassType().Label; }
    uint8_t NeededVersion() const override { return gv89a; }
    // Reads the introducer and label, then the extension's own data.
    void LoadFromStream(TStream& stream) override;
    // Writes the introducer and label, then the extension's own data.
    void SaveToStream(TStream& stream) override;

protected:
    virtual void LoadData(TStream& stream) = 0;
    virtual void SaveData(TStream& stream) = 0;
};

class TGIFGraphicControlExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass Class;
    explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
    ~TGIFGraphicControlExtension() override;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    uint8_t BlockSize = 4;
    uint8_t PackedFields = 0;  // 4-2 disposal method, 1 user input, 0 transparent colour
    uint16_t DelayTime = 0;    // hundredths of a second
    uint8_t TransparentColorIndex = 0;
    uint8_t Terminator = 0;

    bool Transparent() const { return (PackedFields & 1) != 0; }
    void SetTransparent(bool value);
    int TransparentIndex() const { return TransparentColorIndex; }
    void SetTransparentIndex(int value);
    int Delay() const { return DelayTime; }
    void SetDelay(int value) { DelayTime = static_cast<uint16_t>(value); }
    bool UserInput() const { return (PackedFields & 2) != 0; }
    int DisposalMethod() const { return (PackedFields >> 2) & 7; }
    void SetDisposalMethod(int value)
    {
        PackedFields = static_cast<uint8_t>((PackedFields & ~0x1C) | ((value * 4) & 0x1C));
    }

protected:
    void LoadData(TStream& stream) override;
    void SaveData(TStream& stream) override;
};

// Disposal methods.
constexpr int dmNone = 0, dmNoDisposal = 1, dmBackground = 2, dmPrevious = 3;

class TGIFTextExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass Class;
    using TGIFExtension::TGIFExtension;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    uint8_t BlockSize = 12;
    uint16_t Left = 0, Top = 0, GridWidth = 0, GridHeight = 0;
    uint8_t CellWidth = 0, CellHeight = 0, ForegroundColorIndex = 0, BackgroundColorIndex = 0;
    QStringList Lines;

protected:
    void LoadData(TStream& stream) override;
    void SaveData(TStream& stream) override;
};

class TGIFCommentExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass Class;
    using TGIFExtension::TGIFExtension;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    QStringList Lines;

protected:
    void LoadData(TStream& stream) override;
    void SaveData(TStream& stream) override;
};

class TGIFApplicationExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass Class;
    using TGIFExtension::TGIFExtension;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    // The 8-byte Application Identifier followed by the 3-byte Authentication Code.
    TGIFAppId AppId{};

protected:
    void LoadData(TStream& stream) override;
    void SaveData(TStream& stream) override;
    // The data sub-blocks behind the identifier. The generic class, which reads
    // an extension of a layout it does not know, passes over them and writes
    // none.
    virtual void LoadBody(TStream& stream);
    virtual void SaveBody(TStream& stream);
};

// The looping extension ("NETSCAPE2.0", "ANIMEXTS1.0").
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    static const TGIFExtensionClass Class;
    explicit TGIFAppExtNSLoop(TGIFSubImage* frame);
    const TGIFExtensionClass& ClassType() const override { return Class; }

    uint16_t LoopCount = 0;   // 0: for ever
    uint32_t BufferSize = 0;  // 0: not given

protected:
    void LoadBody(TStream& stream) override;
    void SaveBody(TStream& stream) override;
};

// One raw data sub-block.
struct TGIFBlock {
    QByteArray Bytes;
    int Size() const { return static_cast<int>(Bytes.size()); }
};

// Any other application extension, kept as its raw sub-blocks.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    static const TGIFExtensionClass Class;
    using TGIFApplicationExtension::TGIFApplicationExtension;
    const TGIFExtensionClass& ClassType() const override { return Class; }

    std::vector<TGIFBlock> Blocks;

protected:
    void LoadBody(TStream& stream) override;
    void SaveBody(TStream& stream) override;
};

// Text lines stored as data sub-blocks: each sub-block is one line, cut at its
// first zero byte; read until the zero-size block or the end of the stream.
QStringList ReadTextLines(TStream& stream);
