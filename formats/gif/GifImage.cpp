/*
 * Keeps a GIF picture's header, frames, palette and composed bitmap in step, and copies the
 * picture to and from other graphics and the clipboard. Add appends a frame, calls
 * FreeComposedBitmap and raises the change notice; ComposedBitmap makes an image of frame 0 on
 * request and keeps it in bitmap_. GetPalette may fill CachedPalette, which SetPalette replaces.
 * Notices sent through ReportProgress and NotifyChange are dropped off the user-interface thread.
 * Painters are stopped before the frames they draw are cleared.
 */
#include "formats/gif/GifImage.h"

#include "formats/gif/GifLookup.h"
#include "formats/gif/GifPainter.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/win/Clipboard.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <QScopedValueRollback>

bool PaletteDisplay = false;

namespace {

inline const char* const FailedClipboard = "Failed to store GIF on clipboard";
inline const char* const UnsupportedClipboard = "Unsupported clipboard format";

unsigned GifClipboardFormat()
{
    return TPicture::RegisterClipboardFormatName(QString::fromLatin1(GIFClipboardFormatName));
}

bool OnUserInterfaceThread()
{
    // Without an application object there is no thread to compare with, so every thread counts as
    // the user-interface thread.
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

}  // namespace

// Header and FrameList receive this picture while the members declared after them are not yet
// built, so their constructors may keep the pointer but must not use those members.
TGIFImage::TGIFImage() : Header(this), FrameList(this) { Clear(); }

TGIFImage::~TGIFImage()
{
    // The handlers go first, so that stopping the painters and clearing cannot call back into the
    // owner of a half-destroyed picture.
    WarningHandler = nullptr;
    OnChange = nullptr;
    OnProgress = nullptr;
    PaintStop();
    {
        // Painters without a thread of their own that are still listed (one
        // whose loop is running further up this thread's stack) forget us.
        std::lock_guard lock(PaintersLock);
        for (TGIFPainter* painter : Painters)
            painter->Picture = nullptr;
        Painters.clear();
    }
    Clear();
}

void TGIFImage::Clear()
{
    PaintStop();
    FreeComposedBitmap();
    FrameList.Clear();
    Header.Clear();
    SetPalette(nullptr);
}

void TGIFImage::SetWidth(int width)
{
    // All frames are checked before anything changes, so a refused width leaves the picture as it
    // was. A frame with Left 10 and Width 50 allows 60 but not 59.
    for (int i = 0; i < FrameList.Count(); ++i)
        if (Frame(i)->Left + Frame(i)->Width > width)
            RaiseGifError(GifText::WidthTooSmall);
    if (width == Header.ScreenWidth)
        return;
    Header.ScreenWidth = width;
    FreeComposedBitmap();
    Changed();
}

void TGIFImage::SetHeight(int height)
{
    for (int i = 0; i < FrameList.Count(); ++i)
        if (Frame(i)->Top + Frame(i)->Height > height)
            RaiseGifError(GifText::HeightTooSmall);
    if (height == Header.ScreenHeight)
        return;
    Header.ScreenHeight = height;
    FreeComposedBitmap();
    Changed();
}

// ---- copying

void TGIFImage::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    if (const auto* gif = dynamic_cast<const TGIFImage*>(&source)) {
        CopyFrom(*gif);
        return;
    }
    Clear();
    auto frame = std::make_unique<TGIFSubImage>(this);
    // The frame joins the list only once it is filled, so a failed import leaves no partial frame.
    // The old content is already gone by then.
    try {
        frame->Assign(source);
    } catch (const EConvertError&) {
        frame.reset();
        TGraphic::Assign(source);
        return;
    }
    Add(std::move(frame));
}

