#pragma once
// A checked Windows metafile (MetafileCheck.h) as SVG, through libwmf's SVG
// device. Raises MetafileRefusal when libwmf refuses it.

#include "platform/graphics/MetafileCheck.h"

#include <QByteArray>
#include <QString>

// Why a conversion of the module made nothing; its entry gives the text back
// to the program (platform/graphics/MetafileLibrary.h).
struct MetafileRefusal {
    QString text;
};

QByteArray WindowsMetafileToSvg(QByteArray data, const MetafileLayout& layout);
