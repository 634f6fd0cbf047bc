#pragma once
// The settings file "VazivEvurude.ini" in AppDataFolder: every section and key
// with its value form and its default, and the reads and writes of the
// routines that use it (start-up, closing, the preferences command, the
// quick-save manager). Each routine opens one TMemIniFile on the file (one
// read), passes it here, calls its UpdateFile once when it wrote (one write)
// and drops it when it returns; nothing here holds the file open.
//
// Value forms:
// - integers and colours are signed decimal texts (a system colour such as
//   0xFF000005 stands as -16777211); a missing or non-numeric value reads as
//   the default, and so does a value its reader cannot use: an integer outside
//   the key's range (a font size outside 1..72, a negative time or opacity), a
//   colour that is neither 0x00BBGGRR nor a system colour 0xFF000000..0xFF00001E.
//   What was read is what is written back, so a damaged value does not last;
// - flags are integers: 1 is on, any other value is off; a missing (or empty)
//   flag reads as its default;
// - texts are stored as they are.
// Keys whose readers differ in their default ("ScrBlend": 200 at start-up,
// 110 on the preferences' Cancel; "FontStyle": the font's current style) have
// no default of their own: every reader passes one.

#include "platform/classes/IniFile.h"
#include "platform/graphics/Types.h"

#include <QString>
#include <array>
#include <climits>
#include <vector>

namespace Settings {

// AppDataFolder + "\" + "VazivEvurude.ini".
QString SettingsFilePath(const QString& appDataFolder);

// --- Keys -----------------------------------------------------------------

struct IntKey {
    const char* section;
    const char* name;
    int defaultValue;
    int minimum;
    int maximum;
};
struct FlagKey {
    const char* section;
    const char* name;
    bool defaultValue;
};
struct ColorKey {
    const char* section;
    const char* name;
    TColor defaultValue;
};
struct TextKey {
    const char* section;
    const char* name;
    const char* defaultValue;
};
// An integer key whose readers pass their own default.
struct CallerDefaultKey {
    const char* section;
    const char* name;
    int minimum;
    int maximum;
};

inline constexpr char PreferencesSection[] = "Preferences";
inline constexpr char ButtonsSection[] = "Buttons";
inline constexpr char SortedSection[] = "Sorted";
inline constexpr char ShowSection[] = "Show";

// The quick-save panel is open; a first start opens it.
inline constexpr FlagKey SaveManager{PreferencesSection, "SaveManager", true};
inline constexpr ColorKey ScrColor{PreferencesSection, "ScrColor", clBtnFace};
// The screenshot frame's opacity.
inline constexpr CallerDefaultKey ScrBlend{PreferencesSection, "ScrBlend", 0, 255};
inline constexpr int ScrBlendAtStartUp = 200;
inline constexpr int ScrBlendOnCancel = 110;
inline constexpr FlagKey CreateThumbnails{PreferencesSection, "Create Thumbnails", true};
inline constexpr FlagKey Stretch{PreferencesSection, "Stretch", false};
inline constexpr FlagKey Shadow{PreferencesSection, "Shadow", false};
inline constexpr FlagKey ShowVideo{PreferencesSection, "Show Video", true};
// Slideshow seconds, a 16-bit number.
inline constexpr IntKey Time{PreferencesSection, "Time", 5, 0, 65535};
inline constexpr ColorKey ThumbRect{PreferencesSection, "ThumbRect", clBlack};
inline constexpr ColorKey ThumbBack{PreferencesSection, "ThumbBack", clWindow};
inline constexpr ColorKey ThumbView{PreferencesSection, "ThumbView", clWindow};
inline constexpr ColorKey ThumbSelected{PreferencesSection, "ThumbSelected", clActiveCaption};
inline constexpr TextKey FontName{PreferencesSection, "FontName", "MS Sans Serif"};
// The font style set as one byte: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
inline constexpr CallerDefaultKey FontStyle{PreferencesSection, "FontStyle", 0, 15};
inline constexpr IntKey FontSize{PreferencesSection, "FontSize", 8, 1, 72};
inline constexpr ColorKey FontColor{PreferencesSection, "FontColor", clWindowText};
// Written on closing (1: the ribbon is visible); nobody reads it.
inline constexpr FlagKey ViewFileBar{PreferencesSection, "ViewFileBar", true};
// The main window's state and its size when not maximised; a size of 0 stands
// for the window's own starting size.
inline constexpr FlagKey WindowMaximized{PreferencesSection, "WindowMaximized", false};
inline constexpr IntKey WindowWidth{PreferencesSection, "WindowWidth", 0, 0, 32767};
inline constexpr IntKey WindowHeight{PreferencesSection, "WindowHeight", 0, 0, 32767};

inline constexpr TextKey SortType{SortedSection, "Type", "byName"};

inline constexpr TextKey DirectoryOne{ShowSection, "DirectoryOne", ""};
inline constexpr TextKey DirectoryTwo{ShowSection, "DirectoryTwo", ""};
// 1: the Folders page; any other value: the archive page.
inline constexpr IntKey Tabs{ShowSection, "Tabs", 1, INT_MIN, INT_MAX};

int Read(const TCustomIniFile& ini, const IntKey& key);
int Read(const TCustomIniFile& ini, const CallerDefaultKey& key, int defaultValue);
bool Read(const TCustomIniFile& ini, const FlagKey& key);
TColor Read(const TCustomIniFile& ini, const ColorKey& key);
QString Read(const TCustomIniFile& ini, const TextKey& key);

void Write(TCustomIniFile& ini, const IntKey& key, int value);
void Write(TCustomIniFile& ini, const CallerDefaultKey& key, int value);
void Write(TCustomIniFile& ini, const FlagKey& key, bool value);  // 1 or 0
void Write(TCustomIniFile& ini, const ColorKey& key, TColor value);
void Write(TCustomIniFile& ini, const TextKey& key, const QString& value);

// --- Category buttons ("Buttons") ---------------------------------------------

struct CategoryButton {
    const char* key;         // key in "Buttons"
    int category;            // 1..18, the album sections' number
    const char* button;      // the main window's button
    const char* caption;     // its caption ("&&" is one ampersand)
    const char* managerBox;  // the quick-save manager's check box
};

inline constexpr int CategoryCount = 18;
// In the order in which the start-up reads the keys and the manager writes them.
extern const std::array<CategoryButton, CategoryCount> CategoryButtons;
// The stored caption of category n's button, the category folder's name
// ("Hobby && leisure" with both ampersands).
QString CategoryCaption(int category);
// The categories in the order their buttons stack: by caption, Animals first.
std::array<int, CategoryCount> CategoriesByCaption();

// Shown (true) or hidden, indexed as CategoryButtons. Missing keys are shown.
using ButtonStates = std::array<bool, CategoryCount>;
inline constexpr ButtonStates AllButtonsShown{true, true, true, true, true, true, true, true, true,
                                              true, true, true, true, true, true, true, true, true};
ButtonStates ReadButtons(const TCustomIniFile& ini);
void WriteButtons(TCustomIniFile& ini, const ButtonStates& shown);

// --- Preferences ---------------------------------------------------------------

// The "Preferences" values of the preferences command; the initial values are
// the defaults as read (font style: bold, the dialog's font as created).
struct PreferenceValues {
    int scrBlend = ScrBlendAtStartUp;
    TColor scrColor = ScrColor.defaultValue;
    bool createThumbnails = CreateThumbnails.defaultValue;
    bool showVideo = ShowVideo.defaultValue;
    bool stretch = Stretch.defaultValue;
    bool shadow = Shadow.defaultValue;
    int time = Time.defaultValue;
    TColor thumbRect = ThumbRect.defaultValue;
    TColor thumbBack = ThumbBack.defaultValue;
    TColor thumbView = ThumbView.defaultValue;
    TColor thumbSelected = ThumbSelected.defaultValue;
    QString fontName = FontName.defaultValue;
    int fontSize = FontSize.defaultValue;
    int fontStyle = 1;
    TColor fontColor = FontColor.defaultValue;

