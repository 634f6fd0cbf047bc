#pragma once
// The shell's folders and verbs. Every path is a drive path ("C:\...").

#include <QString>

class QUrl;

namespace Win {

// Special folders by their platform numbers.
constexpr int CSIDL_DESKTOP = 0x0000;           // the desktop folder
constexpr int CSIDL_PERSONAL = 0x0005;          // the user's documents
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;  // the desktop folder
constexpr int CSIDL_APPDATA = 0x001A;           // the user's data folder (the same as below here)
constexpr int CSIDL_COMMON_APPDATA = 0x0023;    // the common application-data folder

// The folder as a drive path without a trailing backslash, or empty text for a
// number that has no folder here. A folder outside every drive of the table
// keeps its native path ("/srv/data"), which ToNativePath gives back as it is. The common application-data folder is
// $PIXVALE_APPDATA when set, else $XDG_DATA_HOME, else ~/.local/share.
QString SpecialFolderPath(int csidl);
// The user's data and configuration folders by the freedesktop rule: the
// variable ($XDG_DATA_HOME, $XDG_CONFIG_HOME) when it holds an absolute path,
// else ~/.local/share or ~/.config. Native paths.
QString XdgDataHome();
QString XdgConfigHome();
// The program's data folder: the common application-data folder + "\Pixvale".
QString AppDataFolder();
// The folder of the running program ($PIXVALE_PROGRAM_FOLDER when set),
// ending in a backslash.
QString ProgramFolder();

// Results of ShellOpen, numbered as the platform's shell numbers them: above 32
// is success.
constexpr int SE_ERR_FNF = 2;       // the file does not exist
constexpr int SE_ERR_NOASSOC = 31;  // no program opens this kind of file
constexpr int SE_OK = 42;

// What the shell asks of the desktop to open a document: whether a program
// takes a type, and the opening itself. The desktop's own launcher asks
// xdg-mime for the type's default program (a browser that xdg-open falls back
// to takes every type; without xdg-mime the desktop is left to try) and opens
// through QDesktopServices::openUrl, which starts xdg-open. Tests put a
// recorder in its place with ScopedDesktopLauncher.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    virtual bool TakesType(const QString& mimeType) = 0;
    // False when the desktop could not be asked (no xdg-open).
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// Puts a launcher in the desktop's place for its own life.
class ScopedDesktopLauncher {
public:
    explicit ScopedDesktopLauncher(DesktopLauncher& launcher);
    ~ScopedDesktopLauncher();
    ScopedDesktopLauncher(const ScopedDesktopLauncher&) = delete;
    ScopedDesktopLauncher& operator=(const ScopedDesktopLauncher&) = delete;

private:
    DesktopLauncher* previous_;
};

// Opens a document or a link with the desktop's program for it ("open" verb).
// A file of a type no program of the desktop takes, or one the desktop could
// not be asked to open, gives SE_ERR_NOASSOC.
int ShellOpen(const QString& drivePathOrUrl);
// Asks the file manager to show the properties of a folder or file (D-Bus
// org.freedesktop.FileManager1). False when no file manager offers that.
bool ShowFolderProperties(const QString& drivePath);

}  // namespace Win
