// An APP13 block through both IPTC parsers.
#include "formats/exif/Iptc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray block(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 65535)));
    TIPTCdata iptc(nullptr);
    iptc.ParseToStrings(block);
    iptc.ParseBlock(block);
    for (size_t i = 0; i < iptc.IptcTags.size(); ++i)
        iptc.AppendTagValue(iptc.IptcTags.at(i).Name, iptc.IptcTags.at(i).Value);
    return 0;
}
