/*
 * Turns XPM text into a 32-bit picture and back. Reading takes the whole text, keeps its quoted
 * strings and uses them in order: the first gives the sizes, the next ones the colours, the rest
 * the pixel rows. A map from packed symbols to colours links the last two parts. Writing goes over
 * the pixels twice, first to collect and number the distinct colours, from which the symbol length
 * follows, then to write each pixel as the symbol of its colour.
 */
#include "formats/imaging/ImagingXpm.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "platform/core/Limits.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr char kSignature[] = "/* XPM */";
// The length leaves out the terminating zero, which is not in the file.
constexpr int32_t kSignatureLength = 9;
// Symbols are packed into 64 bits for the colour table.
constexpr int32_t kMaxCharsPerPixel = 8;

// The 92 characters of the pixel symbols, in the order of their digits.
constexpr char kSymbolAlphabet[]
    = " .XoO+@#$%&*=-;:>,<1234567890qwertyuipasdfghjklzxcvbnmMNBVCZASDFGHJKLPIUYTREWQ!~^/()_`'][{}|";
// Neither the double quote nor the backslash is among the symbols, so they can stand in a quoted
// string without escaping. Adding either would break the rows for C compilers and for other
// readers.
constexpr int32_t kAlphabetSize = 92;
static_assert(sizeof(kSymbolAlphabet) - 1 == kAlphabetSize);

// Names are lower-case because ParseColor lowers the text before comparing; values read
// 0xAARRGGBB.
struct NamedColor {
    const char* name;
    uint32_t value;
};
// This table is searched before the X11 names and wins over them: "green" is 0xFF008000 here
// whatever the system's database says.
constexpr NamedColor kColorNames[] = {
    {"transparent", 0x00000000}, {"none", 0x00000000},      {"black", 0xFF000000},    {"blue", 0xFF0000FF},
    {"green", 0xFF008000},       {"cyan", 0xFF00FFFF},      {"red", 0xFFFF0000},      {"magenta", 0xFFFF00FF},
    {"yellow", 0xFFFFFF00},      {"white", 0xFFFFFFFF},     {"gray", 0xFFC0C0C0},     {"silver", 0xFFC0C0C0},
    {"fuchsia", 0xFFFF00FF},     {"dkblue", 0xFF000080},    {"dkgreen", 0xFF008000},  {"dkcyan", 0xFF008080},
    {"dkred", 0xFF800000},       {"dkmagenta", 0xFF800080}, {"dkyellow", 0xFF808000}, {"maroon", 0xFF800000},
    {"olive", 0xFF808000},       {"navy", 0xFF000080},      {"purple", 0xFF800080},   {"teal", 0xFF008080},
    {"lime", 0xFF00FF00},        {"aqua", 0xFF00FFFF},
};

bool IsXpmBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits at runs of blanks; blanks at either end give no empty words, and blank text gives an
// empty list.
QList<QByteArray> Words(const QByteArray& text)
{
    QList<QByteArray> words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsXpmBlank(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !IsXpmBlank(text[i]))
            ++i;
        if (i > start)
            words.append(text.mid(start, i - start));
    }
    return words;
}

// The X11 colour names of the system's colour database, lower-cased and
// without blanks ("DarkSlateGray4", "gray50", "light grey").
QHash<QByteArray, uint32_t> ReadX11Colors()
{
    QHash<QByteArray, uint32_t> colors;
    QFile file(QStringLiteral("/usr/share/X11/rgb.txt"));
    // Without the file the map stays empty, and names fall through to those Qt knows.
    if (!file.open(QIODevice::ReadOnly))
        return colors;
    constexpr qint64 MaxBytes = 1 << 20;
    for (const QByteArray& line : file.read(MaxBytes).split('\n')) {
        const QList<QByteArray> words = Words(line);
        // A usable line has three numbers and at least one word of name.
        if (words.size() < 4 || line.startsWith('!'))
            continue;
        bool ok[3] = {};
        const int r = words[0].toInt(&ok[0]), g = words[1].toInt(&ok[1]), b = words[2].toInt(&ok[2]);
        // A single test covers the three channels: a value above 255 or below 0 has bits set
        // outside the low byte.
        if (!ok[0] || !ok[1] || !ok[2] || (r | g | b) & ~0xFF)
            continue;
        // Joining the words drops the blanks: "105 105 105 dim gray" is stored as "dimgray" with
        // 0xFF696969.
        colors.insert(words.mid(3).join().toLower(), 0xFF000000u | uint32_t(r << 16 | g << 8 | b));
    }
    return colors;
}

