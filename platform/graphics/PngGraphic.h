#pragma once
// TPNGGraphic: the skinned-control pack's PNG class. It holds a PNG file as a
// 32-bit bitmap (alpha kept) and writes it back as PNG. Its registration for
// "png" comes before the PNG unit's, which takes the extension over.

#include "platform/graphics/Bitmap.h"

class TPNGGraphic : public TBitmap {
public:
    QString ClassName() const override { return QStringLiteral("TPNGGraphic"); }
    // Raises EInvalidGraphic when the data is no readable PNG file.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
};

// Registers TPNGGraphic for "png", "Portable network graphics (skinned controls)".
void RegisterPNGGraphicUnit();