    bool operator==(const PreferenceValues&) const = default;
};

// The preferences command on OK: writes every value, in the command's order
// (ScrBlend, ScrColor, Create Thumbnails, Show Video, Stretch, Shadow, Time,
// the four colours, FontName, FontSize, FontStyle, FontColor).
void WritePreferences(TCustomIniFile& ini, const PreferenceValues& values);
// Reads every value; "ScrBlend" and "FontStyle" take the caller's defaults
// (ScrBlendAtStartUp at start-up, ScrBlendOnCancel on the preferences' Cancel).
PreferenceValues ReadPreferences(const TCustomIniFile& ini, int scrBlendDefault, int fontStyleDefault);

// --- Start-up and closing ---------------------------------------------------------

// How the main window stood when it was closed.
struct WindowPlacement {
    bool maximized = WindowMaximized.defaultValue;
    int width = WindowWidth.defaultValue;  // not maximised; 0: the window's own size
    int height = WindowHeight.defaultValue;
};
WindowPlacement ReadWindowPlacement(const TCustomIniFile& ini);

// The values the main window keeps in the file: read by the deferred start-up,
// written on closing. The initial values are those of a first run.
struct MainWindowValues {
    ButtonStates buttons = AllButtonsShown;       // read at start-up; the manager writes them
    bool saveManager = SaveManager.defaultValue;  // the quick-save panel is visible
    PreferenceValues preferences;
    bool viewFileBar = true;  // written on closing; nobody reads it
    QString sortType = SortType.defaultValue;
    QString directoryOne;
    QString directoryTwo;
    int tabs = Tabs.defaultValue;  // 1: the Folders page is showing, else 2
    WindowPlacement window;        // written on closing, read when the window is made
};
// The deferred start-up's reads, in its order: "Buttons", "Preferences" (with
// "ScrBlend" defaulting to 200), "Sorted", "Show".
MainWindowValues ReadStartUp(const TCustomIniFile& ini, int fontStyleDefault);
// Closing writes "Preferences" (SaveManager, Create Thumbnails, Stretch, Time,
// the four colours, FontName, FontStyle, FontSize, FontColor, ViewFileBar,
// WindowMaximized, WindowWidth, WindowHeight), then
// "Sorted" and "Show", key by key; the buttons and the other preferences are
// not written.
void WriteClosing(TCustomIniFile& ini, const MainWindowValues& values);

// --- Album items ("PP" + n and "PP" + n + "Image") ------------------------------------

QString AlbumSection(int category);       // "PP" + n
QString AlbumImageSection(int category);  // "PP" + n + "Image"

struct AlbumItem {
    QString caption;
    int imageIndex = 0;
};
// The user's album items of a category in file order. The i-th key of "PP" + n
// gives the caption (its value, "My" when it cannot be read) and the i-th key of
// "PP" + n + "Image" the picture index (0 when that section has no i-th key or
// its value is not a number). Keys are paired by position, not by name.
std::vector<AlbumItem> ReadAlbumItems(const TCustomIniFile& ini, int category);
// The manager's Add: the caption into "PP" + n, then the picture index into "PP" + n + "Image".
void AddAlbumItem(TCustomIniFile& ini, int category, const QString& caption, int imageIndex);
// The manager's Delete: the caption's key leaves both sections.
void DeleteAlbumItem(TCustomIniFile& ini, int category, const QString& caption);

}  // namespace Settings
