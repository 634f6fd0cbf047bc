#pragma once
// TGIFImage: a GIF picture. It owns the header and the frames of the GIF model,
// reads them from a stream, imports other graphics as frames, renders frames to
// bitmaps, draws itself and animates through painters (GifPainter.h).

#include "formats/gif/GifModel.h"
#include "platform/graphics/Graphic.h"

#include <functional>
#include <mutex>
#include <vector>

class TBitmap;
class TGIFPainter;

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

// The unit's defaults, which every new picture takes.
constexpr uint16_t GIFDefaultDrawOptions = 0x068F;
constexpr uint8_t GIFDefaultReductionMethod = 6;  // web palette
constexpr int GIFDefaultPaletteBits = 8;
constexpr uint8_t GIFDefaultDitherMethod = 0;  // nearest colour
constexpr uint8_t GIFDefaultEncoder = 0;       // LZW
constexpr int GIFDefaultPainterPriority = 3;   // normal
constexpr int GIFDefaultSpeedPercent = 100;
// A frame's import and rendering report their progress every this many rows.
constexpr int ProgressRows = 32;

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

// Receives the unit's warnings: the sender (an item, list, colour map or
// painter), the severity (always 1) and the message.
using TGIFWarning = std::function<void(const void* sender, int severity, const QString& message)>;

// The MIME type under which GIF pictures go on the clipboard.
inline const char* const GIFMimeType = "image/gif";
// The name of the clipboard format of GIF streams, registered with the system
// (TPicture::RegisterClipboardFormatName) and with the picture holder.
inline const char* const GIFClipboardFormatName = "GIF Image";

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;

    QString ClassName() const override { return QStringLiteral("TGIFImage"); }

    TGIFHeader Header;
    TGIFImageList FrameList;
    HPALETTE CachedPalette;
    uint16_t DrawOptions = GIFDefaultDrawOptions;
    uint8_t ReductionMethod = GIFDefaultReductionMethod;
    int PaletteBits = GIFDefaultPaletteBits;
    uint8_t DitherMethod = GIFDefaultDitherMethod;
    uint8_t Encoder = GIFDefaultEncoder;
    int PainterPriority = GIFDefaultPainterPriority;
    // Animation speed in percent: 0 pauses a threaded animation, below 0 shows
    // its frames without pauses.
    int SpeedPercent = GIFDefaultSpeedPercent;
    // Frame drawn when the picture is not animated; -1 or out of range: frame 0.
    int StillFrame = -1;
    // Colour behind the animation; clNone: the header's background colour, or
    // the window colour without a global table.
    TColor FillColor = clNone;
    TGIFWarning WarningHandler;
    bool PaletteModified = false;
    // Copied into every painter; the sender is the painter.
    TNotifyEvent OnAnimationStart, OnFrameShow, OnFrameShown, OnAnimationLoop, OnAnimationEnd;

    // Every running painter of this picture, under PaintersLock; a painter
    // removes itself when it ends. The lock is recursive: the colour change
    // paths take it again.
    std::recursive_mutex PaintersLock;
    std::vector<TGIFPainter*> Painters;
    // The painter started by the last Draw; cleared by that painter when it ends.
    TGIFPainter* DrawPainter = nullptr;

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

    // From another GIF picture (its frames, header and drawing settings) or any
    // graphic (one frame imported from it).
    void Assign(const TGraphic& source) override;
    // A bitmap receives the composed first frame.
    void AssignTo(TGraphic& dest) const override;
    // True only for this very picture: two pictures read from the same bytes
    // are two pictures.
    bool Equals(TGraphic& graphic) override { return &graphic == this; }
    // A frame is appended as it is (the picture takes it over).
    int Add(std::unique_ptr<TGIFSubImage> frame);

    virtual void ReportWarning(const void* sender, int severity, const QString& message);
    // Progress notices reach OnProgress on the user-interface thread only; a
    // painter thread's rendering reports none.
    void ReportProgress(TProgressStage stage, int percent, bool redrawNow, const QString& message);
    void NotifyChange();

    HPALETTE GetPalette();
    void SetPalette(const HPALETTE& palette);
    bool DitherWanted() const;

    // The clipboard: the composed first frame fills the three outputs as a
    // platform bitmap does, and the whole stream goes on the clipboard beside it
    // as "image/gif". Nothing for an empty picture.
    void SaveToClipboardFormat(unsigned& format, QByteArray& data, std::vector<TRGBQuad>& palette) override;
    // "GIF Image" data loads as a GIF stream, bitmap data (CF_BITMAP, CF_DIB)
    // as one frame; any other format raises GIFException "Unsupported
    // clipboard format".
    void LoadFromClipboardFormat(unsigned format, const QByteArray& data,
                                 const std::vector<TRGBQuad>& palette) override;

    // Frame 0 on the logical screen; nullptr for an empty picture.
    TBitmap* ComposedBitmap();
    TBitmap* NewComposedBitmap();
    void FreeComposedBitmap();

    // One still frame, or an animation handed to a painter (GifPainter.cpp).
    void Draw(TCanvas& canvas, const TRect& rect) override;
    void DrawComposed(TCanvas& canvas, const TRect& rect, TBitmap& bitmap);
    // Creates a painter for the target; a painter without its own thread runs
    // its whole animation here and nullptr is returned.
    TGIFPainter* StartPainter(TGIFPainter** reference, TCanvas& canvas, uint16_t options, const TRect& rect);
    // Stops every painter and waits for the threads to end.
    void PaintStop();
    // Stops DrawPainter only.
    void StopDraw();

    // A rising number for each frame image made to be shown: the frames keep
    // the images of only the latest few (GifRender.cpp). Painters of several
    // threads make and drop them under the lock.
    uint64_t NextShownStamp() { return ++shownStamps_; }
    std::mutex& ShownImagesLock() { return shownImagesLock_; }

private:
    std::unique_ptr<TBitmap> NewScreenBitmap();
    void CopyFrom(const TGIFImage& source);

    std::unique_ptr<TBitmap> bitmap_;
    bool drawing_ = false;
    bool inPaletteQuery_ = false;
    uint64_t shownStamps_ = 0;
    std::mutex shownImagesLock_;
};

// Registers TGIFImage for "GIF" and the "GIF Image" clipboard format with the
// picture holder, and reads whether the screen is a palette display.
void RegisterGIFUnit();
