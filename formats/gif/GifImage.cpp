#include "formats/gif/GifImage.h"

#include "formats/gif/GifLookup.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QScopedValueRollback>

bool PaletteDisplay = false;

TGIFImage::TGIFImage() : Header(this), FrameList(this)
{
    Clear();
}

TGIFImage::~TGIFImage()
{
    WarningHandler = nullptr;
    OnChange = nullptr;
    OnProgress = nullptr;
    Clear();
}

void TGIFImage::Clear()
{
    FreeComposedBitmap();
    FrameList.Clear();
    Header.Clear();
    SetPalette(nullptr);
}

void TGIFImage::SetWidth(int width)
{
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

void TGIFImage::SaveToStream(TStream&)
{
    throw EInvalidGraphicOperation(QStringLiteral("Writing GIF pictures is not available"));
}

void TGIFImage::ReportWarning(const void* sender, int severity, const QString& message)
{
    if (WarningHandler)
        WarningHandler(sender, severity, message);
}

void TGIFImage::ReportProgress(TProgressStage stage, int percent, bool redrawNow, const QString& message)
{
    Progress(stage, static_cast<uint8_t>(percent), redrawNow, Rect(0, 0, 0, 0), message);
}

bool TGIFImage::DitherWanted() const
{
    return (DrawOptions & goDitherFrames) && (!(DrawOptions & goDitherOnPaletteDisplay) || PaletteDisplay);
}

HPALETTE TGIFImage::GetPalette()
{
    if (inPaletteQuery_)
        RaiseGifError(GifText::NoColorTable);
    if (CachedPalette)
        return CachedPalette;
    const QScopedValueRollback inQuery(inPaletteQuery_, true);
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

std::unique_ptr<TBitmap> TGIFImage::NewScreenBitmap()
{
    auto bitmap = std::make_unique<TBitmap>(Width(), Height(), pf24bit);
    bitmap->OnChange = [this](void*) { Changed(); };
    return bitmap;
}

TBitmap* TGIFImage::ComposedBitmap()
{
    if (Empty() || bitmap_)
        return bitmap_.get();
    TGIFSubImage* first = Frame(0);
    std::unique_ptr<TBitmap> bitmap;
    if (first->Width == Width() && first->Height == Height() && first->FrameBitmap()) {
        bitmap = std::make_unique<TBitmap>(*first->FrameBitmap());
        bitmap->OnChange = [this](void*) { Changed(); };
    } else {
        bitmap = NewScreenBitmap();
        first->DrawFrame(bitmap->Canvas(), Rect(0, 0, Width(), Height()), false, false);
    }
    bitmap_ = std::move(bitmap);
    return bitmap_.get();
}

TBitmap* TGIFImage::NewComposedBitmap()
{
    if (!bitmap_)
        bitmap_ = NewScreenBitmap();
    return bitmap_.get();
}

void TGIFImage::FreeComposedBitmap()
{
    bitmap_.reset();
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect)
{
    if (drawing_ || Empty())
        return;
    const QScopedValueRollback drawing(drawing_, true);
    const int index = StillFrame >= 0 && StillFrame < FrameList.Count() ? StillFrame : 0;
    Frame(index)->DrawFrame(canvas, rect, DrawOptions & goTileFrames, DrawOptions & goDrawTransparent);
}
