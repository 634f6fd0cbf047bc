/*
 * Turns typed key descriptions into entries of an ini object and back. The key's type picks the
 * Read or Write overload, so the value form, the fallback to a default and the range check are
 * settled there once. The routines for buttons, preferences, start-up and closing are lists of
 * such calls; the album routines use the ini object directly, because their keys are the user's
 * captions. No state is kept between calls: values travel in the structs, and flushing the ini
 * object is left to the caller.
 */
#include "main/settings/Settings.h"

#include "platform/classes/Texts.h"

#include <algorithm>

namespace Settings {

// Adds the backslash itself, so the folder comes without one: "C:\Data" gives
// "C:\Data\VazivEvurude.ini".
QString SettingsFilePath(const QString& appDataFolder) { return appDataFolder + QStringLiteral("\\VazivEvurude.ini"); }

// --- Keys -----------------------------------------------------------------

namespace {

int readInRange(const TCustomIniFile& ini, const char* section, const char* name, int defaultValue, int minimum,
                int maximum)
{
    const int value = ini.ReadInteger(section, name, defaultValue);
    // A value out of range is replaced, not clamped: a font size of 100 reads as 8, not 72. The
    // default itself is not checked against the range.
    return value >= minimum && value <= maximum ? value : defaultValue;
}

// A plain colour 0x00BBGGRR or one of the 31 system colours 0xFF000000..0xFF00001E.
bool isColour(TColor colour)
{
    // System colours are stored as negative numbers; as unsigned, -16777211 becomes 0xFF000005 and
    // falls into the second range.
    const uint32_t value = uint32_t(colour);
    return value <= 0xFFFFFFu || (value >= 0xFF000000u && value <= 0xFF00001Eu);
}

}  // namespace

int Read(const TCustomIniFile& ini, const IntKey& key)
{
    return readInRange(ini, key.section, key.name, key.defaultValue, key.minimum, key.maximum);
}

int Read(const TCustomIniFile& ini, const CallerDefaultKey& key, int defaultValue)
{
    return readInRange(ini, key.section, key.name, defaultValue, key.minimum, key.maximum);
}

bool Read(const TCustomIniFile& ini, const FlagKey& key)
{
    // Read as text to tell a missing flag from an unusable one: an empty text gives the default,
    // while "abc" or "2" gives false even where the default is true.
    const QString text = ini.ReadString(key.section, key.name, QString());
    if (text.isEmpty())
        return key.defaultValue;
    int value = 0;
    return TryStrToInt(text, value) && value == 1;
}

TColor Read(const TCustomIniFile& ini, const ColorKey& key)
{
    // ReadInteger covers a missing or non-numeric entry, isColour a number that is no colour:
    // 16777216 (0x01000000) lies between the two ranges and gives the default.
    const TColor colour = ini.ReadInteger(key.section, key.name, key.defaultValue);
    return isColour(colour) ? colour : key.defaultValue;
}

QString Read(const TCustomIniFile& ini, const TextKey& key)
{
    return ini.ReadString(key.section, key.name, QString::fromUtf8(key.defaultValue));
}

// The key's range is not applied here, only on reading: a value written outside it comes back as
// the default.
void Write(TCustomIniFile& ini, const IntKey& key, int value) { ini.WriteInteger(key.section, key.name, value); }

void Write(TCustomIniFile& ini, const CallerDefaultKey& key, int value)
{
    ini.WriteInteger(key.section, key.name, value);
}

void Write(TCustomIniFile& ini, const FlagKey& key, bool value)
{
    // Off needs an explicit 0, since a missing key would read as the default, which is true for
    // several flags.
    ini.WriteInteger(key.section, key.name, value ? 1 : 0);
}

void Write(TCustomIniFile& ini, const ColorKey& key, TColor value) { ini.WriteInteger(key.section, key.name, value); }

void Write(TCustomIniFile& ini, const TextKey& key, const QString& value)
{
    ini.WriteString(key.section, key.name, value);
}

// --- Category buttons ---------------------------------------------------------

const std::array<CategoryButton, CategoryCount> CategoryButtons{{
    {"Animal", 4, "LMDSpeedButton4", "Animals", "AnimalBox"},
    {"Travel", 6, "LMDSpeedButton6", "Travel", "TravelBox"},
    {"Transport", 10, "LMDSpeedButton10", "Transport", "TransportBox"},
    {"Sport", 8, "LMDSpeedButton8", "Sport", "SportBox"},
    {"Science", 14, "LMDSpeedButton14", "Science", "ScienceBox"},
    {"Plants", 5, "LMDSpeedButton5", "Plants", "PlantsBox"},
    {"Daviv", 16, "LMDSpeedButton16", "Daviv technology", "DavivBox"},
    {"People", 2, "LMDSpeedButton2", "People", "PeopleBox"},
    {"Modern", 13, "LMDSpeedButton13", "Modern art", "ModernBox"},
    {"Machinery", 9, "LMDSpeedButton9", "Machinery", "MachineryBox"},
    {"Landscapes", 1, "LMDSpeedButton1", "Landscapes", "LandscapesBox"},
    {"Incidents", 7, "LMDSpeedButton7", "Incidents", "IncidentsBox"},
    {"Hobby", 15, "LMDSpeedButton15", "Hobby && leisure", "HobbyBox"},
    {"Architecture", 3, "LMDSpeedButton3", "Architecture", "ArchitectureBox"},
    {"Art", 12, "LMDSpeedButton12", "Art", "ArtBox"},
    {"Basket", 18, "LMDSpeedButton18", "Basket", "BasketBox"},
    {"Favorites", 17, "LMDSpeedButton17", "Favorites", "FavoritesBox"},
    {"Health", 11, "LMDSpeedButton11", "Health", "HealthBox"},
}};

QString CategoryCaption(int category)
{
    // Searched by number because the table is not in category order: category 1 stands in the
    // eleventh row. A number without a row gives a null string.
    for (const CategoryButton& button : CategoryButtons)
        if (button.category == category)
            return QString::fromLatin1(button.caption);
    return QString();
}

std::array<int, CategoryCount> CategoriesByCaption()
{
    std::array<int, CategoryCount> order{};
    for (int n = 1; n <= CategoryCount; ++n)
        order[size_t(n - 1)] = n;
    // Sorts the numbers 1 to 18 by their captions, which starts 4, 3, 12 (Animals, Architecture,
    // Art). The captions all differ, so the result is fixed although std::sort does not keep equal
    // elements in order.
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return CategoryCaption(a).compare(CategoryCaption(b), Qt::CaseInsensitive) < 0; });
    return order;
}

