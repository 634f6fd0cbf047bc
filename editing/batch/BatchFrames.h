#pragma once
// Pictures of several frames in a batch: an animated GIF gets the batch's edit
// frame by frame, each frame keeping its delay, disposal, transparency and
// extensions and its rectangle moved as the edit moves the picture. Each
// frame is edited as it shows (the frames before it composed under it), and
// its own pixels are taken back from the result and given a palette of their
// own. An edit that cannot follow the frames leaves the file as it was.

#include <QString>
#include <functional>

class TBitmap;
class TGraphic;
class TGIFImage;

// How an edit moves the pixels of a picture. Whole: it cannot be done frame by
// frame (a border around the picture, a text stamped once on it).
enum class FrameGeometry { Whole, Same, FlipHorizontal, FlipVertical, TurnRight, TurnLeft, Scale };

// The number of frames that hold pixels; 1 for a picture that is not a GIF.
int FrameCountOf(const TGraphic& picture);

// Applies edit to every frame of the picture, moving the frames as geometry
// says (the new size of the screen is the size edit gives the first frame).
// shown receives each edited frame as it shows. False, the picture unchanged,
// for Whole and when edit gives the first frame a size the geometry does not
// (a filter that trims the border). Raises EInvalidGraphicOperation when a
// later frame's size differs from the first's; the picture is then partly
// edited and must not be written.
bool EditFrames(TGIFImage& picture, FrameGeometry geometry, const std::function<void(TBitmap&)>& edit,
                const std::function<void(const TBitmap&)>& shown);

// The number of pages (image directories) of a TIFF file, counted without
// decoding them; 1 for any other file and for a TIFF whose directories cannot
// be walked to their end.
int TiffPageCount(const QString& fileName);

// Applies edit (none: the pages stay as they are) to every page of the TIFF
// file source, each page on its own, and writes them all to target through
// the platform's atomic replace; shown receives each edited page. False,
// nothing written, when target is not a TIFF. Errors of reading and writing
// pass on.
bool EditTiffPages(const QString& source, const QString& target, const std::function<void(TBitmap&)>& edit,
                   const std::function<void(const TBitmap&)>& shown);

// Whether an edit of this geometry can be done frame by frame and a file of
// target's name keeps the frames (a GIF).
bool FramesWritable(FrameGeometry geometry, const QString& target);