// A name outside the format's own table: an X11 colour name, else one of the
// SVG names Qt knows; anything else is transparent 0.
uint32_t X11Color(const QByteArray& lowerName)
{
    // The file is read once, on the first name that the built-in table lacks.
    static const QHash<QByteArray, uint32_t> x11 = ReadX11Colors();
    if (const auto found = x11.constFind(lowerName); found != x11.constEnd())
        return found.value();
    const QColor svg = QColor::fromString(QLatin1String(lowerName));
    return svg.isValid() && svg.alpha() == 255 ? uint32_t(svg.rgba()) : 0;
}

// "#" colours of 3, 6 or 12 hexadecimal digits (the top byte of each
// channel; a single digit stands for itself repeated); names from the table,
// then the X11 and SVG names.
uint32_t ParseColor(const QByteArray& text)
{
    if (text.startsWith('#')) {
        const QByteArray digits = text.mid(1).trimmed();
        bool ok = false;
        const qulonglong value = digits.toULongLong(&ok, 16);
        // A sign is refused because it would count as a digit in the length that picks the layout
        // below.
        if (!ok || digits.startsWith('+') || digits.startsWith('-'))
            return 0;
        switch (digits.size()) {
        case 3: {
            // Multiplying by 17 repeats the digit: "#f80" gives 255, 136 and 0, so 0xFFFF8800.
            const auto r = uint32_t((value >> 8) & 0xF) * 17, g = uint32_t((value >> 4) & 0xF) * 17,
                       b = uint32_t(value & 0xF) * 17;
            return 0xFF000000u | (r << 16) | (g << 8) | b;
        }
        case 6: return 0xFF000000u | uint32_t(value);
        case 12:
            // Channels are 16 bits wide and keep their high byte: "#123456789abc" gives
            // 0xFF12569A.
            return 0xFF000000u | (uint32_t((value >> 40) & 0xFF) << 16) | (uint32_t((value >> 24) & 0xFF) << 8)
                | uint32_t((value >> 8) & 0xFF);
        default: return 0;
        }
    }
    const QByteArray name = text.toLower();
    for (const NamedColor& c : kColorNames)
        if (name == c.name)
            return c.value;
    return X11Color(name);
}

// Copies the symbol into a zeroed key, so length may be at most 8. Symbols are only compared with
// others of the same length, so the machine's byte order does not matter.
uint64_t SymbolKey(const char* symbol, int32_t length)
{
    uint64_t key = 0;
    std::memcpy(&key, symbol, size_t(length));
    return key;
}

int32_t HeaderNumber(const QList<QByteArray>& values, int index, const char* what)
{
    bool ok = false;
    // A missing value leaves ok false, so it raises the same error as one that is not a number.
    const int32_t value = index < values.size() ? values[index].toInt(&ok) : 0;
    if (!ok)
        throw EImagingError(QStringLiteral("The XPM values line does not give the %1.").arg(QLatin1String(what)));
    return value;
}

// The writer's table from colours to symbols: 257 buckets by a hash of the
// colour, enumerated bucket by bucket in the order colours were added.
class TSimpleBucketList {
public:
    static constexpr int32_t BucketCount = 257;

    void Add(uint32_t color)
    {
        // Repeated colours are dropped, so a bucket keeps the order in which colours first
        // appeared.
        if (index_.count(color))
            return;
        // The 0 only holds the place until Enumerate assigns the number.
        index_.emplace(color, int32_t(0));
        buckets_[Hash(color)].push_back(color);
    }
    int32_t Count() const { return int32_t(index_.size()); }
    // Numbers the colours in enumeration order; returns them in that order.
    std::vector<uint32_t> Enumerate()
    {
        std::vector<uint32_t> order;
        order.reserve(index_.size());
        for (const auto& bucket : buckets_)
            for (uint32_t color : bucket) {
                // The number equals the position in the returned list, which lets the writer use
                // it as an index into its symbols.
                index_[color] = int32_t(order.size());
                order.push_back(color);
            }
        return order;
    }
    // Gives the right number only after Enumerate has run with no Add since; a colour that was
    // never added makes at() throw.
    int32_t IndexOf(uint32_t color) const { return index_.at(color); }

private:
    static int32_t Hash(uint32_t color)
    {
        const uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
        // Opaque red, 0xFFFF0000, gives 255 + 59 * 255 = 15300, and modulo 257 that is bucket 137.
        // The hash fixes the order of colours in the written file, so changing it changes the
        // output for the same picture.
        return int32_t((a + 11 * b + 59 * r + 119 * g) % BucketCount);
    }

