#pragma once
// The main window over temporary drives with the film clip window and its
// command attached, pictures in C:\pics, and the scripted user's choices.

#include "tests/editing/window/EditingFixture.h"

#include "output/film/FilmClipCommand.h"
#include "output/film/FilmClipUnit.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/OpenDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <functional>
#include <memory>

class FilmClipFixture : public EditingFixture {
protected:
    const QString Folder = QStringLiteral("C:\\pics");
    const QString Clip = QStringLiteral("C:\\pics\\My Film Clip.avi");

    void SetUp() override
    {
        EditingFixture::SetUp();
        filmClip = std::make_unique<TFilmClipForm>();
        MakeFolder(Folder);
    }
    void WireWindows() override
    {
        EditingFixture::WireWindows();
        if (filmClip)
            UseMainWindow(*filmClip, *form);
    }
    void TearDown() override
    {
        filmClip.reset();
        EditingFixture::TearDown();
    }
    QString Path(const QString& name) const { return Folder + QStringLiteral("\\") + name; }
    // Shows C:\pics with the command attached.
    void ShowPics()
    {
        ShowFolder(Folder);
        if (!attached_)
            AttachFilmClipCommands(*form, *filmClip);
        attached_ = true;
    }
    // Runs "Create Film Clip..." on the named rows with the script as the user.
    bool RunOn(const QStringList& names, std::function<void(TFilmClipForm&)> script)
    {
        Select(names);
        dialogs->OnFormOf<TFilmClipForm>(std::move(script));
        return form->RunCommand(QStringLiteral("ToolButton55Click"));
    }
    // A choice made in a list as the user makes it.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void ChooseText(QComboBox* box, const QString& start)
    {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(start)) {
                Choose(box, i);
                return;
            }
        ADD_FAILURE() << "no item " << start.toStdString();
    }
    // The next file dialog: the file chosen in its file list and opened
    // (queued from inside a script, so that it meets the file dialog).
    void PickFile(const QString& drivePath)
    {
        const QString native = Native(drivePath);
        dialogs->OnFormOf<TOpenDialog>([native](TOpenDialog& d) {
            auto* files = d.findChild<QFileDialog*>();
            ASSERT_TRUE(files);
            files->selectFile(native);
            QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
        });
    }

    // The film clip window, made before the main window starts as the
    // program makes it.
    std::unique_ptr<TFilmClipForm> filmClip;

private:
    bool attached_ = false;
};
