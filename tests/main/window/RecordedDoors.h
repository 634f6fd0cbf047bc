/*
 * Lets a test play the surroundings of a window through four objects that it fills, hands over by
 * reference and then inspects. RecordedFolder keeps its rows, selection and focus in a FakeView
 * and its entries in the catalogue of a real ShownFolder, so row calls can be read back as state.
 * Requests that would reach further are written down as short texts in call order, in the public
 * lists that a test compares. The remaining calls give fixed answers or do nothing.
 */
#pragma once
// Stand-ins for the main window's facets, so that a window runs in a test with
// no main window: a shown folder over a catalogue and a list of rows (the
// catalogue's fake view), and a preview, commands and list colours, each
// recording what the window asked of it.

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/ShownFolder.h"
#include "main/settings/UserPreferences.h"
#include "main/shared/CommandDoor.h"
#include "main/shared/PreferencesDoor.h"
#include "main/shared/PreviewDoor.h"
#include "main/shared/ShownFolderDoor.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/FakeView.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

class RecordedFolder : public ShownFolderDoor {
public:
    // The path ends in a backslash, and SelectedPlacePath hands back what the catalogue made of
    // it.
    RecordedFolder() { shown.SetCurrentFolder(QStringLiteral("C:\\photos\\")); }

    // Appends an entry and its row: the file's name and date, a white cell.
    void Add(const QString& name, const QDateTime& date, const QString& tick = QStringLiteral("0"))
    {
        // The lists run in parallel: one index means the same entry in each of them and the same
        // row in the view. A call must therefore lengthen them all by one and add one row, or
        // later entries pair with the wrong data.
        FolderCatalogue& lists = catalogue.Lists();
        lists.slBitMap.AddObject(name, std::make_shared<TBitmap>(134, 134));
        lists.slFileSize.Add(QStringLiteral("1"));
        lists.slFileDateTime.Add(DateTimeToStr(date));
        lists.slImageWidth.Add(QStringLiteral("10"));
        lists.slImageHeight.Add(QStringLiteral("10"));
        lists.slFavorites.Add(tick);
        lists.slComment.Add(QString());
        view.AddRow(name);
    }
    QStringList SelectedNames() const
    {
        // Reads the rows in the order the view reports them. With c.bmp, a.bmp and b.bmp added and
        // rows 0 and 1 selected, the result is c.bmp, a.bmp; with no selection it is empty.
        QStringList names;
        for (int row : view.selectedRows())
            names << view.rows[size_t(row)].text;
        return names;
    }

    Catalogue& ShownCatalogue() override { return catalogue; }
    bool ShownFolderReadOnly() const override { return false; }
    int RowCount() const override { return view.RowCount(); }
    QString RowText(int row) const override { return view.RowText(row); }
    bool RowSelected(int row) const override { return view.RowSelected(row); }
    void SetRowSelected(int row, bool selected) override { view.SetRowSelected(row, selected); }
    std::vector<int> SelectedRows() const override { return view.selectedRows(); }
    std::vector<SelectedEntry> SelectedEntries() const override { return shown.SelectedEntries(); }
    bool AnyRowSelected() const override { return !view.selectedRows().empty(); }
    int ItemIndex() const override { return view.ItemIndex(); }
    void SetItemIndex(int row) override { view.SetItemIndex(row); }
    // Takes the focused row at the moment of the call, so a window has to move the focus first:
    // SetItemIndex(1) and then a click gives "click 1".
    void ThumbListViewClick() override { asked << QStringLiteral("click %1").arg(view.ItemIndex()); }
    // Records the names selected at this moment and leaves slFavorites as it is, so tests look for
    // the text, not for a changed tick.
    void TickSelectedRows() override { asked << QStringLiteral("tick ") + SelectedNames().join(QLatin1Char(' ')); }
    void ShowSelectedCount() override { asked << QStringLiteral("count"); }
    void UpdateList() override {}
    bool AttributesShown() const override { return false; }
    bool FolderTreesLocked() const override { return false; }
    void LockFolderTrees(bool) override {}
    QString SelectedPlaceName() const override { return QStringLiteral("photos"); }
    QString SelectedPlacePath() const override { return catalogue.CurrentFolder(); }
    bool FoldersPageShowing() const override { return true; }
    void BrowseFolderTree(const QString& path) override { asked << QStringLiteral("browse ") + path; }
    bool ChooseDirectory(QString&) override { return false; }

    FakeView view;
    // Declaration order matters here: members are built from top to bottom, shown takes a
    // reference to view, and catalogue refers to a part of shown. Moving one above what it uses
    // would read an object not yet built.
    ShownFolder shown{view};
    Catalogue& catalogue = shown.Cat;
    // What the window asked of the folder beyond the rows' selection and focus.
    QStringList asked;
};

class RecordedPreview : public PreviewDoor {
public:
    TGraphic* PreviewGraphic() const override { return nullptr; }
    QString PreviewCaption() const override { return caption; }
    void SetPreviewCaption(const QString& text) override { caption = text; }
    // Built from the current caption, so a test that sets "a.bmp" can expect "details of a.bmp".
    QString PreviewDetails() const override { return QStringLiteral("details of ") + caption; }
    void SetPreviewPainting(bool on) override { asked << (on ? QStringLiteral("paint") : QStringLiteral("no paint")); }
    void ShowInPreview(const TBitmap&) override { asked << QStringLiteral("show"); }
    // Hands back the caller's own picture unscaled, so a picture 40 wide is still 40 wide
    // afterwards. The reference lasts as long as that picture does.
    const TBitmap& ShowInPreviewAtDrawnSize(const TBitmap& picture) override { return picture; }
    void FitPreviewTo(int, int) override {}
    TGraphic& LoadIntoPreview(const QString&) override { return bitmap_; }
    void DeactivateVideo() override {}
    bool SlideshowRunning() const override { return slideshow; }
    // Recorded even if no slideshow was running, so the text shows that the window asked, not that
    // something stopped.
    void EndSlideshow() override
    {
        slideshow = false;
        asked << QStringLiteral("end slideshow");
    }

    QString caption;
    bool slideshow = false;
    QStringList asked;

private:
    TBitmap bitmap_;
};

class RecordedCommands : public CommandDoor {
public:
    // Keeps the name and drops the function, so RunCommand below records a run without carrying
    // anything out.
    void AttachCommand(const QString& handler, std::function<void()>) override { attached << handler; }
    bool CommandAttached(const QString& handler) const override { return attached.contains(handler); }
    bool RunCommand(const QString& handler) override
    {
        // Noted before the check, so a command that was not attached also appears in ran; the
        // result tells the two cases apart.
        ran << handler;
        return attached.contains(handler);
    }
    QIcon CommandIcon(const QString&) const override { return {}; }
    void FollowCommandChanges(QObject*, std::function<void()>) override {}
    void BlockButtons() override {}
    void UnBlockButtons() override {}
    bool BreakAsked() const override { return false; }
    void WatchClipboard() override {}
    void ShowMessage(const QString& text) override { ran << QStringLiteral("message ") + text; }

    QStringList attached;
    QStringList ran;
};

class RecordedPreferences : public PreferencesDoor {
public:
    QString SettingsFile() const override { return {}; }
    ListColours CellColours() const override { return colours; }
    UserPreferences& Preferences() override { return preferences; }

    ListColours colours{clBlack, clWindow, clWindow, clActiveCaption};
    UserPreferences preferences;
};
