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
    // Each stored tag goes back in with its own name and value; the count is read again on every
    // pass, after any change AppendTagValue made.
    for (int i = 0; i < iptc.IptcTagCount(); ++i)
        iptc.AppendTagValue(iptc.GetTag(i).Name, iptc.GetTag(i).Value);
    return 0;
}
