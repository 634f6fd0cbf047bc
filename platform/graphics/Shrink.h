#pragma once
// A smaller copy of a picture for showing it: each pixel of the copy is the
// average of the block of source pixels it covers, made in one pass over the
// source rows, so a large picture is shown at a pane's size without a
// full-size scaling.

class TBitmap;

// A 24-bit copy of a 24 or 32-bit bitmap (alpha ignored) at width x height,
// each from 1 to the source's own size. Raises EInvalidGraphic for other
// formats and sizes.
TBitmap ShrinkBitmap(const TBitmap& source, int width, int height);