ButtonStates ReadButtons(const TCustomIniFile& ini)
{
    ButtonStates shown{};
    // The index is the table row, not the category number: shown[0] belongs to "Animal", category
    // 4.
    for (size_t i = 0; i < CategoryButtons.size(); ++i)
        shown[i] = Read(ini, FlagKey{ButtonsSection, CategoryButtons[i].key, true});
    return shown;
}

void WriteButtons(TCustomIniFile& ini, const ButtonStates& shown)
{
    // Writes hidden buttons too, as 0; a key left out would read as shown next time. The default
    // in the key plays no part in writing.
    for (size_t i = 0; i < CategoryButtons.size(); ++i)
        Write(ini, FlagKey{ButtonsSection, CategoryButtons[i].key, true}, shown[i]);
}

// --- Preferences ---------------------------------------------------------------

namespace {

// Shared by WritePreferences and WriteClosing, so both store the same four colours.
void writeThumbColours(TCustomIniFile& ini, const PreferenceValues& values)
{
    Write(ini, ThumbRect, values.thumbRect);
    Write(ini, ThumbBack, values.thumbBack);
    Write(ini, ThumbView, values.thumbView);
    Write(ini, ThumbSelected, values.thumbSelected);
}

}  // namespace

// A field added to PreferenceValues needs a line here and one in ReadPreferences. Without the
// first its changes never reach the file from here; without the second it reads as the struct's
// initial value.
void WritePreferences(TCustomIniFile& ini, const PreferenceValues& values)
{
    Write(ini, ScrBlend, values.scrBlend);
    Write(ini, ScrColor, values.scrColor);
    Write(ini, CreateThumbnails, values.createThumbnails);
    Write(ini, ShowVideo, values.showVideo);
    Write(ini, Stretch, values.stretch);
    Write(ini, Shadow, values.shadow);
    Write(ini, Time, values.time);
    writeThumbColours(ini, values);
    Write(ini, FontName, values.fontName);
    Write(ini, FontSize, values.fontSize);
    Write(ini, FontStyle, values.fontStyle);
    Write(ini, FontColor, values.fontColor);
}

PreferenceValues ReadPreferences(const TCustomIniFile& ini, int scrBlendDefault, int fontStyleDefault)
{
    PreferenceValues values;
    values.scrColor = Read(ini, ScrColor);
    // The caller's default also replaces a stored value outside 0..255: at start-up 300 reads as
    // 200.
    values.scrBlend = Read(ini, ScrBlend, scrBlendDefault);
    values.createThumbnails = Read(ini, CreateThumbnails);
    values.stretch = Read(ini, Stretch);
    values.shadow = Read(ini, Shadow);
    values.showVideo = Read(ini, ShowVideo);
    values.time = Read(ini, Time);
    values.thumbRect = Read(ini, ThumbRect);
    values.thumbBack = Read(ini, ThumbBack);
    values.thumbView = Read(ini, ThumbView);
    values.thumbSelected = Read(ini, ThumbSelected);
    values.fontName = Read(ini, FontName);
    values.fontStyle = Read(ini, FontStyle, fontStyleDefault);
    values.fontSize = Read(ini, FontSize);
    values.fontColor = Read(ini, FontColor);
    return values;
}

