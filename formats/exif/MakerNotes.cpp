/*
 * Decodes the maker note of a picture into readable lines and tag entries. DecodeMakerNote chooses
 * a layout from the camera maker's name: a tag table, the place of the directory in the note and
 * the rule for value offsets. ProcessMakerNoteDirectory then walks the directory with the reader's
 * bytes exchanged for the note, formats the values and passes some through a decoder named in the
 * tag's row. A decoder either returns a better text or collects several lines in TDecoderLines.
 * Results gather in the reader's MakerNoteText and tag table.
 */
#include "formats/exif/MakerNotes.h"

#include "formats/exif/ImageInfo.h"

#include <QScopeGuard>
#include <iterator>

namespace {

// ---- Decoders of the maker tables ----

QString DecodeLens(const QString& text, TDecoderLines&)
{
    // Expects four numbers: shortest and longest focal length, then the two apertures. The values
    // 18, 70, 3.5 and 4.5 give "18.0-70.0(mm)  F3.5-F4.5"; missing items count as 0.
    const QStringList items = SplitItems(text);
    double v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < items.size(); ++i)
        v[i] = RationalTextValue(items[i]);
    return FormatNumbers("%0.1f-%0.1f(mm)  F%0.1f-F%0.1f", {v[0], v[1], v[2], v[3]});
}

QString DecodeColorMode(const QString& text, TDecoderLines&)
{
    // Starts at character 1 because the directory walk hands over text values in quotes: "MODE1a"
    // with its quotes gives MODE1. A mode not listed below comes back as these five characters.
    const QString mode = text.mid(1, 5);
    if (mode == QLatin1String("MODE1"))
        return QStringLiteral("Mode1 (sRGB)");
    if (mode == QLatin1String("MODE2"))
        return QStringLiteral("Mode 2 (Adobe RGB)");
    if (mode == QLatin1String("MODE3"))
        return QStringLiteral("Mode 3 (sRGB): higher saturation");
    return mode;
}

// One item of a Canon settings list: its 0-based number, label and code table.
struct TSettingItem {
    // DecodeSettings uses this as an index into the value list. In CustomFunctionItems it is the
    // function number instead, and rows there are found by their place in the table.
    int index;
    const char* label;
    // An empty table means that the item is printed as the plain value.
    const char* codeTable;
};

// The line break comes first, so lines can be appended one after another without knowing whether
// more will follow.
void AddLine(TDecoderLines& lines, const QString& label, const QString& text)
{
    lines.text += QStringLiteral("\r\n") + label + QStringLiteral(" = ") + text;
}

template <size_t N>
QString DecodeSettings(const QString& text, TDecoderLines& lines, const TSettingItem (&table)[N])
{
    // Tells the directory walk that the output is in lines, so it prints them ahead of the plain
    // list and stores the returned text, which stays undecoded, in the tag entry.
    lines.used = true;
    const QStringList items = SplitItems(text);
    for (const TSettingItem& setting : table) {
        // Lists differ in length, so a setting beyond the end of this one, or an empty item, is
        // left out without a line.
        if (setting.index >= items.size() || items[setting.index].isEmpty())
            continue;
        const QString& item = items[setting.index];
        const QString codeTable = QLatin1String(setting.codeTable);
        AddLine(lines, QLatin1String(setting.label), codeTable.isEmpty() ? item : CodeName(codeTable, item));
    }
    return text;
}

// The codes are unsigned 16-bit values, in which 65535 is the bit pattern of -1; the three names
// thus belong to -1, 0 and 1.
const char LowNormalHigh[] = "65535:Low,0:Normal,1:High";

