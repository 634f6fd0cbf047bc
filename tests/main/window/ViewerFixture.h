#pragma once
// The main window over a folder of pictures, with the full-screen viewer and
// the compare window created after it, as the entry routine creates them.

#include "WindowFixture.h"

#include "editing/EditingCommands.h"
#include "main/foldertree/ShellTree.h"
#include "main/viewer/CompareForm.h"
#include "main/viewer/ViewForm.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <functional>
#include <memory>
#include <vector>

class ViewerFixture : public WindowFixture {
protected:
    // Starts up and shows C:\photos holding the given pictures, with the editing
    // commands attached, and the viewer and the compare window made after the
    // main window, as the program does.
    void ShowFolder(const std::vector<Picture>& pictures)
    {
        ShowPictures(pictures);
        if (HasFatalFailure())
            return;
        AttachEditingCommands(*form, {.viewer = &latestViewer_});
        MakeViewer();
        compare = std::make_unique<TCompareForm>(*form);
        WireDialogs();
    }
    // The viewer over the main window, as the program makes it, given to it.
    void MakeViewer()
    {
        viewer = std::make_unique<TViewForm>(*form, *form, *form, *form);
        WireDialogs();
    }
    // Only row selected and focused, previewed as a click does.
    void Focus(int row)
    {
        Control<TThumbList>(*form, "ThumbListView")->clearSelection();
        form->SetItemIndex(row);
        form->SetRowSelected(row, true);
        form->ThumbListViewClick();
    }

private:
    // The viewer the test made last, which the commands keep in step as the
    // program's one viewer.
    class LatestViewer : public CommandProgressDoor {
    public:
        explicit LatestViewer(const std::unique_ptr<TViewForm>& viewer) : viewer_(viewer) {}
        void ShowCommandProgress(const QString& caption) override
        {
            if (viewer_)
                viewer_->ShowCommandProgress(caption);
        }

    private:
        const std::unique_ptr<TViewForm>& viewer_;
    };
    LatestViewer latestViewer_{viewer};
};
