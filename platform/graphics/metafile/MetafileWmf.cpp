#include "platform/graphics/metafile/MetafileWmf.h"

#include <QRegularExpression>
#include <QString>
#include <QtEndian>

#include <libwmf/api.h>
#include <libwmf/color.h>
#include <libwmf/svg.h>

#include <cstring>
#include <dlfcn.h>
#include <map>

namespace {

[[noreturn]] void Refused()
{
    throw MetafileRefusal{QStringLiteral("The metafile could not be read: the WMF reader refused it")};
}

// libuemf exports a "wmf_free" of its own; libwmf works only while the module
// resolves that name to libwmf's (the link order of pv_metafile_libraries).
bool LibwmfOwnsItsNames()
{
    static const bool owns = [] {
        Dl_info info{};
        void* address = dlsym(RTLD_DEFAULT, "wmf_free");
        return address && dladdr(address, &info) && info.dli_fname && std::strstr(info.dli_fname, "libwmf");
    }();
    return owns;
}

// The libwmf session of one conversion, destroyed with everything it allocated.
class WmfSession {
public:
    WmfSession()
    {
        if (!LibwmfOwnsItsNames())
            throw MetafileRefusal{QStringLiteral("WMF pictures cannot be read: libuemf was linked ahead of libwmf")};
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None)
            Refused();
    }
    ~WmfSession()
    {
        if (api_)
            wmf_api_destroy(api_);
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;
    wmfAPI* api() const { return api_; }

private:
    wmfAPI* api_ = nullptr;
};

// The SVG colour names libwmf knows, with its values.
struct NamedColour {
    const char* name;
    const wmfRGB* rgb;
};
#define N(name)                                                                                                        \
    {                                                                                                                  \
#name, &wmf_##name                                                                                             \
    }
const NamedColour kNamedColours[] = {
    N(aliceblue),
    N(antiquewhite),
    N(aqua),
    N(aquamarine),
    N(azure),
    N(beige),
    N(bisque),
    N(black),
    N(blanchedalmond),
    N(blue),
    N(blueviolet),
    N(brown),
    N(burlywood),
    N(cadetblue),
    N(chartreuse),
    N(chocolate),
    N(coral),
    N(cornflowerblue),
    N(cornsilk),
    N(crimson),
    N(cyan),
    N(darkblue),
    N(darkcyan),
    N(darkgoldenrod),
    N(darkgray),
    N(darkgreen),
    N(darkgrey),
    N(darkkhaki),
    N(darkmagenta),
    N(darkolivegreen),
    N(darkorange),
    N(darkorchid),
    N(darkred),
    N(darksalmon),
    N(darkseagreen),
    N(darkslateblue),
    N(darkslategray),
    N(darkslategrey),
    N(darkturquoise),
    N(darkviolet),
    N(deeppink),
    N(deepskyblue),
    N(dimgray),
    N(dimgrey),
    N(dodgerblue),
    N(firebrick),
    N(floralwhite),
    N(forestgreen),
    N(fuchsia),
    N(gainsboro),
    N(ghostwhite),
    N(gold),
    N(goldenrod),
    N(gray),
    N(grey),
    N(green),
    N(greenyellow),
    N(honeydew),
    N(hotpink),
    N(indianred),
    N(indigo),
    N(ivory),
    N(khaki),
    N(lavender),
    N(lavenderblush),
    N(lawngreen),
    N(lemonchiffon),
    N(lightblue),
    N(lightcoral),
    N(lightcyan),
    N(lightgoldenrodyellow),
    N(lightgray),
    N(lightgreen),
    N(lightgrey),
    N(lightpink),
    N(lightsalmon),
    N(lightseagreen),
    N(lightskyblue),
    N(lightslategray),
    N(lightslategrey),
    N(lightsteelblue),
    N(lightyellow),
    N(lime),
    N(limegreen),
    N(linen),
    N(magenta),
    N(maroon),
    N(mediumaquamarine),
    N(mediumblue),
    N(mediumorchid),
    N(mediumpurple),
    N(mediumseagreen),
    N(mediumslateblue),
    N(mediumspringgreen),
    N(mediumturquoise),
    N(mediumvioletred),
    N(midnightblue),
    N(mintcream),
    N(mistyrose),
    N(moccasin),
    N(navajowhite),
    N(navy),
    N(oldlace),
    N(olive),
    N(olivedrab),
    N(orange),
    N(orangered),
    N(orchid),
    N(palegoldenrod),
    N(palegreen),
    N(paleturquoise),
    N(palevioletred),
    N(papayawhip),
    N(peachpuff),
    N(peru),
    N(pink),
    N(plum),
    N(powderblue),
    N(purple),
    N(red),
    N(rosybrown),
    N(royalblue),
    N(saddlebrown),
    N(salmon),
    N(sandybrown),
    N(seagreen),
    N(seashell),
    N(sienna),
    N(silver),
    N(skyblue),
    N(slateblue),
    N(slategray),
    N(slategrey),
    N(snow),
    N(springgreen),
    N(steelblue),
    N(tan),
    N(teal),
    N(thistle),
    N(tomato),
    N(turquoise),
    N(violet),
    N(wheat),
    N(white),
    N(whitesmoke),
    N(yellow),
    N(yellowgreen),
};
#undef N

uint32_t RgbKey(const wmfRGB& c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }

// Where the colour of a WMF record sits (SETBKCOLOR, SETTEXTCOLOR,
// CREATEPENINDIRECT, CREATEBRUSHINDIRECT, SETPIXEL), or -1.
int64_t ColourOffset(uint16_t function)
{
    switch (function) {
    case 0x0201:
    case 0x0209:
    case 0x041F: return 6;
    case 0x02FA: return 12;
    case 0x02FC: return 8;
    default: return -1;
    }
}

// libwmf's SVG device writes each colour as the nearest SVG colour name. So
// that colours stay exact, each distinct colour of the records is replaced in
// data (libwmf's copy) by a named colour of its own whose value no other name
// shares; the result maps each name used back to the colour it stands for.
// Past the number of such names the remaining colours stay as they are.
std::map<QString, uint32_t> StandInColours(QByteArray& data, const MetafileLayout& layout)
{
    // Black and white stay out: libwmf writes them for its own default pen,
    // brush and text colours.
    std::vector<const NamedColour*> free;
    for (const NamedColour& named : kNamedColours) {
        if (named.rgb == &wmf_black || named.rgb == &wmf_white)
            continue;
        int sharing = 0;
        for (const NamedColour& other : kNamedColours)
            sharing += RgbKey(*other.rgb) == RgbKey(*named.rgb);
        if (sharing == 1)
            free.push_back(&named);
    }
    std::map<uint32_t, const NamedColour*> standIns;
    std::map<QString, uint32_t> names;
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    // The check has walked these records: each lies within the data, and the end record ends the walk.
    for (int64_t at = (layout.placeable ? 22 : 0) + 18; at + 6 <= layout.length;) {
        const int64_t length = int64_t(qFromLittleEndian<uint32_t>(bytes + at)) * 2;
        const uint16_t function = qFromLittleEndian<uint16_t>(bytes + at + 4);
        const int64_t offset = ColourOffset(function);
        if (offset >= 0 && offset + 4 <= length && bytes[at + offset + 3] == 0) {
            const uint32_t colour = qFromLittleEndian<uint32_t>(bytes + at + offset);
            auto found = standIns.find(colour);
            if (found == standIns.end() && standIns.size() < free.size()) {
                const NamedColour* named = free[standIns.size()];
                found = standIns.emplace(colour, named).first;
                names.emplace(QString::fromLatin1(named->name), colour);
            }
            if (found != standIns.end())
                qToLittleEndian(RgbKey(*found->second->rgb), bytes + at + offset);
        }
        if (function == 0)
            break;
        at += length;
    }
    return names;
}

// The SVG with each stand-in name back as its colour.
QString RestoreColours(QString svg, const std::map<QString, uint32_t>& names)
{
    static const QRegularExpression colour(QStringLiteral("\\b(fill|stroke)(:\\s*|=\")([a-z]+)\\b"));
    QString out;
    qsizetype done = 0;
    for (auto it = colour.globalMatch(svg); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto found = names.find(match.captured(3));
        if (found == names.end())
            continue;
        out += svg.mid(done, match.capturedStart(3) - done);
        out += QStringLiteral("#%1%2%3")
                   .arg(found->second & 0xFF, 2, 16, QLatin1Char('0'))
                   .arg((found->second >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                   .arg((found->second >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
        done = match.capturedEnd(3);
    }
    return out + svg.mid(done);
}

}  // namespace

QByteArray WindowsMetafileToSvg(QByteArray data, const MetafileLayout& layout)
{
    const std::map<QString, uint32_t> names = StandInColours(data, layout);
    WmfSession session;
    wmfAPI* api = session.api();
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()), long(data.size())) != wmf_E_None)
        Refused();
    wmfD_Rect box{};
    if (wmf_scan(api, 0, &box) != wmf_E_None)
        Refused();
    // The SVG device maps this box onto the picture: the picture's own box where
    // the records tell it, otherwise what the metafile draws.
    if (layout.deviceBoxKnown) {
        box.TL.x = float(std::min(layout.deviceBox[0], layout.deviceBox[2]));
        box.TL.y = float(std::min(layout.deviceBox[1], layout.deviceBox[3]));
        box.BR.x = float(std::max(layout.deviceBox[0], layout.deviceBox[2]));
        box.BR.y = float(std::max(layout.deviceBox[1], layout.deviceBox[3]));
    }
    wmf_svg_t* svg = WMF_SVG_GetData(api);
    svg->out = wmf_stream_create(api, nullptr);
    if (!svg->out)
        Refused();
    svg->bbox = box;
    svg->width = unsigned(layout.width);
    svg->height = unsigned(layout.height);
    svg->flags |= WMF_SVG_INLINE_IMAGES;
    const wmf_error_t played = wmf_play(api, 0, &box);
    char* out = nullptr;
    unsigned long outLength = 0;
    wmf_stream_destroy(api, svg->out, &out, &outLength);
    svg->out = nullptr;
    // The text belongs to the session, which frees it with everything else.
    if (played != wmf_E_None || !out)
        Refused();
    // libwmf's SVG device gives each bitmap its place and size and then scales
    // it by them once more in a transform; the transform goes.
    QString text = QString::fromUtf8(out, qsizetype(outLength));
    static const QRegularExpression imageTransform(
        QStringLiteral("(<image\\b[^>]*?)\\s*transform=\"matrix\\([^)]*\\)\""));
    text.replace(imageTransform, QStringLiteral("\\1"));
    return RestoreColours(std::move(text), names).toUtf8();
}
