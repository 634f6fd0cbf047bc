#pragma once
// TMetafile: Windows metafiles (.emf, and .wmf with or without the placeable
// header). Loading checks the file's structure first (MetafileCheck.h), then
// turns it into SVG with the system's metafile libraries (libemf2svg for EMF,
// libwmf's SVG device for WMF) and draws that with Qt SVG, all in the module
// of MetafileLibrary.h, loaded with the first metafile. The size is in
// pixels at 96 dpi: from the EMF frame, the placeable box or the window extent.
// Assigning another graphic makes an EMF of one stretched bitmap of it.

#include "platform/graphics/Graphic.h"

#include <QByteArray>
#include <memory>

class MetafileDrawing;

class TMetafile : public TGraphic {
public:
    TMetafile();
    ~TMetafile() override;

    QString ClassName() const override { return QStringLiteral("TMetafile"); }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return data_.isEmpty(); }

    // Raises EInvalidGraphic with a text for data that is no sound metafile or
    // whose picture is over the pixel cap; the metafile then stays as it was.
    void LoadFromStream(TStream& stream) override;
    // Writes the metafile's bytes (the file as it was loaded, or the EMF made by
    // Assign). An empty metafile raises EInvalidGraphicOperation.
    void SaveToStream(TStream& stream) override;
    // From a metafile: a copy. From any other graphic: an EMF of its size
    // holding the picture as one 24-bit stretch-DIB record; an empty graphic
    // gives an empty metafile.
    void Assign(const TGraphic& source) override;
    void Draw(TCanvas& canvas, const TRect& rect) override;

private:
    // Takes checked metafile bytes: converts them to SVG and keeps both.
    void Take(QByteArray data);

    QByteArray data_;
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<MetafileDrawing> renderer_;
};