// --- Start-up and closing ---------------------------------------------------------

WindowPlacement ReadWindowPlacement(const TCustomIniFile& ini)
{
    // The order must match the fields of WindowPlacement; width and height swapped would still
    // compile. A size below 0 or above 32767 reads as 0.
    return {Read(ini, WindowMaximized), Read(ini, WindowWidth), Read(ini, WindowHeight)};
}

// Leaves window and viewFileBar at their initial values; the placement comes from
// ReadWindowPlacement. Handing this result to WriteClosing without filling in window would store a
// size of 0.
MainWindowValues ReadStartUp(const TCustomIniFile& ini, int fontStyleDefault)
{
    MainWindowValues values;
    values.buttons = ReadButtons(ini);
    values.saveManager = Read(ini, SaveManager);
    values.preferences = ReadPreferences(ini, ScrBlendAtStartUp, fontStyleDefault);
    values.sortType = Read(ini, SortType);
    values.directoryOne = Read(ini, DirectoryOne);
    values.directoryTwo = Read(ini, DirectoryTwo);
    // The key's range is the whole int range, so no number read is turned down; 1 stands in only
    // for a missing or non-numeric entry.
    values.tabs = Read(ini, Tabs);
    return values;
}

void WriteClosing(TCustomIniFile& ini, const MainWindowValues& values)
{
    // ScrBlend, ScrColor, Show Video and Shadow are left out below, so their entries stay as they
    // were in the file.
    const PreferenceValues& p = values.preferences;
    Write(ini, SaveManager, values.saveManager);
    Write(ini, CreateThumbnails, p.createThumbnails);
    Write(ini, Stretch, p.stretch);
    Write(ini, Time, p.time);
    writeThumbColours(ini, p);
    Write(ini, FontName, p.fontName);
    Write(ini, FontStyle, p.fontStyle);
    Write(ini, FontSize, p.fontSize);
    Write(ini, FontColor, p.fontColor);
    Write(ini, ViewFileBar, values.viewFileBar);
    Write(ini, WindowMaximized, values.window.maximized);
    Write(ini, WindowWidth, values.window.width);
    Write(ini, WindowHeight, values.window.height);
    Write(ini, SortType, values.sortType);
    Write(ini, DirectoryOne, values.directoryOne);
    Write(ini, DirectoryTwo, values.directoryTwo);
    Write(ini, Tabs, values.tabs);
}

// --- Album items ------------------------------------------------------------------

QString AlbumSection(int category) { return QStringLiteral("PP%1").arg(category); }

QString AlbumImageSection(int category) { return QStringLiteral("PP%1Image").arg(category); }

std::vector<AlbumItem> ReadAlbumItems(const TCustomIniFile& ini, int category)
{
    const QString section = AlbumSection(category);
    const QString imageSection = AlbumImageSection(category);
    const QStringList captionKeys = ini.ReadSection(section);
    const QStringList imageKeys = ini.ReadSection(imageSection);
    std::vector<AlbumItem> items;
    items.reserve(size_t(captionKeys.size()));
    for (qsizetype i = 0; i < captionKeys.size(); ++i) {
        AlbumItem item;
        item.caption = ini.ReadString(section, captionKeys[i], QStringLiteral("My"));
        // With three captions and two picture keys the third item gets 0; picture keys beyond the
        // last caption are ignored.
        item.imageIndex = i < imageKeys.size() ? ini.ReadInteger(imageSection, imageKeys[i], 0) : 0;
        items.push_back(item);
    }
    return items;
}

void AddAlbumItem(TCustomIniFile& ini, int category, const QString& caption, int imageIndex)
{
    // The caption serves as key and as value: ReadAlbumItems takes the value, DeleteAlbumItem
    // finds the entry by the key. Adding a caption already there writes to the same key again.
    ini.WriteString(AlbumSection(category), caption, caption);
    ini.WriteInteger(AlbumImageSection(category), caption, imageIndex);
}

void DeleteAlbumItem(TCustomIniFile& ini, int category, const QString& caption)
{
    // Both keys must go, as reading pairs by position: with A, B, C and pictures 1, 2, 3, removing
    // B from the captions alone would give C picture 2.
    ini.DeleteKey(AlbumSection(category), caption);
    ini.DeleteKey(AlbumImageSection(category), caption);
}

}  // namespace Settings
