#pragma once
// "Calendar": the images of the shown folder grouped by the day of their file
// date. A day chosen in the day list shows its images in the image pane; "Yes"
// selects exactly those images in the main window's list (and ticks them
// when asked) and previews the last of them.

#include "platform/classes/StringList.h"
#include "platform/forms/FirstShow.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Canvas.h"

#include <QDate>
#include <vector>

class QBoxLayout;
class QCalendarWidget;
class QCheckBox;
class QLabel;
class QListWidget;
class ShownFolderDoor;
class TThumbList;

class TChooseDateForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TChooseDateForm(QWidget* parent = nullptr);
    ~TChooseDateForm() override;
    // The shown folder whose days the window lists and whose selection it sets.
    void UseDoors(ShownFolderDoor& folder) { folder_ = &folder; }

    // The controls are made with the window's first show.
    QWidget* Panel1;       // the image pane's panel, 680 wide
    TThumbList* ListBox2;  // the image pane: owner-drawn, rows 138 high, in columns
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* ListBox1;  // the day list
    QLabel* Label4;
    // The month of the chosen day, below Label4; made on the first show.
    QCalendarWidget& MonthCalendar1() { return monthCalendar_.Get(); }
    QCheckBox* CheckBox1;  // "Tick on selected images"
    TButton* BitBtn1;      // Cancel
    TButton* BitBtn2;      // Yes

    // The day chosen in the day list.
    QDate SelectedDay;
    // Copies of the chosen day's entries, index-aligned: name (with a 24-bit
    // copy of the entry's cell as its object), size, date and time, width,
    // height, tick and comment.
    struct Entries {
        TStringList Names, Sizes, DateTimes, Widths, Heights, Ticks, Comments;
        void Clear();
    } DayEntries;

    void FormCreate();
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void ListBox1Click();
    void ChooseImages();
    void ListBox2DrawItem(TCanvas& canvas, int index, const TRect& rect);

private:
    void BuildContents();
    void ReleaseDayEntries();
    // The column of the day list, the calendar and the buttons.
    QBoxLayout* side_ = nullptr;
    OnDemand<QCalendarWidget> monthCalendar_;
    // The day of each row of the day list.
    std::vector<QDate> rowDays_;
    ShownFolderDoor* folder_ = nullptr;
};