const TSettingItem Settings1Items[] = {
    {1, "Macro mode", "1:Macro,2:Normal"},
    {1, "Self Timer", ""},
    {3, "Compression Rate", "0:SuperFine,1:Fine,2:Normal,3:Basic,5:SuperFine"},
    {4, "Flash Mode", "0:Not fired,1:Auto,2:On,3:Red-eye,4:Slow sync,5:Auto+red-eye,6:On+red eye,16:External flash"},
    {5, "Drive Mode", "0:Single,1:Continuous"},
    {7, "Focus Mode", "0:One-Shot,1:AI Servo,2:AI Focus,3:MF,4:Single,5:Continuous,6:MF"},
    {10, "Image Size", "0:Large,1:Medium,2:Small,4:5MPixel,5:2 MPixel,6:1.5 MPixel"},
    {11, "Easy Shoot",
     "0:Full Auto,1:Manual,2:Landscape,3:Fast Shutter,4:Slow "
     "Shutter,5:Night,6:B&W,7:Sepia,8:Portrait,9:Sports,10:Macro/Close-Up,11:Pan Focus"},
    {13, "Contrast", LowNormalHigh},
    {14, "Saturation", LowNormalHigh},
    {15, "Sharpness", LowNormalHigh},
    {16, "CCD ISO", "0:Not used,15:auto,16:50,17:100,18:200,19:400"},
    {17, "Metering Mode", LowNormalHigh},
    {19, "AF Point", LowNormalHigh},
    {20, "Exposure Mode", LowNormalHigh},
    {23, "Long focal", ""},
    {24, "Short focal", ""},
    {25, "Focal Units", ""},
    {28, "Flash Details", ""},
    {32, "Focus Mode", LowNormalHigh},
};

// In the flash bias codes negative steps appear as unsigned 16-bit values: 65504 is 65536 - 32 and
// means -1 EV, just as 32 means 1 EV.
const TSettingItem Settings2Items[] = {
    {7, "White balance", "0:Auto,1:Sunny,2:Cloudy,3:Tungsten,4:Flourescent,5:Flash,6:Custom"},
    {8, "Sequence Number", ""},
    {10, "OpticalZoom Step", ""},
    {13, "AF point", ""},
    {15, "Flash bias",
     "65472:-2 EV,65484:-1.67 EV,65488:-1.50 EV,65492:-1.33 EV,65504:-1 EV,65516:-0.67 EV,65520:-0.50 EV,65524:-0.33 "
     "EV,0:0 EV,12:0.33 EV,16:0.50 EV,20:0.67 EV,32:1 EV,44:1.33 EV,48:1.50 EV,52:1.67 EV,64:2 EV"},
    {18, "Distance", ""},
};

QString DecodeSettings1(const QString& text, TDecoderLines& lines)
{
    return DecodeSettings(text, lines, Settings1Items);
}

QString DecodeSettings2(const QString& text, TDecoderLines& lines)
{
    return DecodeSettings(text, lines, Settings2Items);
}

// Canon custom functions 1..15: label and the names of their settings.
const TSettingItem CustomFunctionItems[] = {
    {1, "Noise Reduction", "0: Off,1: On"},
    {2, "Shutter AE Lock Button", "0:AF/AE lock,1:AE lock/AF,2:AF/AF lock,3:AE+release/AE+AF"},
    {3, "Mirror Lockup", "0:Disable,1:Enable"},
    {4, "Exposure Level", "0:1/2 stop,1:1/3 stop"},
    {5, "AF Assist", "0:On (auto),1:Off"},
    {6, "AV Shutter Speed", "0:Automatic,1: 1/200 (fixed)"},
    {7, "AEB Sequence", "0:0, -, + / Enabled1: 0, -, + / Disabled,2: -, 0, + / Enabled,3: -, 0, + / Disabled"},
    {8, "Shutter Sync", "0:1st-curtain sync,1: 2nd-curtain sync"},
    {9, "Lens AF Button", "0:AF stop,1:Operate AF,2:Lock AE and start timer"},
    {10, "Fill Flash Reduction", "0:Enable,1:Disable"},
    {11, "Menu Return", "0:Top,1:Previous (volatile),2:Previous"},
    {12, "Set Button", "0:Not assigned,1:Change quality,2:Change ISO speed,3:Select parameters"},
    {13, "Sensor Cleaning", "0:Disable,1:Enable"},
    {14, "Superimposed Display", "0: On,1: Off"},
    {15, "Shutter Release w/o CF Card", "0:Enable,1:Disable"},
};

