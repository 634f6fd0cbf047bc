#pragma once
// Resizing a picture bilinearly in 16.16 fixed point, and the sharpening the
// Resize command applies after it.

class PixelProgress;
class TBitmap;

// Fills target, which already has the wanted size, with source resampled
// bilinearly (both set to 24 bits; source unchanged). Equal sizes copy the
// picture. The neighbours read stay inside the source picture.
void ResampleBitmap(TBitmap& source, TBitmap& target, PixelProgress& progress);

// Target takes source's size and its picture sharpened by alpha: the border
// pixels are copied, each inner channel becomes alpha x itself minus
// (alpha - 1) / 5 x the sum of itself and its four neighbours. Raises
// EInvalidGraphicOperation "Bitmap must be at least 3x3" for a smaller source
// and "Alpha must be >1 and <6" for an alpha outside that range. Lets the
// message queue run once at the end.
void SharpenBitmap(TBitmap& source, TBitmap& target, float alpha, PixelProgress& progress);

// The alpha the Resize command sharpens with: from r = the new width x 10 /
// the loaded width, rounded.
float SharpenAlpha(int newWidth, int loadedWidth);
