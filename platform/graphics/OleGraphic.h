#pragma once
// TOleGraphic: the loader for files without an extension. It reads by content:
// a Windows bitmap, a JPEG or an icon by their signatures, otherwise the first
// registered graphic class (from the last registered) that loads the bytes into
// a picture. It then holds that graphic and behaves as it does.

#include "platform/graphics/Graphic.h"

#include <memory>

class TOleGraphic : public TGraphic {
public:
    QString ClassName() const override { return QStringLiteral("TOleGraphic"); }
    int Width() const override { return graphic_ ? graphic_->Width() : 0; }
    int Height() const override { return graphic_ ? graphic_->Height() : 0; }
    bool Empty() const override { return !graphic_ || graphic_->Empty(); }

    // Raises EInvalidGraphic when no class reads the bytes.
    void LoadFromStream(TStream& stream) override;
    // Writes the held picture in its own format; an empty holder writes nothing.
    void SaveToStream(TStream& stream) override;
    void AssignTo(TGraphic& dest) const override;
    void Draw(TCanvas& canvas, const TRect& rect) override;

private:
    std::unique_ptr<TGraphic> graphic_;
};

// Registers TOleGraphic for the empty extension with an empty description.
void RegisterOleGraphicUnit();