    std::array<std::vector<uint32_t>, BucketCount> buckets_;
    // Serves first as the set of colours seen, then as the map from colour to number.
    std::unordered_map<uint32_t, int32_t> index_;
};

}  // namespace

TXPMFileFormat::TXPMFileFormat()
{
    SetUpSingleImageFormat(QStringLiteral("X Window Pixmap"), QStringLiteral("*.xpm"), {ifA8R8G8B8});
}

bool TXPMFileFormat::IsOwnContent(IOHandle handle)
{
    char id[kSignatureLength];
    return handle && PeekBytes(handle, id, kSignatureLength) && std::memcmp(id, kSignature, kSignatureLength) == 0;
}

bool TXPMFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    QByteArray text(IOBytesLeft(handle), Qt::Uninitialized);
    text.resize(IORead(handle, text.data(), int32_t(text.size())));

    // The quoted part of every line that holds a double quote.
    QList<QByteArray> lines;
    qsizetype start = 0;
    // The second half of a CR LF pair only yields an empty line, which holds no quote and is
    // dropped.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const char* begin = text.constData();
        const qsizetype first = std::find(begin + start, begin + end, '"') - begin;
        if (first < end) {
            // Text between the first and the last quote of the line is kept, so one string per
            // line is expected; the comma after it falls away.
            const qsizetype last = text.lastIndexOf('"', end - 1);
            lines.append(text.mid(first + 1, last - first - 1));
        }
        start = end + 1;
    }
    if (lines.isEmpty())
        throw EImagingError(QStringLiteral("The XPM file holds no quoted lines."));

    // Words after the fourth are ignored.
    const QList<QByteArray> values = Words(lines[0]);
    const int32_t width = HeaderNumber(values, 0, "width");
    const int32_t height = HeaderNumber(values, 1, "height");
    const int32_t colorCount = HeaderNumber(values, 2, "number of colours");
    const int32_t cpp = HeaderNumber(values, 3, "characters per pixel");
    if (width <= 0 || height <= 0)
        throw EImagingError(QStringLiteral("The XPM picture is %1 x %2 pixels.").arg(width).arg(height));
    if (colorCount < 0)
        throw EImagingError(QStringLiteral("The XPM picture has %1 colours.").arg(colorCount));
    if (cpp < 1 || cpp > kMaxCharsPerPixel)
        throw EImagingError(QStringLiteral("The XPM picture has %1 characters per pixel; 1 to %2 are read.")
                                .arg(cpp)
                                .arg(kMaxCharsPerPixel));
    CheckPixelCount(width, height);
    // Each pixel takes its characters in the text: a text far too short for the
    // picture it declares is refused before the picture is allocated.
    CheckDataCanFill(QStringLiteral("XPM"), width, height, int64_t(width) * height * cpp, text.size(),
                     limits::RawExpansion);
    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(width, height, ifA8R8G8B8, image);

    // Colour lines stop at the lines present; the first definition of a symbol counts.
    std::unordered_map<uint64_t, uint32_t> colors;
    // A text that ends early gives fewer colours: 10 declared with 4 lines after the first means 4
    // are read and no rows are left.
    const qsizetype colorLines = std::min<qsizetype>(colorCount, lines.size() - 1);
    for (qsizetype i = 1; i <= colorLines; ++i) {
        const QByteArray& line = lines[i];
        // A line too short to hold a symbol is skipped but still counts as a colour line, so the
        // rows start where they should.
        if (line.size() < cpp)
            continue;
        // The symbol is cut off before the split because it may itself contain blanks. Of the
        // remaining words the second is taken as the colour, as in "c #FF0000", whatever the first
        // one says; with fewer than two words the colour is transparent 0.
        const QList<QByteArray> words = Words(line.mid(cpp));
        colors.emplace(SymbolKey(line.constData(), cpp), words.size() >= 2 ? ParseColor(words[1]) : 0u);
    }
    auto* pixels = reinterpret_cast<uint32_t*>(image.Bits.get());
    // Pixels for which the text has no row or symbol keep what ImageAllocate left there.
    for (int32_t y = 0; y < height && 1 + colorLines + y < lines.size(); ++y) {
        const QByteArray& row = lines[1 + colorLines + y];
        // Only whole symbols count: 7 characters at 2 per pixel give 3 pixels. Characters beyond
        // the width are ignored.
        const int32_t count = std::min<int32_t>(width, int32_t(row.size() / cpp));
        for (int32_t x = 0; x < count; ++x) {
            const auto found = colors.find(SymbolKey(row.constData() + int64_t(x) * cpp, cpp));
            // A symbol without a colour line becomes transparent 0.
            pixels[int64_t(y) * width + x] = found == colors.end() ? 0u : found->second;
        }
    }
    return true;
}

