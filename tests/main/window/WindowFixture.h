#pragma once
// A main window over a table of temporary drives (A: B: C: D: fixed, E: a CD,
// F: a removable stick), its preferences dialog, the data folder on D:, and
// helpers that write pictures and a small AVI file.

#include "formats/exif/window/ExifForm.h"
#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "main/find/ChooseDateForm.h"
#include "main/find/FindForm.h"
#include "main/preferences/Preferences.h"
#include "main/quicksave/ButManager.h"
#include "main/shared/ThumbList.h"
#include "main/viewer/CompareForm.h"
#include "main/viewer/ViewForm.h"
#include "main/window/About.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"
#include "platform/forms/ModalSeam.h"
#include "tests/support/Environment.h"
#include "tests/support/WindowControls.h"

#include <QByteArray>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Native path of a drive path.
    QString Native(const QString& drivePath) const;
    // Writes a BMP picture of one colour (Qt's own writer) at a drive path.
    void WritePicture(const QString& drivePath, int width, int height, QColor colour);
    void WriteBytes(const QString& drivePath, const QByteArray& bytes);
    QByteArray ReadBytes(const QString& drivePath) const;
    void MakeFolder(const QString& drivePath);
    // Creates the window, its preferences dialog and the windows it opens,
    // and wires them as the entry routine does.
    void CreateWindow(const QStringList& arguments = {});
    // Gives the main window the windows it opens (below), as the program's
    // wiring does; a fixture that makes one of them anew wires them again.
    void WireDialogs();
    // Shows the window and runs the deferred start-up.
    void StartUp(const QStringList& arguments = {});
    // Runs the thumbnail timer until the build ends.
    void FinishBuild();
    // Starts up and shows C:\photos holding the given pictures.
    struct Picture {
        const char* name;
        int width, height;
        QColor colour;
    };
    void ShowPictures(const std::vector<Picture>& pictures);
    // Closes the window as the user does.
    void CloseWindow();
    // The settings file's text.
    QString SettingsText() const;
    // The list's rows, top to bottom.
    QStringList Rows() const;
    // Selects exactly the rows of those names.
    void Select(const QStringList& names);
    // The files of a folder (a drive path), sorted by name.
    QStringList Files(const QString& folder) const;
    // The lines of one list of a folder's cache.
    QStringList CacheLines(const QString& folder, const QString& list) const;
    // The texts of the message boxes shown so far.
    QStringList MessageTexts() const;
    // The tick and comment of each entry of the shown catalogue, as
    // "name|tick|comment", sorted by name.
    QStringList MarkTexts() const;
    // The key that runs a command: that of the window's own action bound to it
    // (empty when none).
    QKeySequence WindowShortcut(const QString& handler) const;

    QTemporaryDir temp;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // The program's preferences, new with each window as with each run.
    std::unique_ptr<UserPreferences> preferenceValues;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TPreferencesForm> preferences;
    // The windows the main window opens, made after it.
    std::unique_ptr<TAboutBox> about;
    std::unique_ptr<TButManager> manager;
    std::unique_ptr<TChooseDateForm> calendar;
    std::unique_ptr<TFindForm> finder;
    std::unique_ptr<TViewForm> viewer;
    std::unique_ptr<TCompareForm> compare;
    std::unique_ptr<TCreateFolderForm> archiveDrive;
    std::unique_ptr<TExifForm> exif;
    std::unique_ptr<TFileNameForm> fileName;
    std::unique_ptr<TOpenUserForm> openFile;
    std::unique_ptr<TSaveUserForm> saveAs;
    std::unique_ptr<TDirectoryDialogForm> folderDialog;
    const QString AppData = QStringLiteral("D:\\appdata\\Pixvale");

private:
    // The windows above go before the main window they were given.
    void DropDialogs();

    std::optional<DriveTable> drives_;
};

// Gives a window the main window's facets it uses, as the program's wiring
// does; a window that uses none is left as it is.
template <class Window>
void UseMainWindow(Window& window, TForm1& main)
{
    if constexpr (requires { window.UseDoors(main); })
        window.UseDoors(main);
    else if constexpr (requires { window.UseDoors(main, main); })
        window.UseDoors(main, main);
}

// The quick-save panel's button of a category (1 .. 18), its album menu, and
// the buttons of every category in the order of the categories.
inline QToolButton* CategoryButton(const TForm1& form, int category)
{
    return Control<QToolButton>(form, QStringLiteral("LMDSpeedButton%1").arg(category));
}
inline QMenu* AlbumMenu(const TForm1& form, int category)
{
    return Control<QMenu>(form, QStringLiteral("PopupMenu%1").arg(category + 1));
}
inline std::array<QToolButton*, CategoryCount> CategoryButtons(const TForm1& form)
{
    std::array<QToolButton*, CategoryCount> buttons{};
    for (int category = 1; category <= CategoryCount; ++category)
        buttons[size_t(category - 1)] = CategoryButton(form, category);
    return buttons;
}

// An uncompressed AVI of frames of the given colours, 10 frames a second.
QByteArray MakeAvi(int width, int height, const std::vector<QColor>& frames);

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QColor& colour, std::ostream* os)
{
    *os << "QColor(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

// A pixel of an image as an opaque QColor.
inline QColor PixelOf(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).toRgb(); }