// Each item packs a function number in its high byte and the chosen setting in its low byte. The
// value 769 is 3 * 256 + 1, so function 3 has setting 1 and the line reads "Mirror Lockup =
// Enable".
QString DecodeCustomFunctions(const QString& text, TDecoderLines& lines)
{
    lines.used = true;
    const QStringList items = SplitItems(text);
    for (int i = 0; i + 1 < items.size(); ++i) {
        bool ok = false;
        const long long n = items[i].toLongLong(&ok);
        // The limit 4095 is 15 * 256 + 255, the largest value whose high byte still has a row in
        // CustomFunctionItems. Items that are not numbers are passed over.
        if (!ok || n < 0 || n > 4095)
            continue;
        const int function = int(n / 256);
        const int setting = int(n % 256);
        // Values below 256 give function 0, which has no row; without this test the index below
        // would be -1.
        if (function < 1 || function > 15)
            continue;
        // Relies on the rows standing in the order of functions 1 to 15 without a gap; a row
        // inserted or moved would shift the labels.
        const TSettingItem& item = CustomFunctionItems[function - 1];
        const QString name = CodeName(QLatin1String(item.codeTable), setting);
        // A setting for which the code table yields no name gets no line; its number can still be
        // seen in the returned list.
        if (!name.isEmpty())
            AddLine(lines, QLatin1String(item.label), name);
    }
    return text;
}

// ---- Maker tables ----

const TTagRow Nikon1Rows[] = {
    {0x02, "FamilyID", "FamilyID"},
    {0x03, "Quality", "Quality",
     "1:Vga Basic,2:Vga Normal,3:Vga Fine,4:SXGA Basic,5:SXGA Normal,6:SXGA Fine10:2 Mpixel Basic,11:2 Mpixel "
     "Normal,12:2 Mpixel Fine"},
    {0x04, "ColorMode", "ColorMode", "1:Color,2:Monochrome"},
    {0x05, "ImageAdjustment", "ImageAdjustment", "0:Normal,1:Bright+,2:Bright-,3:Contrast+,4:Contrast-"},
    {0x06, "ISOSpeed", "ISOSpeed", "0:ISO80,2:ISO160,4:ISO320,5:ISO100"},
    {0x07, "WhiteBalance", "WhiteBalance",
     "0:Auto,1:Preset,2:Daylight,3:Incandescense,4:Fluorescence,5:Cloudy,6:SpeedLight"},
    {0x08, "Focus", "Focus"},
    {0x09, "Skip", "Skip"},
    {0x0A, "DigitalZoom", "DigitalZoom"},
    {0x0B, "Converter", "Converter", "0:Not used,1:Used"},
    {0x0F00, "Skip", "Skip"},
};

// Serves three kinds of note, which differ in where the directory starts and how offsets count;
// DecodeMakerNote picks the layout. In rows with a decoder the two empty texts before it are the
// code table and the format text.
const TTagRow Nikon2Rows[] = {
    {0x01, "FamilyID", "Family ID"},
    {0x02, "ISOSpeed", "ISO Speed"},
    {0x03, "ColorMode", "Color Mode"},
    {0x04, "Quality", "Quality"},
    {0x05, "WhiteBalance", "White Balance"},
    {0x06, "ImageSharpening", "Image Sharpening"},
    {0x07, "FocusMode", "Focus Mode"},
    {0x08, "FlashSetting", "Flash Setting"},
    {0x09, "AutoFlashMode", "Auto Flash Mode"},
    {0x0A, "Skip", "Skip"},
    {0x0B, "WhiteBiasValue", "White Bias Value"},
    {0x0F, "DigitalZoom", "Digital Zoom"},
    {0x10, "Skip", "Skip"},
    {0x11, "Skip", "Skip"},
    {0x80, "ImageAdjustment", "Image Adjustment"},
    {0x81, "ImageAdjustment", "Image Adjustment"},
    {0x82, "Adapter", "Adapter"},
    {0x84, "LensInformation", "Lens information", "", "", DecodeLens},
    {0x85, "ManualFocusDistance", "Manual Focus Distance"},
    {0x86, "DigitalZoom", "Digital Zoom"},
    {0x88, "FocusArea", "Focus Area"},
    {0x89, "Mode", "Mode"},
    {0x8D, "ColorMode", "Color Mode", "", "", DecodeColorMode},
    {0x8F, "SceneMode", "Scene Mode"},
    {0x92, "HueAdjustment", "Hue Adjustment"},
    {0x94, "Saturation", "Saturation"},
    {0x95, "NoiseReduction", "Noise Reduction"},
    {0x0F00, "Skip", "Skip"},
};

