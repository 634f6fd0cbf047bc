// Making an animated GIF smaller before it is written: colour tables sorted by
// use, useless transparency and extensions removed, pixels that repeat the
// previous frame made transparent, transparent borders trimmed.

#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifImage.h"
#include "formats/gif/GifWrite.h"

#include <algorithm>
#include <mutex>

namespace {

// Shrinks a picture in passes that OptimizeFrames picks by option bits and runs in a fixed order.
// The small helpers answer questions about a frame's index pixels, disposal, rectangle, colours
// and extensions. MaskRepeatedPixels turns pixels that repeat an earlier frame into transparent
// ones, and TrimTransparentBorder then cuts the clear edges this leaves behind, so merging has to
// run before trimming. The frames are edited in place, and a frame whose pixels change drops its
// rendered bitmap. Painters must be stopped first, because they read the same frames.
bool UsesIndex(const TGIFSubImage& frame, int index)
{
    return std::find(frame.Pixels.begin(), frame.Pixels.end(), static_cast<uint8_t>(index)) != frame.Pixels.end();
}

// A frame without a control extension counts as dmNone, so a result of dmBackground or dmPrevious
// also tells the caller that ControlExtension is not null.
int DisposalOf(const TGIFSubImage& frame)
{
    return frame.ControlExtension ? frame.ControlExtension->DisposalMethod() : dmNone;
}

// Right and Bottom are exclusive, as in the pixel loops below, so rectangles that share an edge
// still count as covered.
bool Covers(const TRect& outer, const TRect& inner)
{
    return outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right
        && outer.Bottom >= inner.Bottom;
}

// The colour of an index of a map, as red + green x 256 + blue x 65536; -1 for
// an index past the map.
int TripleAt(const TGIFColorMap& map, int index)
{
    // Pixels may hold indexes beyond the table; -1 cannot equal a packed colour, since those are 0
    // or more.
    if (index >= map.Count)
        return -1;
    const uint8_t* entry = &map.Entries[static_cast<size_t>(index) * 3];
    // Red 10, green 20, blue 30 gives 10 + 5120 + 1966080 = 1971210.
    return entry[0] | entry[1] << 8 | entry[2] << 16;
}

bool IsRemovableExtension(const TGIFExtension& extension, int frameIndex, int frameCount)
{
    if (dynamic_cast<const TGIFCommentExtension*>(&extension) || dynamic_cast<const TGIFTextExtension*>(&extension))
        return true;
    // Tested before the general application extension below, so that the loop extension is kept on
    // the first frame of an animation; on later frames, or with a single frame, it can go.
    if (dynamic_cast<const TGIFAppExtNSLoop*>(&extension))
        return !(frameIndex == 0 && frameCount > 1);
    return dynamic_cast<const TGIFApplicationExtension*>(&extension) != nullptr;
}

}  // namespace

