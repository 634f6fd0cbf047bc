/*
 * Builds a ready window in its constructor, so a benchmark only selects rows and runs commands on
 * the public form. The drive settings go into process-wide environment variables, so a later
 * object replaces those of an earlier one.
 */
#pragma once
// Drive C: and the data folder in a temporary folder, C:\photos holding
// copies of the camera photo under the names given, and the main window
// (with its preferences) showing that folder.

#include "bench/main/catalogue/CameraPhoto.h"
#include "main/foldertree/ShellTree.h"
#include "main/preferences/Preferences.h"
#include "main/window/Unit1.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Jpeg.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class CameraFolderWindow {
public:
    explicit CameraFolderWindow(const QStringList& names)
    {
        // Both variables must be set before the reload and before the form is built, which browses
        // C: below.
        qputenv("PIXVALE_DRIVES", "C=" + QFile::encodeName(dir_.path()) + ":fixed");
        qputenv("PIXVALE_APPDATA", QFile::encodeName(dir_.path() + "/appdata"));
        Drives::Reload();
        QDir().mkpath(dir_.path() + "/photos");
        // QFile::copy never overwrites, so a name given twice yields one file.
        for (const QString& name : names)
            QFile::copy(CameraJpeg(), dir_.path() + "/photos/" + name);
        RegisterJPEGUnit();
        form = std::make_unique<TForm1>(QStringList(), preferred);
        preferences = std::make_unique<TPreferencesForm>(form.get());
        form->show();
        form->FormActivate();
        form->Timer2Timer();
        Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos"));
        // Ticks the thumbnail timer by hand, at most 1000 times, so a timer that stays enabled
        // cannot hang the constructor.
        for (int guard = 0; form->Timer1Enabled() && guard < 1000; ++guard)
            Door(*form).ShownCatalogue().Timer1Timer();
    }
    void SelectAll()
    {
        for (int row = 0; row < form->RowCount(); ++row)
            form->SetRowSelected(row, true);
    }
    // "IMG_0000.jpg" ... for count photos.
    static QStringList Numbered(int count)
    {
        QStringList names;
        // Numbered(3) gives IMG_0000.jpg to IMG_0002.jpg; a count of 0 gives an empty list.
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        return names;
    }
    QString Folder() const { return dir_.path(); }

private:
    // Declared before the form, so the folder is deleted only after the window is gone.
    QTemporaryDir dir_;

public:
    UserPreferences preferred;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TPreferencesForm> preferences;
};
