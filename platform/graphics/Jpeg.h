#pragma once
// TJPEGImage: JPEG pictures over libjpeg. Width and height always come from the
// file's header. The picture keeps the compressed bytes; it decodes at full size
// for Assign and for what it keeps, and may decode at a reduced DCT scale only
// inside a Draw that is much smaller than the picture. A picture told its
// camera's orientation shows, decodes and measures as the camera meant it
// while its bytes stay those of the file.

#include "platform/graphics/Graphic.h"

#include <QByteArray>
#include <functional>
#include <memory>

class TBitmap;

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    QString ClassName() const override { return QStringLiteral("TJPEGImage"); }
    int Width() const override;
    int Height() const override;
    bool Empty() const override;

    int CompressionQuality = 90;  // 1..100, used when saving
    // Called while a decode runs with the percent done so far (0 to 100).
    std::function<void(int percent)> OnProgress;

    // The orientation (1 to 8, see Orientation.h) every decode, draw and size
    // of the picture follows from now on; another value counts as 1. Loading
    // and assigning a bitmap set it back to 1; assigning a JPEG picture takes
    // that picture's.
    void SetOrientation(int tag);
    int Orientation() const { return orientation_; }

    // Raises EInvalidGraphic with libjpeg's message when the data is no readable JPEG.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // From a bitmap: compresses it at CompressionQuality.
    void Assign(const TGraphic& source) override;
    // To a bitmap: a full-size 24-bit decode.
    void AssignTo(TGraphic& dest) const override;
    void Draw(TCanvas& canvas, const TRect& rect) override;

    // The decoded picture at full size (24-bit), decoded on first use.
    const TBitmap& Bitmap() const;
    // The full-size decode handed over without a copy (decoded now unless it
    // was already); the picture decodes again when asked next.
    TBitmap TakeBitmap();
    // The picture decoded at the smallest of the scales 1/8, 1/4, 1/2 and 1
    // whose size still covers width x height (24-bit).
    TBitmap DecodeCovering(int width, int height) const;

private:
    // Decodes the picture at 1/denominator of its size (1, 2, 4 or 8), in its orientation.
    std::unique_ptr<TBitmap> Decode(int denominator) const;
    // Forgets the decodes kept.
    void DropDecodes();
    // The largest denominator whose decode still covers width x height.
    int CoveringDenominator(int width, int height) const;

    QByteArray data_;
    int width_ = 0;
    int height_ = 0;
    int orientation_ = 1;
    mutable std::unique_ptr<TBitmap> bitmap_;
    mutable std::unique_ptr<TBitmap> reduced_;  // the last reduced decode for drawing
    mutable int reducedDenominator_ = 0;
};

// A JPEG file read straight from the file, a buffer of it at a time: the
// header when it opens, the pixels when asked, as TJPEGImage decodes the same
// bytes. Raises the platform's file error when the file cannot be opened and
// EInvalidGraphic as TJPEGImage does for bytes that are no readable JPEG.
class TJPEGFileReader {
public:
    explicit TJPEGFileReader(const QString& path);
    ~TJPEGFileReader();
    TJPEGFileReader(const TJPEGFileReader&) = delete;
    TJPEGFileReader& operator=(const TJPEGFileReader&) = delete;

    int Width() const;
    int Height() const;
    // The picture at the scale TJPEGImage::DecodeCovering takes for width x
    // height (the same pixels); once per reader.
    TBitmap DecodeCovering(int width, int height);
    // The bytes of the pixels DecodeCovering(width, height) makes.
    int64_t CoveringBytes(int width, int height) const;

private:
    struct File;
    std::unique_ptr<File> file_;
};

// The largest of the denominators 8, 4 and 2 whose decode of a picture of
// pictureWidth x pictureHeight still covers width x height (each side of the
// decode rounded up, as libjpeg rounds it); else 1. A JPEG picture drawn at
// width x height is drawn from its decode at that scale.
int JpegCoveringDenominator(int pictureWidth, int pictureHeight, int width, int height);

// Compresses the bitmap (any other format than 24-bit through a 24-bit copy)
// at quality (1 to 100) straight into stream, a buffer at a time: the bytes a
// TJPEGImage assigned the bitmap at that quality keeps, without holding them.
// Raises EInvalidGraphic with libjpeg's message, or the stream's own error;
// an empty bitmap writes nothing.
void WriteJpeg(const TBitmap& bitmap, int quality, TStream& stream);

// Registers TJPEGImage with the picture holder for "jpeg", then "jpg", with the
// description "JPEG Image File". The program calls it once at start-up.
void RegisterJPEGUnit();