// Used with a directory at offset 8 of the note and with a second place to look for values, set in
// DecodeMakerNote.
const TTagRow OlympusRows[] = {
    {0x200, "SpecialMode", "SpecialMode"},
    {0x201, "JpegQual", "JpegQual", "1:SQ,2:HQ,3:SHQ,4:Raw"},
    {0x202, "Macro", "Macro", "0=Normal,1:Macro;"},
    {0x203, "Skip", "Skip"},
    {0x204, "DigiZoom", "Digital Zoom Ratio"},
    {0x205, "Skip", "Skip"},
    {0x206, "Skip", "Skip"},
    {0x207, "Firmware", "Firmware"},
    {0x208, "PictInfo", "Picture Info"},
    {0x209, "CameraID", "Camera ID"},
    {0xF00, "Skip", "Skip"},
    {0x1004, "FlashMode", "Flash Mode"},
    {0x1006, "Bracket", "Bracket"},
    {0x100B, "FocusMode", "Focus Mode"},
    {0x100C, "FocusDistance", "Focus Distance"},
    {0x100D, "Zoom", "Zoom"},
    {0x100E, "MacroFocus", "Macro Focus"},
    {0x100F, "Sharpness", "Sharpness"},
    {0x1011, "ColorMatrix", "Color Matrix"},
    {0x1012, "BlackLevel", "Black Level"},
    {0x1015, "WhiteBalance", "White Balance"},
    {0x1017, "RedBias", "Red Bias"},
    {0x1018, "BlueBias", "Blue Bias"},
    {0x101A, "SerialNumber", "SerialNumber"},
    {0x1023, "FlashBias", "Flash Bias"},
    {0x1029, "Contrast", "Contrast"},
    {0x102A, "SharpnessFactor", "Sharpness Factor"},
    {0x102B, "ColorControl", "Color Control"},
    {0x102C, "ValidBits", "Valid Bits"},
    {0x102D, "Coring", "Coring Filter"},
    {0x102E, "FinalWidth", "Final Width"},
    {0x102F, "FinalHeight", "Final Height"},
    {0x1034, "CompressionRatio", "Compression Ratio"},
};

// A Skip row differs from a missing row: tag 0x08 is left out of the output entirely, whereas a
// tag without a row, such as 0x1B, is printed with the label Unknown.
const TTagRow Casio1Rows[] = {
    {0x01, "RecordingMode", "RecordingMode", "1:Single Shutter,2:Panorama,3:Night Scene,4:Portrait,5:Landscape"},
    {0x02, "Quality", "Quality", "1:Economy,2:Normal,3:Fine"},
    {0x03, "FocusingMode", "FocusingMode", "2:Macro,3:Auto Focus,4:Manual Focus,5:Infinity"},
    {0x04, "FlashMode", "FlashMode", "1:Auto,2:On,3:Off,4:Red Eye Reduction"},
    {0x05, "FlashIntensity", "FlashIntensity", "11:Weak,13:Normal,15:Strong"},
    {0x06, "ObjectDistance", "ObjectDistance"},
    {0x07, "WhiteBalance", "WhiteBalance", "1:Auto,2:Tungsten,3:Daylight,4:Fluorescent,5:Shade,129:Manual"},
    {0x08, "Skip", "Skip"},
    {0x09, "Skip", "Skip"},
    {0x0A, "DigitalZoom", "DigitalZoom", "65536:Off,65537:2X Digital Zoom"},
    {0x0B, "Sharpness", "Sharpness", "0:Normal,1:Soft,2:Hard"},
    {0x0C, "Contrast", "Contrast", "0:Normal,1:Low,2:High"},
    {0x0D, "Saturation", "Saturation", "0:Normal,1:Low,2:High"},
    {0x0E, "Skip", "Skip"},
    {0x0F, "Skip", "Skip"},
    {0x10, "Skip", "Skip"},
    {0x11, "Skip", "Skip"},
    {0x12, "Skip", "Skip"},
    {0x13, "Skip", "Skip"},
    {0x14, "CCDSensitivity", "CCDSensitivity", "64:Normal,125:+1.0,250:+2.0,244:+3.0,80:Normal,100:High"},
    {0x15, "Skip", "Skip"},
    {0x16, "Skip", "Skip"},
    {0x17, "Skip", "Skip"},
    {0x18, "Skip", "Skip"},
    {0x19, "Skip", "Skip"},
    {0x1A, "Skip", "Skip"},
};

// The codes are one higher than the step they stand for: 0 is -1, 1 is normal and 2 is +1.
const char MinusNormalPlus[] = "0:-1,1:Normal,2:+1";
const char OffOn[] = "0:Off,1:On";