// Finds the first and last column, then the first and last row, holding something other than the
// transparent index, and keeps the block between them. With Width 5 and columns 0 and 4 clear,
// left is 1, right is 3, the new width is 3 and the frame's Left grows by 1.
void TGIFSubImage::TrimTransparentBorder()
{
    if (IsEmpty() || !Transparent)
        return;
    const auto index = static_cast<uint8_t>(TransparentIndex());
    const auto at = [&](int x, int y) {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    };
    const auto columnClear = [&](int x) {
        for (int y = 0; y < Height; ++y)
            if (at(x, y) != index)
                return false;
        return true;
    };
    int left = 0;
    while (left < Width && columnClear(left))
        ++left;
    // The whole frame is transparent. Leaving here also guarantees that a visible pixel exists,
    // which is what stops the three later scans; they have no bounds check of their own.
    if (left == Width) {
        Clear();
        return;
    }
    int right = Width - 1;
    while (columnClear(right))
        --right;
    const auto rowClear = [&](int y) {
        // The columns outside left and right are already known to be clear, so the row test can
        // skip them.
        for (int x = left; x <= right; ++x)
            if (at(x, y) != index)
                return false;
        return true;
    };
    int top = 0;
    while (rowClear(top))
        ++top;
    int bottom = Height - 1;
    while (rowClear(bottom))
        --bottom;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // The block is copied out before SetFrameRect, because the offsets into the old pixels depend
    // on the old Width.
    TPixelBuffer block(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(&Pixels[static_cast<size_t>(top + y) * static_cast<size_t>(Width) + static_cast<size_t>(left)],
                    width, &block[static_cast<size_t>(y) * static_cast<size_t>(width)]);
    SetFrameRect(Left + left, Top + top, width, height);
    Pixels = std::move(block);
    // A bitmap rendered earlier still has the old size and must be made again.
    FreeBitmap();
}

// Compares the two frames where they overlap on the logical screen and replaces matching pixels
// with an index that shows nothing, so the earlier picture shows through. The replacement index is
// chosen at the first match, so a frame without repeats gains neither a table entry nor an
// extension.
void TGIFSubImage::MaskRepeatedPixels(TGIFSubImage* previous)
{
    if (!previous || IsEmpty() || previous->IsEmpty())
        return;
    const int previousDisposal = DisposalOf(*previous);
    // A previous frame that is cleared or undone after its display is no longer on the screen, so
    // nothing of it could show through.
    if (previousDisposal == dmBackground || previousDisposal == dmPrevious)
        return;
    const TRect own = BoundsRect(), before = previous->BoundsRect();
    const TRect area = Rect(std::max(own.Left, before.Left), std::max(own.Top, before.Top),
                            std::min(own.Right, before.Right), std::min(own.Bottom, before.Bottom));
    if (area.Right <= area.Left || area.Bottom <= area.Top)
        return;

    TGIFColorMap& map = EffectiveColorMap();
    TGIFColorMap& previousMap = previous->EffectiveColorMap();
    const bool wasTransparent = Transparent;
    int replacement = wasTransparent ? TransparentIndex() : -1;
    // Making the frame transparent may need one more table entry, and an index is one byte, so a
    // table of 256 colours has no room. A frame that is already transparent reuses its index and
    // needs no room.
    if (!wasTransparent && (map.Count < 1 || map.Count > 255))
        return;
    // An index that shows nothing: a transparent index of another frame shown
    // with the global table when this frame's pixels do not use it, else black
    // added to the table.
    const auto makeReplacement = [&]() {
        // Frames sharing the global table can share one transparent entry as well, which saves
        // adding a black for each of them.
        if (LocalColorMap.Count == 0 && Picture) {
            for (int i = 0; i < Picture->FrameList.Count(); ++i) {
                const TGIFSubImage* other = Picture->Frame(i);
                const int index = other->TransparentIndex();
                if (other != this && other->Transparent && other->LocalColorMap.Count == 0 && index < map.Count
                    && !UsesIndex(*this, index))
                    return index;
            }
        }
        return map.Add(RGB(0, 0, 0));
    };

    const bool sameMap = &map == &previousMap;
    // -1 equals no pixel value, so an opaque previous frame skips nothing in the test below.
    const int previousTransparent = previous->Transparent ? previous->TransparentIndex() : -1;
    for (int y = area.Top; y < area.Bottom; ++y) {
        // Both row pointers are shifted by their frame's Left, so the same screen column x
        // addresses the matching pixel in each.
        uint8_t* row = RowPixels(y - Top) - Left;
        const uint8_t* previousRow = previous->RowPixels(y - previous->Top) - previous->Left;
        for (int x = area.Left; x < area.Right; ++x) {
            const int pixel = row[x];
            const int previousPixel = previousRow[x];
            // Where the previous frame is transparent, the visible colour comes from something
            // older, so an equal index or colour proves nothing.
            if (pixel == replacement || previousPixel == previousTransparent)
                continue;
            // With one shared table, equal indexes are enough. With two tables the colours are
            // compared, and the test for 0 or more keeps two indexes past their tables, both -1,
            // from counting as equal.
            const bool equal = sameMap
                ? pixel == previousPixel
                : TripleAt(map, pixel) >= 0 && TripleAt(map, pixel) == TripleAt(previousMap, previousPixel);
            if (!equal)
                continue;
            if (replacement < 0)
                replacement = makeReplacement();
            row[x] = static_cast<uint8_t>(replacement);
        }
    }
    if (!wasTransparent && replacement >= 0) {
        // The lines below dereference ControlExtension, so they rely on the new extension having
        // registered itself with the frame when it was constructed.
        if (!ControlExtension)
            Extensions.Add(std::make_unique<TGIFGraphicControlExtension>(this));
        ControlExtension->SetTransparent(true);
        ControlExtension->SetTransparentIndex(replacement);
    }
    FreeBitmap();
}

// The order of the passes matters: sorting renumbers colours first, unused transparency goes
// before merging adds new transparency, trimming follows merging, and the last cleanup sees the
// extensions and empty frames that the others leave.
void TGIFImage::OptimizeFrames(uint8_t options, int reductionMethod, int, int)
{
    if (Empty())
        return;
    // No painter may read the frames while they change.
    PaintStop();
    // Taken after PaintStop, not before: a painter thread needs this lock to remove itself from
    // the list, and PaintStop waits for that.
    std::lock_guard<std::recursive_mutex> lock(PaintersLock);
    const QString message = QStringLiteral("Optimizing...");
    // Six units per frame: one for sorting, two for the first cleanup, and one each for merging,
    // trimming and the last cleanup. With 10 frames, 15 units report 25 percent. Skipped passes
    // and deleted frames leave the sum short, and the closing report supplies the 100.
    const int total = 6 * FrameList.Count();
    int work = 0;
    const auto visited = [&](int units) {
        work += units;
        ReportProgress(psRunning, work * 100 / total, false, message);
    };
    ReportProgress(psStarting, 0, false, message);
    try {
        if (options & ooSortColorTables) {
            if (Header.GlobalColorMap.Count > 0)
                Header.GlobalColorMap.SortByUse();
            for (int i = 0; i < FrameList.Count(); ++i) {
                if (Frame(i)->LocalColorMap.Count > 0)
                    Frame(i)->LocalColorMap.SortByUse();
                visited(1);
            }
        }
        if (options & ooCleanupFrames) {
            // Done for the whole list before the next loop, which asks whether the following frame
            // is transparent.
            for (int i = 0; i < FrameList.Count(); ++i) {
                TGIFSubImage* frame = Frame(i);
                if (frame->Transparent && frame->ControlExtension && !UsesIndex(*frame, frame->TransparentIndex()))
                    frame->ControlExtension->SetTransparent(false);
                visited(1);
            }
            for (int i = 0; i < FrameList.Count(); ++i) {
                TGIFSubImage* frame = Frame(i);
                if (i + 1 < FrameList.Count()) {
                    const TGIFSubImage* next = Frame(i + 1);
                    const int disposal = DisposalOf(*frame);
                    // An opaque next frame that covers this one paints over its whole area, so
                    // clearing or restoring that area first would not be seen.
                    if ((disposal == dmBackground || disposal == dmPrevious) && !next->Transparent
                        && Covers(next->BoundsRect(), frame->BoundsRect()))
                        frame->ControlExtension->SetDisposalMethod(dmNone);
                }
                visited(1);
            }
        }
        if (options & ooMergeFrames) {
            // Runs from the last frame back, so that frame p still has its real pixels when b is
            // compared with it. Going forward, p would already be full of transparent pixels,
            // which match nothing.
            for (int b = FrameList.Count() - 1; b >= 1; --b) {
                int p = b - 1;
                // A frame that restores the previous picture leaves no trace, so the search goes
                // further back: if frame 2 is such a frame, frame 3 is compared with frame 1.
                while (p >= 1 && DisposalOf(*Frame(p)) == dmPrevious)
                    --p;
                Frame(b)->MaskRepeatedPixels(Frame(p));
                visited(1);
            }
        }
        if (options & ooTrimFrames) {
            // Backwards, because Delete shifts the frames behind the deleted one.
            for (int i = FrameList.Count() - 1; i >= 0; --i) {
                TGIFSubImage* frame = Frame(i);
                if (!frame->IsEmpty() && frame->Transparent) {
                    // Read before trimming, which may clear the frame. It already includes time
                    // handed down from deleted later frames, so a run of empty frames adds up.
                    const int delay = frame->ControlExtension ? frame->ControlExtension->Delay() : 0;
                    frame->TrimTransparentBorder();
                    if (frame->IsEmpty()) {
                        if (i > 0 && Frame(i - 1)->Transparent && Frame(i - 1)->ControlExtension) {
                            TGIFGraphicControlExtension* control = Frame(i - 1)->ControlExtension;
                            // Capped at the largest 16-bit value: 65000 + 1000 becomes 65535.
                            control->SetDelay(std::min(control->Delay() + delay, 0xFFFF));
                        }
                        FrameList.Delete(i);
                    }
                }
                visited(1);
            }
        }
        if (options & ooCleanupFrames) {
            // Frame 0 comes last, so the test of its loop extension uses the frame count left
            // after the other deletions.
            for (int i = FrameList.Count() - 1; i >= 0; --i) {
                TGIFSubImage* frame = Frame(i);
                for (int e = frame->Extensions.Count() - 1; e >= 0; --e)
                    if (IsRemovableExtension(*frame->Extensions[e], i, FrameList.Count()))
                        frame->Extensions.Delete(e);
                const bool single = FrameList.Count() == 1;
                // The control extension is dropped when it carries no delay, transparency, user
                // input or disposal that matters; for a single frame, delay and disposal do not
                // matter because nothing follows it.
                if (TGIFGraphicControlExtension* control = frame->ControlExtension; control
                    && (control->Delay() == 0 || single) && !control->Transparent() && !control->UserInput()
                    && (control->DisposalMethod() < dmBackground || single))
                    frame->Extensions.Remove(control);
                if (frame->IsEmpty() && frame->Extensions.Count() == 0)
                    FrameList.Delete(i);
                visited(1);
            }
        } else if ((options & ooReducePalette) && reductionMethod == 9) {
            RaiseGifError(GifText::InvalidReduction);
        }
    } catch (...) {
        // The progress display is closed on failure too, before the error goes on to the caller.
        ReportProgress(psEnding, 0, true, message);
        throw;
    }
    ReportProgress(psEnding, 100, true, message);
}