// The source's progress event and warning handler serve while its frames are
// copied; this picture keeps its own handlers afterwards.
void TGIFImage::CopyFrom(const TGIFImage& source)
{
    Clear();
    // The rollbacks put this picture's own handlers back on every way out, an exception included.
    const QScopedValueRollback progress(OnProgress, source.OnProgress);
    const QScopedValueRollback warning(WarningHandler, source.WarningHandler);

    const QString message = QStringLiteral("Copying...");
    ReportProgress(psStarting, 0, false, message);
    try {
        Header.Assign(source.Header);
        PainterPriority = source.PainterPriority;
        FillColor = source.FillColor;
        DrawOptions = source.DrawOptions;
        ReductionMethod = source.ReductionMethod;
        DitherMethod = source.DitherMethod;
        StillFrame = source.StillFrame;
        OnAnimationStart = source.OnAnimationStart;
        OnFrameShow = source.OnFrameShow;
        OnFrameShown = source.OnFrameShown;
        OnAnimationLoop = source.OnAnimationLoop;
        OnAnimationEnd = source.OnAnimationEnd;
        const int count = source.FrameList.Count();
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(this);
            frame->Assign(*source.Frame(i));
            Add(std::move(frame));
            ReportProgress(psRunning, (i + 1) * 100 / count, false, message);
        }
        // The screen grows to hold every frame: with a screen width of 100, a frame at Left 80
        // with Width 40 makes it 120. The fields are set directly, without SetWidth's checks and
        // notices.
        for (int i = 0; i < FrameList.Count(); ++i) {
            Header.ScreenWidth = std::max(Header.ScreenWidth, Frame(i)->Left + Frame(i)->Width);
            Header.ScreenHeight = std::max(Header.ScreenHeight, Frame(i)->Top + Frame(i)->Height);
        }
    } catch (...) {
        // Listeners get an ending for every start, even on failure. Frames copied so far stay in
        // the picture.
        ReportProgress(psEnding, 0, false, message);
        throw;
    }
    ReportProgress(psEnding, 100, false, message);
}

void TGIFImage::AssignTo(TGraphic& dest) const
{
    auto* bitmap = dynamic_cast<TBitmap*>(&dest);
    if (!bitmap) {
        TGraphic::AssignTo(dest);
        return;
    }
    // The composed bitmap is a cache: making it changes nothing a caller sees.
    TBitmap* composed = const_cast<TGIFImage*>(this)->ComposedBitmap();
    bitmap->Assign(composed ? *composed : TBitmap());
}

int TGIFImage::Add(std::unique_ptr<TGIFSubImage> frame)
{
    const int index = FrameList.Add(std::move(frame));
    FreeComposedBitmap();
    Changed();
    return index;
}

// ---- notices

void TGIFImage::ReportWarning(const void* sender, int severity, const QString& message)
{
    if (WarningHandler)
        WarningHandler(sender, severity, message);
}

void TGIFImage::ReportProgress(TProgressStage stage, int percent, bool redrawNow, const QString& message)
{
    if (OnUserInterfaceThread())
        Progress(stage, static_cast<uint8_t>(percent), redrawNow, Rect(0, 0, 0, 0), message);
}

void TGIFImage::NotifyChange()
{
    if (OnUserInterfaceThread())
        Changed();
}

// ---- palettes

bool TGIFImage::DitherWanted() const
{
    // The default options 0x068F hold both dither bits, so by default frames are dithered only on
    // a palette display.
    return (DrawOptions & goDitherFrames) && (!(DrawOptions & goDitherOnPaletteDisplay) || PaletteDisplay);
}

HPALETTE TGIFImage::GetPalette()
{
    // Frame 0 is asked for its palette further down; if that leads back here, neither side has a
    // colour table, and raising ends the recursion.
    if (inPaletteQuery_)
        RaiseGifError(GifText::NoColorTable);
    if (CachedPalette)
        return CachedPalette;
    const QScopedValueRollback inQuery(inPaletteQuery_, true);
    // The web palette wins over the global table. Frame 0's palette is the last resort and is not
    // cached, so the next call asks the frame again.
    if (DitherWanted())
        CachedPalette = MakeWebPalette();
    else if (Header.GlobalColorMap.Count > 0)
        CachedPalette = Header.GlobalColorMap.ToPalette();
    else
        return FrameList.Count() > 0 ? Frame(0)->Palette() : nullptr;
    return CachedPalette;
}

