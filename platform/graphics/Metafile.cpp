#include "platform/graphics/Metafile.h"

#include "platform/core/SysUtils.h"

void TMetafile::LoadFromStream(TStream&)
{
    throw EInvalidGraphic(QStringLiteral("Metafile pictures (.wmf, .emf) cannot be read"));
}

void TMetafile::SaveToStream(TStream&)
{
    throw EInvalidGraphicOperation(QStringLiteral("An empty metafile cannot be saved"));
}