// For notes that begin with QVC. Tag numbers overlap with Casio1Rows but mean other things: 0x02
// is the quality there and the thumbnail dimensions here, so the two tables cannot be merged.
const TTagRow Casio2Rows[] = {
    {0x02, "ThumbnailDimensions", "Thumbnail Dimensions"},
    {0x03, "ThumbnailSize", "Thumbnail Size"},
    {0x04, "ThumbnailOffset", "Thumbnail OffSet"},
    {0x08, "Quality", "Quality", "1:Fine,2:Super Fine"},
    {0x09, "ImageSize", "ImageSize",
     "0:640 x 480,4:1600 x 1200,5:2048 x 1536,20:2288 x 1712,21:2592 x 1944,22:2304 x 1728,36:3008 x 2008"},
    {0x0D, "FocusMode", "FocusMode", "0:Normal,1:Macro"},
    {0x14, "IsoSensitivity", "IsoSensitivity", "3:50,4:64,6:100,9:200"},
    {0x19, "WhiteBalance", "WhiteBalance", "0:Auto,1:Daylight,2:Shade,3:Tungsten,4:Fluorescent,5:Manual"},
    {0x1D, "FocalLength", "Focal Length (.1 mm)"},
    {0x1F, "Saturation", "Saturation", MinusNormalPlus},
    {0x20, "Contrast", "Contrast", MinusNormalPlus},
    {0x21, "Sharpness", "Sharpness", MinusNormalPlus},
    {0x0E00, "PIM", "\tPrint Image Matching Info"},
    {0x2000, "Skip", "Skip"},
    {0x2001, "Skip", "Skip"},
    {0x2002, "Skip", "Skip"},
    {0x2003, "Skip", "Skip"},
    {0x2011, "WhiteBalanceBias", "White Balance Bias"},
    {0x2012, "WhiteBalance", "White Balance", "0:Manual,1:Auto,4:Flash,12:Flash"},
    {0x2013, "Skip", "Skip"},
    {0x2021, "Skip", "Skip"},
    {0x2022, "ObjectDistance", "Object Distance (mm)"},
    {0x2023, "Skip", "Skip"},
    {0x2031, "Skip", "Skip"},
    {0x2032, "Skip", "Skip"},
    {0x2033, "Skip", "Skip"},
    {0x2034, "FlashDistance", "Flash Distance"},
    {0x3000, "RecordMode", "Record Mode", "2:Normal"},
    {0x3001, "SelfTimer", "Self Timer", OffOn},
    {0x3002, "Quality", "Quality", "1:Economy,2:Normal,3:Fine"},
    {0x3003, "FocusMode", "Focus Mode", "1:Fixed,3:Auto Focus,6:Multi-Area Auto Focus"},
    {0x3005, "Skip", "Skip"},
    {0x3006, "TimeZone", "Time Zone"},
    {0x3007, "BestshotMode", "Bestshot Mode", OffOn},
    {0x3011, "Skip", "Skip"},
    {0x3012, "Skip", "Skip"},
    {0x3013, "Skip", "Skip"},
    {0x3014, "CCDSensitivity", "CCD Sensitivity"},
    {0x3015, "ColorMode", "Color Mode", OffOn},
    {0x3016, "Enhancement", "Enhancement", OffOn},
    {0x3017, "Filter", "Filter", OffOn},
    {0x3018, "Skip", "Skip"},
    {0x3019, "Skip", "Skip"},
    {0x301A, "Skip", "Skip"},
    {0x301B, "Skip", "Skip"},
};

const char NormalHighLow[] = "0:Normal,256:High,512:Low";

