#pragma once
// TGIFImage: a GIF picture. It owns the header and the frames of the GIF model,
// reads them from a stream, renders frames to bitmaps and draws itself.

#include "formats/gif/GifModel.h"
#include "platform/graphics/Graphic.h"

#include <functional>
#include <mutex>

class TBitmap;

// DrawOptions bits.
enum : uint16_t {
    goDrawInThread = 0x001,
    goDrawTransparent = 0x002,
    goPlayAnimation = 0x004,
    goRepeatAnimation = 0x008,
    goRepeatForever = 0x010,
    goCheckCanvas = 0x020,
    goPaintOnCanvas = 0x040,
    goResetOnRepeat = 0x080,
    goTileFrames = 0x100,
    goDitherFrames = 0x200,
    goDitherOnPaletteDisplay = 0x400,
};
constexpr uint16_t GIFDefaultDrawOptions = 0x068F;

// OptimizeFrames options.
enum : uint8_t {
    ooTrimFrames = 0x01,
    ooMergeFrames = 0x02,
    ooCleanupFrames = 0x04,
    ooSortColorTables = 0x08,
    ooReducePalette = 0x10,
};

// The screen shows at most 256 colours; set once at start-up, false until then.
extern bool PaletteDisplay;

// Receives the unit's warnings: the sender (an item, list or colour map), the
// severity (always 1) and the message.
using TGIFWarning = std::function<void(const void* sender, int severity, const QString& message)>;

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;

    QString ClassName() const override { return QStringLiteral("TGIFImage"); }

    TGIFHeader Header;
    TGIFImageList FrameList;
    HPALETTE CachedPalette;
    uint16_t DrawOptions = GIFDefaultDrawOptions;
    // Frame drawn when the picture is not animated; -1 or out of range: frame 0.
    int StillFrame = -1;
    TGIFWarning WarningHandler;
    bool PaletteModified = false;
    // 0 dictionary (LZW) encoder, 1 run-length encoder.
    uint8_t Encoder = 0;
    // Guards the painter list; recursive, as a colour change made while the list
    // is held takes it again.
    std::recursive_mutex PaintersLock;

    void Clear();
    int Width() const override { return Header.ScreenWidth; }
    int Height() const override { return Header.ScreenHeight; }
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    bool Empty() const override { return FrameList.Count() == 0; }
    TGIFSubImage* Frame(int index) const { return FrameList[index]; }

    // Reads a whole GIF stream. On an error the stream goes back to where the
    // load began, the picture keeps what was read, and the error passes on.
    void LoadFromStream(TStream& stream) override;
    // Writes the picture as a GIF stream; a picture without frames raises
    // GIFException "Unsupported GIF version".
    void SaveToStream(TStream& stream) override;
    // Makes an animation smaller before it is written; options are oo... flags.
    void OptimizeFrames(uint8_t options, int reductionMethod, int bits, int ditherMethod);

    void ReportWarning(const void* sender, int severity, const QString& message);
    void ReportProgress(TProgressStage stage, int percent, bool redrawNow, const QString& message);
    void NotifyChange() { Changed(); }

    HPALETTE GetPalette();
    void SetPalette(const HPALETTE& palette);
    bool DitherWanted() const;

    // Frame 0 on the logical screen; nullptr for an empty picture.
    TBitmap* ComposedBitmap();
    TBitmap* NewComposedBitmap();
    void FreeComposedBitmap();
    TBitmap* Bitmap() const { return bitmap_.get(); }

    // Draws the still frame (StillFrame, else frame 0) into rect, which stands
    // for the whole logical screen, tiled and transparent as DrawOptions say.
    void Draw(TCanvas& canvas, const TRect& rect) override;

private:
    std::unique_ptr<TBitmap> NewScreenBitmap();

    std::unique_ptr<TBitmap> bitmap_;
    bool drawing_ = false;
    bool inPaletteQuery_ = false;
};
