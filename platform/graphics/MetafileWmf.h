#pragma once
// A checked Windows metafile (MetafileCheck.h) as SVG, through libwmf's SVG
// device. Raises EInvalidGraphic when libwmf refuses it.

#include "platform/graphics/MetafileCheck.h"

#include <QByteArray>

QByteArray WindowsMetafileToSvg(QByteArray data, const MetafileLayout& layout);
