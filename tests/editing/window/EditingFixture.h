#pragma once
// The main window with the editing commands' dialogs and the folder dialog,
// pictures of distinct pixels written by Qt, and the scripted user's choices.

#include "tests/main/window/WindowFixture.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

class CommandProgressDoor;
class PictureGauge;

// The folder of the editing tests' pictures, a picture in it, and the folder they save to.
inline const QString Folder = QStringLiteral("C:\\pics");
inline const QString Out = QStringLiteral("C:\\out");
inline QString In(const QString& name) { return Folder + QStringLiteral("\\") + name; }

class EditingFixture : public WindowFixture {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Starts the window with the editing commands attached, as the program does.
    void StartUp(const QStringList& arguments = {});
    // Gives the windows a test made the main window's facets and the dialogs
    // they use, and the commands the windows they open, as the program's
    // wiring does (StartUp does it for those made before it).
    virtual void WireWindows();
    // Makes a dialog of the editing commands, which the fixture keeps until
    // the test ends and gives to the commands and windows that open it
    // (StartUp gives those made before it; WireWindows those made after).
    template <class Dialog>
    Dialog& Make()
    {
        made_.push_back(std::make_unique<Dialog>());
        return static_cast<Dialog&>(*made_.back());
    }
    // The dialog of that class the test made, or nullptr.
    template <class Dialog>
    Dialog* Made() const
    {
        for (const std::unique_ptr<TForm>& dialog : made_)
            if (auto* found = dynamic_cast<Dialog*>(dialog.get()))
                return found;
        return nullptr;
    }
    // Where the commands' pixel routines report (a test may put its own gauge there).
    PictureGauge* gauge = nullptr;
    // The viewer the commands keep in step (a test puts its recorder there
    // before the window starts).
    CommandProgressDoor* viewer = nullptr;

    // A picture whose every pixel differs, written by Qt in the format named.
    static QImage Pattern(int width, int height);
    void WritePattern(const QString& drivePath, int width, int height, const char* format = "BMP");
    QImage ReadImage(const QString& drivePath) const;
    // Starts the window on a folder and waits for its thumbnails.
    void ShowFolder(const QString& folder);
    // Selects exactly these rows by name; the first one named is focused.
    void Select(const QStringList& names);
    QStringList SelectedNames() const;
    QStringList RowNames() const;
    // The next folder dialog: OK on folder.
    void ChooseFolder(const QString& folder);
    // The names of the files in a folder, sorted.
    QStringList FilesIn(const QString& folder) const;

private:
    std::vector<std::unique_ptr<TForm>> made_;
};
