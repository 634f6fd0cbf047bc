#pragma once
// TIcon: Windows icon files (.ico). Loading keeps the largest image of the file;
// saving writes it back as a one-image icon file.

#include "platform/graphics/Graphic.h"

#include <QImage>

class TBitmap;

class TIcon : public TGraphic {
public:
    QString ClassName() const override { return QStringLiteral("TIcon"); }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    bool Empty() const override { return image_.isNull(); }

    // Raises EInvalidGraphic when the data is no readable icon.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void AssignTo(TGraphic& dest) const override;
    void Assign(const TGraphic& source) override;
    void Draw(TCanvas& canvas, const TRect& rect) override;

    const QImage& Image() const { return image_; }

    // Makes the icon from a colour bitmap and a monochrome AND mask of the
    // same size, as the platform builds an icon (hot spot 0, 0): a mask pixel
    // that is white leaves the icon's pixel clear, a black one shows the colour.
    // Raises EInvalidGraphicOperation when the sizes differ or are empty.
    void CreateIconIndirect(const TBitmap& colour, const TBitmap& mask);

private:
    QImage image_;
};