// Its layout has the note read in little-endian order with offsets counted from the start of the
// note, independently of the rest of the EXIF block.
const TTagRow FujiRows[] = {
    {0x0000, "Version", "Version"},
    {0x1000, "Quality", "Quality"},
    {0x1001, "Sharpness", "Sharpness", "1:Soft,2:Soft,3:Normal,4:Hard,5:Hard"},
    {0x1002, "WhiteBalance", "WhiteBalance",
     "0:Auto,256:Daylight,512:Cloudy,768:DaylightColor-fluorescence,769:DaywhiteColor-fluorescence,770:White-"
     "fluorescence,1024:Incandenscense,3840:Custom white balance."},
    {0x1003, "Color", "Color", NormalHighLow},
    {0x1004, "Tone", "Tone", NormalHighLow},
    {0x1010, "FlashMode", "FlashMode", "0:Auto,1:On,2:Off,3:Red-eye reduction"},
    {0x1011, "FlashStrength", "FlashStrength"},
    {0x1020, "Macro", "Macro", OffOn},
    {0x1021, "Focusmode", "Focusmode", "0:Auto Focus,1:Manual Focus"},
    {0x1030, "SlowSync", "SlowSync", OffOn},
    {0x1031, "PictureMode", "PictureMode",
     "0:Auto,1:Portrait scene,2:Landscape scene,4:Sports scene,5:Night scene,6:Program AE,256:Aperture prior "
     "AE,512:Shutter prior AE,768:Manual exposure"},
    {0x1032, "Skip", "Skip"},
    {0x1100, "ContTake/Bracket", "ContTake/Bracket", OffOn},
    {0x1200, "Skip", "Skip"},
    {0x1300, "BlurWarning", "BlurWarning", "0:No blur warning,1:Blur warning"},
    {0x1301, "FocusWarning", "FocusWarning", "0:Auto Focus good,1:Out of focus"},
    {0x1302, "AEWarning", "AEWarning", "0:AE good,1:Over exposure"},
};

// The three rows with decoders hold whole lists of settings. They print a line per known setting
// and then the list itself.
const TTagRow CanonRows[] = {
    {0x00, "Skip", "Skip"},
    {0x01, "ExposureInfo1", "ExposureInfo1", "", "", DecodeSettings1},
    {0x02, "Skip", "Skip"},
    {0x03, "Skip", "Skip"},
    {0x04, "ExposureInfo2", "ExposureInfo2", "", "", DecodeSettings2},
    {0x06, "ImageType", "ImageType"},
    {0x07, "FirmwareVersion", "FirmwareVersion"},
    {0x08, "ImageNumber", "ImageNumber"},
    {0x09, "OwnerName", "OwnerName"},
    {0x0A, "Skip", "Skip"},
    {0x0B, "Skip", "Skip"},
    {0x0C, "CameraSerialNumber", "CameraSerialNumber"},
    {0x0D, "Skip", "Skip"},
    {0x0E, "Skip", "Skip"},
    {0x0F, "CustomFunctions", "CustomFunctions", "", "", DecodeCustomFunctions},
    {0x10, "Skip", "Skip"},
};

const TTagRow SeikoRows[] = {
    {0x200, "Special Mode", "Special Mode"},
    {0x201, "JpegQuality", "JpegQuality"},
    {0x202, "Macro", "Macro"},
    {0x203, "Skip", "Skip"},
    {0x204, "DigiZoom", "DigiZoom"},
    {0x209, "CameraID", "CameraID"},
    {0x20A, "Comments", "Comments"},
    {0x20B, "Width", "Width"},
    {0x20C, "Height", "Height"},
    {0x20D, "SoftRelease", "SoftRelease"},
    {0x300, "??", "??"},
    {0xF00, "skip", "skip"},
};

// Tag 0xF00 is printed here, while OlympusRows and SeikoRows skip the same number.
const TTagRow SanyoRows[] = {
    {0x200, "Special Mode", "Special Mode"},
    {0x201, "JpegQuality", "JpegQuality"},
    {0x202, "Macro", "Macro"},
    {0x203, "Skip", "Skip"},
    {0x204, "DigiZoom", "DigiZoom"},
    {0xF00, "DataDump", "DataDump"},
};

// Other tags in such a note still appear in the text, labelled Unknown, but get no tag entry.
const TTagRow MinoltaRows[] = {
    {0x0000, "ModelID", "ModelID"},
    {0x0E00, "PIMdata", "PIMdata"},
};

// Takes the table by reference to an array, so the row count comes from the table's own type and
// stays right when rows are added. The layout keeps only a pointer to the rows, so the table must
// outlive it; the tables here are constants that last as long as the program.
template <size_t N>
TMakerLayout Layout(const TTagRow (&rows)[N], int directoryStart)
{
    TMakerLayout layout;
    layout.rows = rows;
    layout.rowCount = int(N);
    // Counted from 0 at the first byte of the note; the directory walk adds 1 for its 1-based
    // positions.
    layout.directoryStart = directoryStart;
    return layout;
}

// For notes whose value offsets count from a place inside the note itself, offsetOrigin bytes from
// its start, and not from the TIFF header of the whole block.
template <size_t N>
TMakerLayout NoteRelativeLayout(const TTagRow (&rows)[N], int directoryStart, int offsetOrigin)
{
    TMakerLayout layout = Layout(rows, directoryStart);
    layout.offsetsFromNote = true;
    layout.offsetOrigin = offsetOrigin;
    return layout;
}

