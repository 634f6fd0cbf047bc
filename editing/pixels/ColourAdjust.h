#pragma once
// The colour adjustments of the Color tab. Each routine changes a bitmap in
// place, row by row (3 bytes a pixel), moves the gauge per row and lets the
// message queue run as it goes. Every channel of the result is a function of
// its own byte (saturation: of its byte and the pixel's mean), so each routine
// builds a 256-entry table once and looks every byte up in it.

#include "editing/pixels/PixelProgress.h"

class TBitmap;

// c' = trunc((c / 100) * amount + c), limited to 0..255: +100 doubles every
// channel, -60 keeps 40 %.
void PrepareBitmapBright(TBitmap& bitmap, double amount, PixelProgress& progress);

// The factor of a contrast amount: amount / 10 + 1 above 0, 1 - sqrt(-amount) / 10 below.
double ContrastFactor(int amount);
// c' = 128 + trunc((c - 128) * factor), limited to 0..255. An amount of 0
// returns at once, the bitmap and the gauge untouched. pivotMiddle: the pivot
// is 128 for every channel (the only pivot there is).
void PreparationContrastImage(TBitmap& bitmap, int amount, bool pivotMiddle, PixelProgress& progress);

// With avg = (R + G + B) div 3: c' = c - round((c - avg) * percent / 100),
// halves to even, limited to 0..255. 100 gives grey, 0 keeps the picture,
// below 0 the colours grow stronger.
void PrepareBitmapBWPersent(TBitmap& bitmap, int percent, PixelProgress& progress);

// Gamma 0 counts as 0.01; c' = round(255 * (c / 255) ^ (1 / gamma)), halves to
// even, 0 staying 0.
void PreparationGammaImage(TBitmap& bitmap, double gamma, PixelProgress& progress);

// Each channel c' = trunc(c - (c / 100) * percent), limited to 0..255: a
// percent of -20 raises the channel by 20 %.
void PrepareBitmapChanal(TBitmap& bitmap, int red, int green, int blue, PixelProgress& progress);
