#pragma once
// TMetafile: Windows metafiles (.wmf, .emf). Reading their records is not
// supported yet: loading raises EInvalidGraphic, and an empty metafile draws
// nothing.

#include "platform/graphics/Graphic.h"

class TMetafile : public TGraphic {
public:
    QString ClassName() const override { return QStringLiteral("TMetafile"); }
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    bool Empty() const override { return true; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void Draw(TCanvas& canvas, const TRect& rect) override {}
};