// The first character of the model's second word, or of the model when it has one word.
QChar ModelSeriesLetter(const QString& model)
{
    // The model "ABC D12" gives D and "E5" gives E. An empty model, or one ending at its first
    // blank, gives a null character, which matches no letter.
    const int blank = model.indexOf(QLatin1Char(' '));
    const int at = blank < 0 ? 0 : blank + 1;
    return at < model.size() ? model[at] : QChar();
}

}  // namespace

// Needs the reader's Make, Model, ExifVersion and MakerNoteRaw to be filled in beforehand. False
// means that the maker has no table here and nothing was changed. True means only that the note
// was walked: an error on the way is reported through the reader's error text, not through this
// result.
bool TmsInfo::DecodeMakerNote(TImageInfo& reader)
{
    // Five capital letters are enough to tell the makers apart, and they match longer or
    // differently written forms of the name as well.
    const QString maker = reader.Make.left(5).toUpper();
    const QByteArray& note = reader.MakerNoteRaw;
    TMakerLayout layout;
    if (maker == QLatin1String("NIKON")) {
        // Versions are four-digit texts, so comparing them as text gives the numeric order: "0220"
        // is above "0210". An empty version is below both, which is why TIFF files without one
        // need the test that follows.
        const bool newerVersion = reader.ExifVersion > QLatin1String("0210");
        const bool tiffDSeries
            = reader.ExifVersion.isEmpty() && ModelSeriesLetter(reader.Model) == QLatin1Char('D') && TiffMode;
        if (newerVersion || tiffDSeries)
            layout = NoteRelativeLayout(Nikon2Rows, 18, 10);
        else if (note.startsWith("Nikon"))
            layout = Layout(Nikon1Rows, 8);
        else
            layout = Layout(Nikon2Rows, 0);
    } else if (maker == QLatin1String("OLYMP")) {
        layout = Layout(OlympusRows, 8);
        // Where a value cannot be read in full from the note, the walk tries the whole block at
        // the stored offset plus this number.
        layout.fallbackBase = 9;
    } else if (maker == QLatin1String("CASIO")) {
        // The QVC signature takes up the first bytes, so that directory starts at 6; without it
        // the note begins directly with the directory.
        layout = note.startsWith("QVC") ? Layout(Casio2Rows, 6) : Layout(Casio1Rows, 0);
    } else if (maker == QLatin1String("FUJIF")) {
        layout = NoteRelativeLayout(FujiRows, 12, 0);
        // Set after the layout is built, because NoteRelativeLayout leaves the byte order as it is
        // in the block.
        layout.littleEndian = true;
    } else if (maker == QLatin1String("CANON")) {
        layout = Layout(CanonRows, 0);
    } else if (maker == QLatin1String("SEIKO")) {
        layout = Layout(SeikoRows, 8);
    } else if (maker == QLatin1String("SANYO")) {
        layout = Layout(SanyoRows, 8);
    } else if (maker == QLatin1String("MINOL")) {
        layout = Layout(MinoltaRows, 0);
    } else {
        return false;
    }
    reader.ProcessMakerNoteDirectory(note, layout);
    MakerName = reader.Make;
    return true;
}

namespace {

// Searches from the front, so rows need no order, and of two rows with the same tag the first
// would win.
const TTagRow* FindMakerRow(const TMakerLayout& layout, uint16_t tag)
{
    for (int i = 0; i < layout.rowCount; ++i)
        if (layout.rows[i].tag == tag)
            return &layout.rows[i];
    return nullptr;
}

// DecodeColorMode counts on the opening quote being there when it skips the first character.
QString Quoted(const QByteArray& bytes) { return QLatin1Char('"') + BytesText(bytes) + QLatin1Char('"'); }

}  // namespace