bool TXPMFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    // This refers to an image reached through saveable, which therefore has to stay alive until
    // the rows are written.
    const TImageData& image = saveable.Image();
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.Bits.get());
    const int64_t count = int64_t(image.Width) * image.Height;
    TSimpleBucketList table;
    for (int64_t i = 0; i < count; ++i)
        table.Add(pixels[i]);
    // Has to follow the last Add and precede the first IndexOf, since it assigns the numbers.
    const std::vector<uint32_t> colors = table.Enumerate();
    int32_t cpp = 1;
    // Finds the shortest symbol length that gives enough combinations: 92 colours need 1
    // character, 93 need 2, and 8465 need 3 because 92 * 92 is 8464. An int32_t count never needs
    // more than 5, well within the reader's limit of 8.
    for (int64_t power = kAlphabetSize; power < table.Count(); power *= kAlphabetSize)
        ++cpp;
    std::vector<QByteArray> symbols(colors.size());
    for (size_t k = 0; k < colors.size(); ++k) {
        QByteArray symbol;
        // Writes k in base 92 with the lowest digit first, padded with digit 0, the blank, to
        // equal length. With two characters, k = 92 gives digits 0 and 1, a blank and then a dot.
        for (size_t digits = k, i = 0; i < size_t(cpp); ++i, digits /= kAlphabetSize)
            symbol += kSymbolAlphabet[digits % kAlphabetSize];
        symbols[k] = symbol;
    }

    QByteArray out;
    auto line = [&out](const QByteArray& text) {
        out += text;
        out += "\r\n";
    };
    line(kSignature);
    line("static char *graphic[] = {");
    line("/* width height num_colors chars_per_pixel */");
    // The order of the four numbers is the one ReadImages expects. The lines around it contain no
    // double quotes, so the reader passes over them.
    line(QString::asprintf("\"%d %d %d %d\", ", image.Width, image.Height, table.Count(), cpp).toLatin1());
    line("/* colors */");
    for (size_t k = 0; k < colors.size(); ++k) {
        const uint32_t c = colors[k];
        // The text carries no partial alpha, so 128 is the dividing line: 0x80123456 reads back as
        // 0xFF123456, and 0x7F123456 as 0. Different colours below the line each keep a symbol of
        // their own.
        if ((c >> 24) >= 128)
            line('"' + symbols[k]
                 + QString::asprintf(" c #%.2x%.2x%.2x\",", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF).toLatin1());
        else
            line('"' + symbols[k] + " c None\",");
    }
    line("/* pixels */");
    for (int32_t y = 0; y < image.Height; ++y) {
        QByteArray row;
        // The 3 extra bytes are the two quotes and the comma, which the last row goes without.
        row.reserve(qsizetype(image.Width) * cpp + 3);
        row += '"';
        for (int32_t x = 0; x < image.Width; ++x)
            row += symbols[size_t(table.IndexOf(pixels[int64_t(y) * image.Width + x]))];
        row += y + 1 < image.Height ? "\"," : "\"";
        line(row);
        // Text goes out whenever a row brings it to 1 MiB, so a large picture is not held in
        // memory as text in full; the remainder follows after the closing line.
        if (out.size() >= (1 << 20)) {
            IOWrite(handle, out.constData(), int32_t(out.size()));
            out.clear();
        }
    }
    line("};");
    IOWrite(handle, out.constData(), int32_t(out.size()));
    return true;
}

// The format argument is not needed, as A8R8G8B8 is the one format registered in the constructor.
void TXPMFileFormat::MakeSupported(TImageData& image, const FormatInfo&) { ImageConvert(image, ifA8R8G8B8); }