// The composed bitmap is kept in 24 bits, so it has no palette of its own: any
// change of palette frees it, to be composed again with the new colours.
void TGIFImage::SetPalette(const HPALETTE& palette)
{
    if (palette == CachedPalette)
        return;
    CachedPalette = palette;
    if (bitmap_) {
        FreeComposedBitmap();
        PaletteModified = true;
        Changed();
    }
}

// ---- clipboard

void TGIFImage::SaveToClipboardFormat(unsigned& format, QByteArray& data, std::vector<TRGBQuad>& palette)
{
    // An empty picture leaves the three outputs and the clipboard untouched.
    if (Empty())
        return;
    TBitmap* composed = ComposedBitmap();
    composed->SaveToClipboardFormat(format, data, palette);
    TMemoryStream stream;
    SaveToStream(stream);
    if (!Win::SetClipboardPictureData(composed->ToQImage(), QString::fromLatin1(GIFMimeType), stream.Bytes()))
        RaiseGifError(FailedClipboard);
}

void TGIFImage::LoadFromClipboardFormat(unsigned format, const QByteArray& data, const std::vector<TRGBQuad>& palette)
{
    if (format == GifClipboardFormat()) {
        TMemoryStream stream(data);
        LoadFromStream(stream);
        return;
    }
    // Raised before anything is cleared, so an unsupported format leaves the picture intact.
    if (format != CF_BITMAP && format != CF_DIB)
        RaiseGifError(UnsupportedClipboard);
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(format, data, palette);
    Assign(bitmap);
}

// ---- composed bitmap

std::unique_ptr<TBitmap> TGIFImage::NewScreenBitmap()
{
    auto bitmap = std::make_unique<TBitmap>(Width(), Height(), pf24bit);
    bitmap->OnChange = [this](void*) { NotifyChange(); };
    return bitmap;
}

TBitmap* TGIFImage::ComposedBitmap()
{
    if (Empty() || bitmap_)
        return bitmap_.get();
    TGIFSubImage* first = Frame(0);
    std::unique_ptr<TBitmap> bitmap;
    // A first frame the size of the screen needs no drawing: its bitmap is copied, so the picture
    // owns a separate one. Otherwise the frame is drawn onto a new screen bitmap.
    if (first->Width == Width() && first->Height == Height() && first->FrameBitmap()) {
        bitmap = std::make_unique<TBitmap>(*first->FrameBitmap());
        bitmap->OnChange = [this](void*) { NotifyChange(); };
    } else {
        bitmap = NewScreenBitmap();
        first->DrawFrame(bitmap->Canvas(), Rect(0, 0, Width(), Height()), false, false);
    }
    // Stored only when finished; if drawing throws, bitmap_ stays empty and the next call starts
    // again.
    bitmap_ = std::move(bitmap);
    return bitmap_.get();
}

TBitmap* TGIFImage::NewComposedBitmap()
{
    // Unlike ComposedBitmap, this draws no frame into a bitmap it has to create; the caller fills
    // it.
    if (!bitmap_)
        bitmap_ = NewScreenBitmap();
    return bitmap_.get();
}

void TGIFImage::FreeComposedBitmap() { StopDraw(); }

// ---- registration

void RegisterGIFUnit()
{
    const TGraphicClass gifClass = GraphicClassOf<TGIFImage>(QStringLiteral("TGIFImage"));
    TPicture::RegisterFileFormat(QStringLiteral("GIF"), QStringLiteral("GIF Image"), gifClass);
    TPicture::RegisterClipboardFormat(GifClipboardFormat(), gifClass);
    // The screen can be asked only once a QGuiApplication exists; before that PaletteDisplay keeps
    // its value. A depth of 8 bits counts as a palette display, 16 does not.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            PaletteDisplay = screen->depth() < 9;
}