void TImageInfo::ProcessMakerNoteDirectory(const QByteArray& note, const TMakerLayout& layout)
{
    // The reader's bytes and byte order come back however the note walk ends.
    const QByteArray block = Data;
    // Set up before Data and BigEndian are changed, with the old values copied in. It runs when
    // the method is left, after the handler at the end too; otherwise the rest of the EXIF reading
    // would go on inside the note.
    const auto restore = qScopeGuard([this, block, bigEndian = BigEndian] {
        Data = block;
        BigEndian = bigEndian;
    });
    Data = note;
    // Without this flag the note is read in the byte order of the block around it.
    if (layout.littleEndian)
        BigEndian = false;
    try {
        // Positions are 1-based from here on. With directoryStart = 8 the entry count is at 9, the
        // first entry at 11 and the second at 23, since the count takes 2 bytes and an entry 12.
        const int64_t directory = layout.directoryStart + 1;
        const int64_t count = Get16(directory);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t position = directory + 2 + 12 * i;
            const uint16_t tag = Get16(position);
            const int fieldType = Get16(position + 2);
            // Computed in 64 bits, because a count from a damaged note times the item size can
            // exceed 32 bits.
            const int64_t size = int64_t(Get32(position + 4)) * FieldItemSize(fieldType);
            QByteArray raw;
            // A value of up to four bytes stands in the entry itself, at its ninth byte; for a
            // longer one that place holds an offset. Two 16-bit numbers still fit, three need an
            // offset.
            if (size <= 4) {
                raw = CopyBytes(Data, position + 8, size);
            } else {
                const int64_t offset = Get32(position + 8);
                // Note-relative offsets only need the origin: origin 10 and offset 100 give
                // position 111. Other offsets count from the TIFF header of the block and must be
                // moved into the note: with TiffBase() = 12, offset 500 and MakerNotePosition =
                // 400 the position is 113.
                const int64_t notePosition = layout.offsetsFromNote ? layout.offsetOrigin + offset + 1
                                                                    : TiffBase() + offset - MakerNotePosition + 1;
                raw = CopyBytes(Data, notePosition, size);
                // Fewer bytes than announced mean that the value does not lie wholly within the
                // note, so it is looked for in the saved block. What this second try delivers is
                // kept even if it is short as well.
                if (raw.size() < size)
                    raw = CopyBytes(block, offset + layout.fallbackBase, size);
            }

            const TTagRow* row = FindMakerRow(layout, tag);
            // The row's description, not its name, is the printed label and also decides about
            // skipping.
            const QString label = row ? QString::fromUtf8(row->description) : QStringLiteral("Unknown");
            if (label.compare(QLatin1String("SKIP"), Qt::CaseInsensitive) == 0)
                continue;

            QString text;
            if (fieldType == ftAscii) {
                // Text ends at the first zero byte; undefined data keeps all its bytes, since a
                // zero there may be part of the value.
                const int nul = raw.indexOf('\0');
                text = Quoted(nul < 0 ? raw : raw.left(nul));
            } else if (fieldType == ftUndefined) {
                text = Quoted(raw);
            } else {
                // The inner handler keeps a value that cannot be formatted from ending the walk:
                // it is shown as quoted bytes and the next entry follows.
                try {
                    text = row ? FormatValue(raw, fieldType, QString::fromUtf8(row->codeTable),
                                             QString::fromUtf8(row->formatText))
                               : FormatValue(raw, fieldType, QString(), QString());
                } catch (const Exception&) {
                    text = Quoted(raw);
                }
            }
            // Kept because the list decoders put their result in lines, and the text before
            // decoding is then what gets printed last and stored.
            const QString undecoded = text;
            TDecoderLines lines;
            // Only text without a decoder goes through Printable; a decoder receives the value
            // unfiltered and its result is used as it is.
            text = row && row->decoder ? row->decoder(text, lines) : Printable(text);
            if (lines.used)
                MakerNoteText += lines.text + QStringLiteral("\r\n") + label + QStringLiteral(" = ") + undecoded;
            else
                MakerNoteText += QStringLiteral("\r\n") + label + QStringLiteral(" = ") + text;

            // Unknown tags end here: they have been printed but do not enter the tag table.
            if (row) {
                TTagEntry entry = EntryOfRow(*row);
                entry.Kind = 1;
                entry.Format = static_cast<uint16_t>(fieldType);
                entry.Raw = raw;
                // The number of bytes actually read, which can be less than the directory
                // announced.
                entry.Size = raw.size();
                entry.Value = lines.used ? undecoded : text;
                AddTag(entry);
            }
        }
    } catch (const Exception& error) {
        // An error outside the formatting step ends the walk, but the lines and entries gathered
        // up to then remain.
        SetOwnerError(QStringLiteral("Error Detected = ") + error.Message());
    }
}
