/*
 * Keeps the window's state in plain public fields: the overrides called by the code under test
 * write them, and a test reads them or sets them beforehand. Nothing is drawn and no timer runs; a
 * test sees just the flags and counters. Control goes back to the test in one place, the
 * onProcessMessages hook, which lets it act in the middle of a long operation.
 */
#pragma once
// A stand-in for the main window that records what a user would see: the list
// rows with their selection and focus, the captions, the gauge, the locked
// controls, the thumbnail timer and the messages shown.

#include "main/catalogue/CatalogueView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class FakeView : public CatalogueView {
public:
    struct Row {
        QString text;
        bool selected = false;
    };
    std::vector<Row> rows;
    // -1 means that no row has the focus.
    int itemIndex = -1;
    // Back at 0 when every BeginUpdate has had its EndUpdate.
    int updateDepth = 0;
    bool listVisible = false;
    std::map<CatalogueCaption, QString> captions;
    bool infoPanelVisible = false;
    bool progressVisible = false;
    int progressMax = 0;
    int progressPosition = 0;
    bool controlsEnabled = true;
    bool pagesEnabled = true;
    int previewClears = 0;
    int clicks = 0;           // ThumbListViewClick calls
    int focusedAtClick = -1;  // ItemIndex at the last ThumbListViewClick
    int videoDeactivations = 0;
    bool timer1 = false;
    bool timer1Soon = false;  // the next tick asked for at once, until the timer is set again
    bool useThumbnails = true;
    QStringList messages;
    std::function<void()> onProcessMessages;  // runs inside ProcessMessages

    // A caption that was never set reads as an empty string, the same as one set to empty.
    QString caption(CatalogueCaption which) const
    {
        auto it = captions.find(which);
        return it == captions.end() ? QString() : it->second;
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (const Row& row : rows)
            texts << row.text;
        return texts;
    }
    std::vector<int> selectedRows() const
    {
        std::vector<int> selected;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].selected)
                selected.push_back(i);
        return selected;
    }
    // Adds to the selection without clearing it. The indexes are not checked, so the rows must
    // exist.
    void select(std::initializer_list<int> indexes)
    {
        for (int i : indexes)
            rows[i].selected = true;
    }

    int RowCount() const override { return int(rows.size()); }
    // at() throws on a row out of range, so a wrong index ends in an exception instead of a stray
    // read.
    QString RowText(int row) const override { return rows.at(row).text; }
    void AddRow(const QString& text) override { rows.push_back({text, false}); }
    void InsertRow(int row, const QString& text) override { rows.insert(rows.begin() + row, Row{text, false}); }
    // Pulls the focus back only when it would lie past the end: with three rows and the focus on
    // 2, deleting any row moves it to 1, and deleting the last remaining row gives -1. Otherwise
    // the number stays, even if another row now has it.
    void DeleteRow(int row) override
    {
        rows.erase(rows.begin() + row);
        if (itemIndex >= int(rows.size()))
            itemIndex = int(rows.size()) - 1;
    }
    void ClearRows() override
    {
        rows.clear();
        itemIndex = -1;
    }
    bool RowSelected(int row) const override { return rows.at(row).selected; }
    std::vector<int> SelectedRows() const override { return selectedRows(); }
    void SetRowSelected(int row, bool selected) override { rows.at(row).selected = selected; }
    int ItemIndex() const override { return itemIndex; }
    void SetItemIndex(int row) override { itemIndex = row; }
    void BeginUpdate() override { ++updateDepth; }
    void EndUpdate() override { --updateDepth; }
    void SetListVisible(bool visible) override { listVisible = visible; }
    void SetCaption(CatalogueCaption which, const QString& text) override { captions[which] = text; }
    void SetInfoPanelVisible(bool visible) override { infoPanelVisible = visible; }
    void SetProgressVisible(bool visible) override { progressVisible = visible; }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int position) override { progressPosition = position; }
    // Without includePages the pages keep their earlier state, both when locking and when
    // unlocking.
    void SetSortLockedControlsEnabled(bool enabled, bool includePages) override
    {
        controlsEnabled = enabled;
        if (includePages)
            pagesEnabled = enabled;
    }
    void ClearPreview() override { ++previewClears; }
    void ThumbListViewClick() override
    {
        ++clicks;
        // Stored at the time of the call, since the focus may move again before the test looks.
        focusedAtClick = itemIndex;
    }
    void DeactivateVideo() override { ++videoDeactivations; }
    void GetVideoPicture(TBitmap& picture) override
    {
        // A 60 x 60 picture in a colour of its own, so tests can find it in a cell.
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(60, 60);
        picture.Canvas().Brush.Color = VideoColour;
        picture.Canvas().FillRect(Rect(0, 0, 60, 60));
    }
    bool Timer1Enabled() const override { return timer1; }
    // Setting the timer either way also drops a pending request for an early tick.
    void SetTimer1Enabled(bool enabled) override
    {
        timer1 = enabled;
        timer1Soon = false;
    }
    // Has no effect while the timer is off; a request already made stays.
    void Timer1TickSoon() override { timer1Soon = timer1Soon || timer1; }
    bool UseThumbnailsChecked() const override { return useThumbnails; }
    void ProcessMessages() override
    {
        if (onProcessMessages) {
            // The hook is taken out and cleared before it runs, so it runs once per setting. It
            // may call ProcessMessages again without recursing into itself, or set a new hook for
            // the next call. The explicit nullptr is needed because a moved-from std::function
            // need not be empty.
            auto once = std::move(onProcessMessages);
            onProcessMessages = nullptr;
            once();
        }
    }
    void ShowMessage(const QString& text) override { messages << text; }

    static constexpr TColor VideoColour = RGB(10, 200, 30);
};
