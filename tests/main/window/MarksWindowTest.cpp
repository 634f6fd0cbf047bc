// Ticks, comments, Find Duplicate, Sort by Similarity, Find in Files, the
// calendar and Find on Disk as the window runs them, through its commands and
// the modal seam.
#include "WindowFixture.h"

#include "main/find/ChooseDateForm.h"
#include "main/find/FindDialog.h"
#include "main/find/FindForm.h"
#include "main/foldertree/ShellTree.h"
#include "platform/forms/StandardIcon.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the main window over a small folder of generated pictures and checks what its mark, sort
// and search commands leave behind. Most tests begin with ShowPictures, set up rows with Select,
// run a command by its handler name, then compare the rows, the lists held in memory and the cache
// files on disk. Modal windows open inside RunCommand, so their answers or callbacks are queued on
// dialogs beforehand. The lists for names, ticks and comments are joined by position, and the
// helpers turn them into maps by file name so that a new sort order does not disturb the
// comparison.
class MarksWindowTest : public WindowFixture {
protected:
    // The default time gives all pictures of a test the same moment, so the date plays no part
    // unless a test sets it, as the calendar tests do.
    struct Picture {
        const char* name;
        QColor colour;
        QDateTime time = QDateTime(QDate(2020, 1, 1), QTime(12, 0));
    };
    // Writes the pictures into C:\photos, starts the window on that folder
    // and builds its thumbnails.
    void ShowPictures(const std::vector<Picture>& pictures)
    {
        MakeFolder(Folder);
        for (const Picture& picture : pictures) {
            const QString path = Folder + QLatin1String(picture.name);
            WritePicture(path, 60, 40, picture.colour);
            // ReadWrite keeps the picture's bytes, where WriteOnly alone would empty the file. The
            // time is set after the picture is written, since writing would stamp the file with
            // the present moment, and setFileTime needs an open file.
            QFile file(Native(path));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(picture.time, QFileDevice::FileModificationTime));
        }
        // The files are on disk before the window starts, so the first build already finds them
        // all.
        StartUp();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
        FinishBuild();
        // The tests address pictures by row number, so each file must have its row before they go
        // on.
        ASSERT_EQ(form->RowCount(), int(pictures.size()));
    }
    // Scans from row 0 upwards, so the result is in ascending order and can be compared with a
    // literal list whatever order the rows were selected in.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < form->RowCount(); ++row)
            if (form->RowSelected(row))
                rows.push_back(row);
        return rows;
    }
    // Replaces the selection: all rows are cleared first, so nothing stays from an earlier step.
    // After Select({1}, 1), a call of Select({0, 2}, 0) leaves rows 0 and 2 without row 1. The
    // focus is set last and is independent of the list of rows, which may be empty.
    void Select(std::initializer_list<int> rows, int focus)
    {
        for (int row = 0; row < form->RowCount(); ++row)
            form->SetRowSelected(row, false);
        for (int row : rows)
            form->SetRowSelected(row, true);
        form->SetItemIndex(focus);
    }
    // A cache list of the shown folder, read back from its file.
    QStringList CacheList(const QString& list) const
    {
        // Reads the file and not the lists in memory, so it shows what the command has really
        // saved.
        QStringList lines = QString::fromUtf8(ReadBytes(Door(*form).ShownCatalogue().CacheFolderOf(Folder) + list))
                                .split(QStringLiteral("\r\n"));
        // Every line in the file ends with a line break, so the split leaves one empty piece at
        // the end: "1\r\n0\r\n" gives "1", "0" and "". Just that piece is dropped; empty lines
        // before it are kept because they stand for entries without a comment.
        lines.removeLast();
        return lines;
    }
    // The cache list's texts by file name.
    std::map<QString, QString> CacheByName(const QString& list) const
    {
        // Line i of the names list and line i of the other list describe the same entry. The loop
        // ends with the shorter list, so a name without a value is absent from the map and the
        // comparison with the expected map fails.
        const QStringList names = CacheList(QStringLiteral("slBitMap.phr"));
        const QStringList values = CacheList(list);
        std::map<QString, QString> byName;
        for (int i = 0; i < names.size() && i < values.size(); ++i)
            byName[names[i]] = values[i];
        return byName;
    }

    // Ticks on a and c, "Paris" on d, and on b a comment of two lines
    // pasted through the clipboard into "Add Comment".
    void MarkWithATwoLineComment()
    {
        // The rows come up in name order, so rows 0 to 3 are a.bmp to d.bmp in the steps below.
        ShowPictures({{"a.bmp", Qt::red}, {"b.bmp", Qt::green}, {"c.bmp", Qt::blue}, {"d.bmp", Qt::yellow}});
        Select({0, 2}, 0);
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ickoff2Click")));
        QGuiApplication::clipboard()->setText(QStringLiteral("Rome\r\nForum"));
        Select({1}, 1);
        // The answer is queued before the command runs, because the input box opens and closes
        // inside RunCommand.
        dialogs->AnswerInput(QGuiApplication::clipboard()->text());
        ASSERT_TRUE(form->RunCommand(QStringLiteral("AddComment3Click")));
        Select({3}, 3);
        dialogs->AnswerInput(QStringLiteral("Paris"));
        ASSERT_TRUE(form->RunCommand(QStringLiteral("AddComment3Click")));
    }
    // To another folder and back, with the thumbnails built when needed.
    void Revisit()
    {
        // The folder is made while the window is already running, so the tree is refreshed before
        // it is asked to go there. Coming back to C:\photos makes the window take the marks from
        // the cache again, which is how edited cache files reach it. A second call in the same
        // test works as well.
        MakeFolder(QStringLiteral("C:\\other\\"));
        Control<TShellTree>(*form, "Treeview1")->RefreshKeepingState();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\other")));
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
        FinishBuild();
    }
    // The marks the window shows, by name: tick and comment.
    std::map<QString, std::pair<QString, QString>> ShownMarks() const
    {
        // The counterpart of CacheByName for the lists in memory: the three lists run in parallel,
        // so one index gives the name, tick and comment of an entry.
        std::map<QString, std::pair<QString, QString>> marks;
        const FolderCatalogue& lists = Door(*form).ShownCatalogue().Lists();
        for (int i = 0; i < lists.Count(); ++i)
            marks[lists.slBitMap[i]] = {lists.slFavorites[i], lists.slComment[i]};
        return marks;
    }

    // Ends with a backslash because file names are appended to it directly; the tree is given the
    // same folder without one.
    const QString Folder = QStringLiteral("C:\\photos\\");
};

using Marks = std::map<QString, QString>;

}  // namespace

// Checks the wiring alone, so an empty window without pictures is enough.
TEST_F(MarksWindowTest, CommandsLevelBoxAndShortcuts)
{
    StartUp();
    // The lines below use the box without looking again, so the test stops here if it is missing.
    ASSERT_NE(Control<QComboBox>(*form, "ComboBox3"), nullptr);
    QStringList items;
    for (int i = 0; i < Control<QComboBox>(*form, "ComboBox3")->count(); ++i)
        items << Control<QComboBox>(*form, "ComboBox3")->itemText(i);
    EXPECT_EQ(items, QStringList({"Dif.< 5 %", "Dif. <10 %", "Dif. <20 %", "Dif. <30%", "Dif. <40%", "Dif. <50%"}));
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox3")->currentIndex(), 0);
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox3")->toolTip(), "Level Difference");
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox3")->parentWidget()->objectName(), "TabSheet22");

    // A null button means that the command is not expected to have a tool button; its menu items
    // are still checked.
    struct Command {
        const char* handler;
        const char* shortcut;
        const char* button;
    };
    const Command commands[] = {{"ToolButton7Click", "Ctrl+G", "Find Duplicate"},
                                {"ToolButton66Click", "Ctrl+M", "Sort by Similarity"},
                                {"ickoff2Click", "Ins", nullptr},
                                {"Erasetick2Click", "Backspace", nullptr},
                                {"AddComment3Click", "Ctrl+X", nullptr},
                                {"DeleteComment3Click", "Ctrl+Z", nullptr},
                                {"ToolButton26Click", "Ctrl+F", "Find in Files..."},
                                {"ToolButton52Click", "Ctrl+L", "Calendar..."},
                                {"ToolButton57Click", "Ctrl+D", "Find on Disk..."}};
    for (const Command& command : commands) {
        const QString handler = QLatin1String(command.handler);
        SCOPED_TRACE(command.handler);
        EXPECT_TRUE(form->CommandAttached(handler));
        EXPECT_EQ(WindowShortcut(handler), QKeySequence(QLatin1String(command.shortcut)));
        // Starts out true when no button is expected. Otherwise it becomes true only when a tool
        // button turns up among the command's controls, so a command that has lost its button
        // fails after the loop.
        bool buttonFound = command.button == nullptr;
        for (QObject* control : form->CommandControls(handler)) {
            if (auto* button = qobject_cast<QToolButton*>(control)) {
                EXPECT_EQ(button->toolTip(), QLatin1String(command.button));
                EXPECT_TRUE(button->isEnabled());
                buttonFound = true;
            } else {
                // Whatever is not a tool button is taken to be a menu action.
                EXPECT_TRUE(qobject_cast<QAction*>(control)->isEnabled());
            }
        }
        EXPECT_TRUE(buttonFound);
    }
    // The same command also sits in a second menu under an item of its own, so its text and its
    // binding are checked there separately.
    const auto common = Control<QMenu>(*form, "CommonPopupMenu")->findChild<QAction*>(QStringLiteral("AddComment3"));
    EXPECT_EQ(common->text(), "Add Comment");
    EXPECT_EQ(form->CommandHandlerName(common), "AddComment3Click");
}

// The level box stays at its first entry, below 5 %, so the test expects just the two pictures of
// the same blue to be ticked.
TEST_F(MarksWindowTest, FindDuplicateTicksTheCloseEntriesAndPutsThemFirst)
{
    ShowPictures({{"a.bmp", QColor(220, 30, 30)},
                  {"b.bmp", QColor(30, 30, 220)},
                  {"c.bmp", QColor(30, 200, 30)},
                  {"d.bmp", QColor(30, 30, 220)}});
    // No row is selected; the focus is on b.bmp, whose colour d.bmp shares exactly.
    Select({}, 1);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton7Click")));
    // The ticked pair moves to the top and each group keeps its name order: b and d, then a and c.
    EXPECT_EQ(Rows(), QStringList({"b.bmp", "d.bmp", "a.bmp", "c.bmp"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
    // The focus ends on the last of the ticked rows, so the caption below names d.bmp although the
    // command started from b.bmp.
    EXPECT_EQ(form->ItemIndex(), 1);
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), "d.bmp");
    EXPECT_EQ(Control<QLabel>(*form, "sPanel5")->text(), "Sorted by Mark descending");
    EXPECT_EQ(CacheByName(QStringLiteral("slFavorites.phr")),
              (Marks{{"a.bmp", "0"}, {"b.bmp", "1"}, {"c.bmp", "0"}, {"d.bmp", "1"}}));
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisible());
}

// The two reds must end up next to each other with the blue after them, and the lock that the
// command puts on the window must be gone afterwards.
TEST_F(MarksWindowTest, SortBySimilarityLeavesTheSortTypeAndUnlocksTheWindow)
{
    ShowPictures({{"a.bmp", QColor(220, 30, 30)}, {"b.bmp", QColor(30, 30, 220)}, {"c.bmp", QColor(220, 30, 30)}});
    // The last entry of the box, the widest level, below 50 %.
    Control<QComboBox>(*form, "ComboBox3")->setCurrentIndex(5);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton66Click")));
    EXPECT_EQ(Rows(), QStringList({"c.bmp", "a.bmp", "b.bmp"}));
    EXPECT_EQ(Control<QLabel>(*form, "sPanel5")->text(), "Sorted by Similarity");
    // The similarity order is not recorded as the sort type. That is why the name sort at the end
    // of the test can bring back a, b, c.
    EXPECT_EQ(Door(*form).ShownCatalogue().SortType, "byName");
    EXPECT_EQ(form->ItemIndex(), 0);
    EXPECT_TRUE(form->RowSelected(0));
    EXPECT_TRUE(Control<TPanel>(*form, "Panel19")->isHidden());
    // These two are among the controls that BlockButtons turns off, so finding them enabled shows
    // that the command has unlocked the window again.
    EXPECT_TRUE(Control<QTabWidget>(*form, "PageControl1")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*form, "CommonButton")->isEnabled());
    // The next sort restores the saved order.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("byName1Click")));
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
}

TEST_F(MarksWindowTest, CommentsAndTicksAreWrittenToTheCacheAndCancelChangesNothing)
{
    ShowPictures({{"a.bmp", Qt::red}, {"b.bmp", Qt::green}, {"c.bmp", Qt::blue}, {"d.bmp", Qt::yellow}});
    // Row 2 is left out, so c.bmp must stay without a comment while the other three get the same
    // text.
    Select({0, 1, 3}, 3);
    dialogs->AnswerInput(QStringLiteral("Rome"));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("AddComment3Click")));
    ASSERT_EQ(dialogs->Inputs().size(), 1u);
    EXPECT_EQ(dialogs->Inputs()[0].caption, "Add Comment");
    EXPECT_EQ(dialogs->Inputs()[0].prompt, "Enter a string: ");
    // The box opens empty because the focused d.bmp has no comment yet.
    EXPECT_EQ(dialogs->Inputs()[0].initialText, "");
    const Marks rome{{"a.bmp", "Rome"}, {"b.bmp", "Rome"}, {"c.bmp", ""}, {"d.bmp", "Rome"}};
    EXPECT_EQ(CacheByName(QStringLiteral("slComment.phr")), rome);

    // Cancel, with the focus on an entry without comment, keeps every comment.
    Select({0, 1, 2}, 2);
    // No value stands for Cancel, which differs from an answer with an empty text. Rows 0 and 1
    // already carry "Rome", so taking Cancel for an empty comment would wipe both and show up in
    // the comparison.
    dialogs->AnswerInput(std::nullopt);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("AddComment3Click")));
    EXPECT_EQ(CacheByName(QStringLiteral("slComment.phr")), rome);
    // The list in memory is checked along with the file, since a change could be made there
    // without having been saved.
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slComment[0], "Rome");

    Select({1}, 1);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("DeleteComment3Click")));
    Select({0, 2}, 2);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ickoff2Click")));
    EXPECT_EQ(CacheByName(QStringLiteral("slComment.phr")),
              (Marks{{"a.bmp", "Rome"}, {"b.bmp", ""}, {"c.bmp", ""}, {"d.bmp", "Rome"}}));
    EXPECT_EQ(CacheByName(QStringLiteral("slFavorites.phr")),
              (Marks{{"a.bmp", "1"}, {"b.bmp", "0"}, {"c.bmp", "1"}, {"d.bmp", "0"}}));
    // Both a.bmp and c.bmp are ticked at this point; the tick is taken from the selected one and
    // c.bmp must keep its own.
    Select({0}, 0);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("Erasetick2Click")));
    EXPECT_EQ(CacheByName(QStringLiteral("slFavorites.phr")),
              (Marks{{"a.bmp", "0"}, {"b.bmp", "0"}, {"c.bmp", "1"}, {"d.bmp", "0"}}));
    // Both queued answers were taken, the text and the Cancel, so the input box opened each time
    // it was expected to.
    EXPECT_EQ(dialogs->Unused(), 0u);
}

TEST_F(MarksWindowTest, FindInFilesSelectsOneMoreMatchPerPressAndClosesAtTheEnd)
{
    // In name order without regard to case the rows are notes, summer, tree, Winter, so the two
    // matches for "JPG" are rows 1 and 3.
    ShowPictures(
        {{"notes.bmp", Qt::red}, {"summer.jpg", Qt::green}, {"tree.bmp", Qt::blue}, {"Winter.JPG", Qt::yellow}});
    // A set size keeps the positions of the rows and of the dialog below from depending on the
    // size the window starts with.
    form->resize(1000, 700);
    Select({2}, 2);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton26Click")));
    // The reference serves the whole test: the later runs of the command show this same dialog
    // again.
    TFindDialog& dialog = *form->findChild<TFindDialog*>();
    // Modeless: no modal road, and the list takes the user's input meanwhile.
    EXPECT_TRUE(dialogs->Forms().empty());
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Find");
    EXPECT_TRUE(SelectedRows().empty()) << "showing the dialog clears the selection";
    EXPECT_EQ(form->ItemIndex(), -1);

    // Each find lies clear of the dialog, which moves off a row it would cover.
    dialog.FindText->setText(QStringLiteral("JPG"));
    std::vector<std::vector<int>> afterPress;
    // Three presses are enough for two matches: the first finds row 1, the second row 3, and the
    // third finds nothing more and closes the dialog.
    for (int press = 0; press < 3 && dialog.isVisible(); ++press) {
        const QRect row = Control<TThumbList>(*form, "ThumbListView")
                              ->visualItemRect(Control<TThumbList>(*form, "ThumbListView")->item(press == 0 ? 1 : 3));
        // Puts the dialog's corner on the middle of the row that the press is about to find, so
        // the dialog covers it and has to move away.
        dialog.move(Control<TThumbList>(*form, "ThumbListView")->viewport()->mapToGlobal(row.center()));
        dialog.FindButton->click();
        // Recorded after the closing press too, so the list shows that the end of the search keeps
        // the rows already found.
        afterPress.push_back(SelectedRows());
        if (dialog.isVisible()) {
            const QRect found
                = Control<TThumbList>(*form, "ThumbListView")
                      ->visualItemRect(Control<TThumbList>(*form, "ThumbListView")->item(form->ItemIndex()));
            // The row's rectangle is in the coordinates of the list's viewport and the dialog's
            // frame in those of the screen, so the row is mapped before the two are compared.
            EXPECT_FALSE(dialog.frameGeometry().intersects(QRect(
                Control<TThumbList>(*form, "ThumbListView")->viewport()->mapToGlobal(found.topLeft()), found.size())))
                << "press " << press;
        }
    }
    EXPECT_FALSE(dialog.isVisible());
    // The selection grows with each match, from {1} to {1, 3}. The search text is in capitals, yet
    // it finds summer.jpg as well, so case does not count.
    EXPECT_EQ(afterPress, (std::vector<std::vector<int>>{{1}, {1, 3}, {1, 3}}));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, "   No More Mathes!   ");
    EXPECT_EQ(form->ItemIndex(), 3);

    // Nothing found, then Cancel: closing selects the first row.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton26Click")));
    dialog.FindText->setText(QStringLiteral("gif"));
    dialog.FindButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(form->ItemIndex(), 0);
    // The messages add up over the test: one from the search for "JPG" and one from this search.
    EXPECT_EQ(dialogs->Messages().size(), 2u);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton26Click")));
    EXPECT_TRUE(SelectedRows().empty());
    // The key goes to the text field, where the user's focus would be, and must still close the
    // dialog.
    QTest::keyClick(dialog.FindText, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
}

TEST_F(MarksWindowTest, CalendarListsTheDaysAndYesSelectsAndTicksTheChosenDay)
{
    // Two pictures on one day and one on the day before, with the later hour on c.bmp, so that
    // neither the days nor the hours follow the name order.
    const QDateTime evening(QDate(2008, 3, 15), QTime(18, 30)), morning(QDate(2008, 3, 15), QTime(9, 5)),
        before(QDate(2008, 3, 14), QTime(23, 0));
    ShowPictures({{"a.bmp", Qt::red, morning}, {"b.bmp", Qt::green, before}, {"c.bmp", Qt::blue, evening}});
    // Row 0 is a.bmp here. The comment is found again at index 1 of the day's entries below, so it
    // must travel with its picture when the list is sorted by date.
    Door(*form).ShownCatalogue().Lists().slComment.SetString(0, QStringLiteral("x"));
    Control<QCheckBox>(*form, "AttributesBox")->setChecked(false);
    // The callback runs while the dialog is open, so it must be registered before the command. It
    // captures by reference, which holds because the command returns before the test's locals end.
    dialogs->OnFormOf<TChooseDateForm>([&](TChooseDateForm& dialog) {
        QStringList days;
        for (int i = 0; i < dialog.ListBox1->count(); ++i)
            days << dialog.ListBox1->item(i)->text();
        // The newest day comes first, followed by the number of its pictures.
        EXPECT_EQ(days, QStringList({"15.03.2008        2", "14.03.2008        1"}));
        EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
        EXPECT_EQ(dialog.MonthCalendar1().selectedDate(), QDate(2008, 3, 15));
        EXPECT_FALSE(dialog.MonthCalendar1().isEnabled());
        QStringList pane;
        for (int i = 0; i < dialog.ListBox2->count(); ++i)
            pane << dialog.ListBox2->item(i)->text();
        // Within the day the later picture leads: c.bmp at 18:30, then a.bmp at 9:05.
        EXPECT_EQ(pane, QStringList({"c.bmp", "a.bmp"}));
        EXPECT_EQ(dialog.ListBox2->Columns(), 4);
        dialog.ListBox1->setCurrentRow(1);
        // Setting the row from code is not a mouse click, so the test calls the click handler
        // itself to fill the pane for that day.
        dialog.ListBox1Click();
        EXPECT_EQ(dialog.ListBox2->count(), 1);
        EXPECT_EQ(dialog.DayEntries.Names[0], "b.bmp");
        dialog.ListBox1->setCurrentRow(0);
        dialog.ListBox1Click();
        EXPECT_EQ(dialog.DayEntries.Comments[1], "x");
        // With this box checked, Yes ticks the pictures of the chosen day as well as selecting
        // them; the 15th is chosen again, so a.bmp and c.bmp get the tick.
        dialog.CheckBox1->setChecked(true);
        dialog.BitBtn2->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton52Click")));
    ASSERT_EQ(dialogs->Forms().size(), 1u);
    EXPECT_EQ(dialogs->Forms()[0].caption, "Calendar");
    EXPECT_EQ(dialogs->Forms()[0].result, mrYes);
    // The calendar has sorted the window's own list by date, newest first, and that order stays
    // after it closes.
    EXPECT_EQ(Rows(), QStringList({"c.bmp", "a.bmp", "b.bmp"}));
    EXPECT_EQ(Door(*form).ShownCatalogue().SortType, "byDateTimeDesc");
    EXPECT_EQ(CacheByName(QStringLiteral("slFavorites.phr")), (Marks{{"a.bmp", "1"}, {"b.bmp", "0"}, {"c.bmp", "1"}}));
    EXPECT_EQ(form->RowText(form->ItemIndex()), "a.bmp") << "the pane's last image ends focused";
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), "a.bmp");
    EXPECT_EQ(calendar->ListBox2->count(), 0) << "closing empties the pane";
    EXPECT_EQ(calendar->DayEntries.Names.Count(), 0);
}

TEST_F(MarksWindowTest, CalendarCancelChangesNoSelectionOrTickButTheDateOrderStays)
{
    ShowPictures({{"a.bmp", Qt::red, QDateTime(QDate(2010, 5, 1), QTime(10, 0))},
                  {"b.bmp", Qt::green, QDateTime(QDate(2011, 5, 1), QTime(10, 0))}});
    Select({0}, 0);
    Control<QCheckBox>(*form, "AttributesBox")->setChecked(true);
    dialogs->OnFormOf<TChooseDateForm>([&](TChooseDateForm& dialog) {
        EXPECT_EQ(dialog.ListBox2->Columns(), 2);
        // Two columns of 340 make 680; 340 is also the width of the row that the drawing test
        // paints.
        EXPECT_EQ(dialog.Panel1->contentsRect().width(), 680);
        // The box is checked on purpose, so that an unwanted tick after Cancel would show.
        dialog.CheckBox1->setChecked(true);
        dialog.BitBtn1->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton52Click")));
    EXPECT_EQ(dialogs->Forms().at(0).result, mrCancel);
    EXPECT_EQ(Rows(), QStringList({"b.bmp", "a.bmp"}));
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slFavorites[0], "0");
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slFavorites[1], "0");
    // The focus follows the picture, not the row number: a.bmp was in row 0 and is in row 1 after
    // the date sort.
    EXPECT_EQ(form->RowText(form->ItemIndex()), "a.bmp");
    // The window is closed first because the check reads the settings as they stand after closing.
    CloseWindow();
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("Type=byDateTimeDesc")));
}

TEST_F(MarksWindowTest, CalendarPaneDrawsTicksAndTheAttributeLinesWhenAsked)
{
    ShowPictures({{"a.bmp", Qt::red}});
    Door(*form).ShownCatalogue().Lists().slFavorites.SetString(0, QStringLiteral("1"));
    // The dialog is never run here: FormShow is called directly to prepare the pane, then one row
    // is drawn into a bitmap of its own. The box is set first so that both steps see the wanted
    // state.
    const auto draw = [&](bool attributes) {
        Control<QCheckBox>(*form, "AttributesBox")->setChecked(attributes);
        calendar->FormShow();
        TBitmap row(340, 138, pf24bit);
        calendar->ListBox2DrawItem(row.Canvas(), 0, Rect(0, 0, 340, 138));
        return row.ToQImage();
    };
    // Counts the pixels that are not white from column left to the right edge, so zero means that
    // nothing was drawn there.
    const auto inked = [](const QImage& image, int left) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) != QColor(Qt::white);
        return count;
    };
    const QImage bare = draw(false), described = draw(true);
    EXPECT_EQ(PixelOf(bare, 6, 6), QColor(Qt::black)) << "the tick's frame";
    EXPECT_EQ(PixelOf(bare, 70, 70), QColor(Qt::red));
    // The picture and its tick stay left of x = 140; the area from there on belongs to the
    // attribute lines and must be blank without them.
    EXPECT_EQ(inked(bare, 140), 0);
    EXPECT_GT(inked(described, 140), 0);
    // Seven lines of text from y = 16 on, 16 pixels apart.
    for (int line = 0; line < 7; ++line) {
        const QImage band = described.copy(140, 16 + 16 * line, 200, 16);
        EXPECT_GT(inked(band, 0), 0) << "line " << line;
    }
}

// The files hold nothing but the letter x, so the search has to go by their names and not by their
// contents.
TEST_F(MarksWindowTest, FindOnDiskListsTheFoldersSortsThemAndViewShowsOne)
{
    StartUp();
    // The sizes are chosen for round figures in units of 1048576 bytes: 1572864 is 1.5, and two
    // files of 1310720 are 1.25 each, 2.5 together.
    WriteBytes(QStringLiteral("C:\\disk\\ab\\one.jpg"), QByteArray(1572864, 'x'));
    WriteBytes(QStringLiteral("C:\\disk\\a_b\\two.JPG"), QByteArray(1310720, 'x'));
    // A leading dot in the file name does not keep a picture out of the count, while the folder
    // with a leading dot below is left out of the results.
    WriteBytes(QStringLiteral("C:\\disk\\a_b\\.three.png"), QByteArray(1310720, 'x'));
    WriteBytes(QStringLiteral("C:\\disk\\a_b\\notes.txt"), QByteArray(100, 'x'));
    WriteBytes(QStringLiteral("C:\\disk\\.hidden\\four.jpg"), QByteArray(100, 'x'));
    // 2048 / 1048576 is about 0.00195, which the list shows as 0.002.
    WriteBytes(QStringLiteral("C:\\disk\\video\\clip.avi"), QByteArray(2048, 'x'));
    MakeFolder(QStringLiteral("C:\\disk\\empty"));

    const auto rows = [](const TFindForm& dialog) {
        QStringList texts;
        for (int i = 0; i < dialog.ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog.ListView1->topLevelItem(i);
            texts << row->text(0) + " | " + row->text(1) + " | " + row->text(2);
        }
        return texts;
    };
    // The sort mark a column's header shows: "up" (ascending), "down" or none.
    const auto mark = [](const TFindForm& dialog, int column) {
        // QIcon has no comparison of its own, so the header's icon is drawn at 16 pixels and its
        // image is compared with the two standard arrows.
        const QIcon icon = dialog.ListView1->headerItem()->icon(column);
        if (icon.isNull())
            return QString();
        const QImage shown = icon.pixmap(16).toImage();
        for (const auto& [arrow, name] : {std::pair{QStyle::SP_ArrowUp, "up"}, std::pair{QStyle::SP_ArrowDown, "down"}})
            if (shown == StandardIcon(arrow).pixmap(16).toImage())
                return QString::fromLatin1(name);
        return QStringLiteral("another picture");
    };
    dialogs->OnFormOf<TFindForm>([&](TFindForm& dialog) {
        EXPECT_EQ(dialog.ComboBox1->count(), 11);
        EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);
        dialog.ShellComboBox1->setCurrentIndex(dialog.ShellComboBox1->findData(QStringLiteral("C:\\")));
        dialog.BitBtn1->click();
        // The order of "ab" before "a_b" is that of capitals: B (0x42) comes before the underscore
        // (0x5F), whereas the small b (0x62) would come after it.
        EXPECT_EQ(rows(dialog),
                  QStringList({"C:\\disk\\ab | 1 | 1.5", "C:\\disk\\a_b | 2 | 2.5", "C:\\disk\\video | 1 | 0.002"}));
        // The totals of the three rows: 1 + 2 + 1 files, and 1.5 + 2.5 + 0.002, shown as 4.
        EXPECT_EQ(dialog.Label1->text(), "4 image files in 3 directories. Total size (roughly): 4 MB");
        EXPECT_EQ(mark(dialog, 0), "up");
        EXPECT_EQ(mark(dialog, 1), "");
        EXPECT_EQ(dialog.Label3->text(), "C:\\disk\\ab");
        EXPECT_TRUE(dialog.Panel1->isHidden());
        // The search is over: Find and Clear are offered again.
        for (QWidget* button : {static_cast<QWidget*>(dialog.BitBtn1), static_cast<QWidget*>(dialog.BitBtn2)})
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_TRUE(dialog.Find1->isEnabled());
        EXPECT_TRUE(dialog.ClearList1->isEnabled());

        // The search left the first column ascending, so this click turns it to descending and the
        // last folder comes to the top.
        dialog.ListView1ColumnClick(0);
        EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(0), "C:\\disk\\video");
        EXPECT_EQ(mark(dialog, 0), "down");
        dialog.ListView1ColumnClick(1);  // one direction for every header: now ascending
        EXPECT_EQ(mark(dialog, 1), "up");
        EXPECT_EQ(mark(dialog, 0), "");
        // Ascending by count: the two folders with one file lead and a_b with two is last.
        EXPECT_EQ(dialog.ListView1->topLevelItem(2)->text(0), "C:\\disk\\a_b");
        // The direction turns once more, now to descending, so the largest folder, with 2.5, is
        // first.
        dialog.ListView1ColumnClick(2);
        EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(0), "C:\\disk\\a_b");

        dialog.ComboBox1->setCurrentIndex(10);
        // Choosing another type clears the rows, the totals and the sort mark at once, so no
        // results of the earlier type remain before the next search.
        dialog.ComboBox1Click();
        EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);
        EXPECT_EQ(dialog.Label1->text(), "");
        EXPECT_EQ(mark(dialog, 1), "");
        dialog.BitBtn1->click();
        // The last type of the box matches clip.avi and none of the picture files.
        EXPECT_EQ(rows(dialog), QStringList({"C:\\disk\\video | 1 | 0.002"}));

        dialog.ListView1->topLevelItem(0)->setSelected(true);
        dialog.ListView1Click();
        dialog.BitBtn4->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton57Click")));
    EXPECT_EQ(dialogs->Forms().at(0).caption, "Find Image Files");
    EXPECT_EQ(dialogs->Forms().at(0).result, mrOk);
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl1")->currentWidget(), Control<QWidget>(*form, "TabSheet1"));
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), "C:\\disk\\video");
    // The thumbnails of the new folder must be built before its rows can be compared.
    FinishBuild();
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), "C:\\disk\\video\\");
    EXPECT_EQ(Rows(), QStringList({"clip.avi"}));
}

TEST_F(MarksWindowTest, FindOnDiskWithoutMatchesAndViewWithoutASearchChangeNothing)
{
    StartUp();
    // Folders without a single file, so the search has something to walk through but nothing to
    // list.
    MakeFolder(QStringLiteral("B:\\only\\folders"));
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("A:\\")));
    dialogs->OnFormOf<TFindForm>([&](TFindForm& dialog) {
        // View still closes the dialog with mrOk, but there is no folder to go to, so the tree
        // must stay on A:\.
        dialog.View1Click();
        EXPECT_EQ(dialog.ModalResult, mrOk);
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton57Click")));
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), "A:\\");

    dialogs->OnFormOf<TFindForm>([&](TFindForm& dialog) {
        dialog.ShellComboBox1->setCurrentIndex(dialog.ShellComboBox1->findData(QStringLiteral("B:\\")));
        dialog.ShellComboBox11Click();
        dialog.BitBtn1Click();
        EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);
        EXPECT_EQ(dialog.Label1->text(), "0 image files in 0 directories. Total size (roughly): 0 MB");
        EXPECT_EQ(dialog.Label3->text(), "");
        dialog.Cancel1Click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton57Click")));
    // The record of forms adds up over the test, so the second run is at index 1.
    EXPECT_EQ(dialogs->Forms().at(1).result, mrCancel);
}

TEST_F(MarksWindowTest, ATwoLinePastedCommentIsOneLineAndEveryMarkSurvivesARevisit)
{
    MarkWithATwoLineComment();
    // The line break became a blank, which keeps the file at one line per entry: four lines for
    // four pictures. Two lines would push the comments of c.bmp and d.bmp one entry down.
    EXPECT_EQ(CacheList(QStringLiteral("slComment.phr")), QStringList({"", "Rome Forum", "", "Paris"}));
    Revisit();
    const std::map<QString, std::pair<QString, QString>> kept{
        {"a.bmp", {"1", ""}}, {"b.bmp", {"0", "Rome Forum"}}, {"c.bmp", {"1", ""}}, {"d.bmp", {"0", "Paris"}}};
    EXPECT_EQ(ShownMarks(), kept);
    EXPECT_EQ(form->RowCount(), 4);
}

TEST_F(MarksWindowTest, ACacheWhoseListsDoNotLineUpKeepsTheMarksItCanMatchByName)
{
    // A save of an older version wrote the two-line comment as two lines: the
    // marks list no longer reads as records of name, tick and comment, so no
    // comment is guessed onto a file; the ticks are matched by the lists.
    struct Case {
        const char* title;
        // Says whether slMarks.phr is there when the folder is read again; without it just the
        // separate lists are left.
        bool marksFile;
        const char* commentOfB;
        const char* commentOfD;
    };
    const Case cases[] = {
        {"names saved with their marks", true, "", ""},
        {"only the lists", false, "", ""},
    };
    MarkWithATwoLineComment();
    const QString cache = Door(*form).ShownCatalogue().CacheFolderOf(Folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The lists in the cache's own order, the comment of b over two lines.
        const std::map<QString, std::pair<QByteArray, QByteArray>> saved{
            {"a.bmp", {"1", ""}}, {"b.bmp", {"0", "Rome\r\nForum"}}, {"c.bmp", {"1", ""}}, {"d.bmp", {"0", "Paris"}}};
        QByteArray comments, ticks, marks;
        // The names are read anew in each round, so the lists are written in the order that the
        // cache has at that moment.
        for (const QString& name : CacheList(QStringLiteral("slBitMap.phr"))) {
            const auto& [tick, comment] = saved.at(name);
            // This gives five lines for four names: "", "Rome", "Forum", "", "Paris". Joined by
            // position, c.bmp would get "Forum" and d.bmp nothing.
            comments += comment + "\r\n";
            ticks += tick + "\r\n";
            // A record takes three lines, so four names should give 12; the broken comment makes
            // it 13 and shifts what follows it.
            marks += name.toUtf8() + "\r\n" + tick + "\r\n" + comment + "\r\n";
        }
        WriteBytes(cache + QStringLiteral("slComment.phr"), comments);
        WriteBytes(cache + QStringLiteral("slFavorites.phr"), ticks);
        // Removed in both cases, because an earlier save may have left the file there and the
        // second case needs it absent.
        QFile::remove(Native(cache + QStringLiteral("slMarks.phr")));
        if (c.marksFile)
            WriteBytes(cache + QStringLiteral("slMarks.phr"), marks);
        Revisit();
        const std::map<QString, std::pair<QString, QString>> kept{
            {"a.bmp", {"1", ""}}, {"b.bmp", {"0", c.commentOfB}}, {"c.bmp", {"1", ""}}, {"d.bmp", {"0", c.commentOfD}}};
        EXPECT_EQ(ShownMarks(), kept);
        // Five comment lines were written above, so four lines here show that the list has been
        // saved again with one line for each entry.
        EXPECT_EQ(CacheList(QStringLiteral("slComment.phr")).size(), 4);
    }
}

TEST_F(MarksWindowTest, RefreshKeepsTheMarksOfTheFilesStillThere)
{
    ShowPictures(
        {{"a.bmp", Qt::red}, {"b.bmp", Qt::green}, {"c.bmp", Qt::blue}, {"d.bmp", Qt::yellow}, {"e.bmp", Qt::cyan}});
    Select({0, 2, 4}, 0);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ickoff2Click")));
    Select({0, 1, 2, 3, 4}, 1);
    dialogs->AnswerInput(QStringLiteral("Harbour, 2026"));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("AddComment3Click")));
    const Marks ticks{{"a.bmp", "1"}, {"b.bmp", "0"}, {"c.bmp", "1"}, {"d.bmp", "0"}, {"e.bmp", "1"}};
    // Makes sure of the starting point, so that a difference after the refresh is due to the
    // refresh.
    ASSERT_EQ(CacheByName(QStringLiteral("slFavorites.phr")), ticks);

    WritePicture(Folder + QStringLiteral("f.bmp"), 60, 40, Qt::magenta);
    EXPECT_EQ(WindowShortcut(QStringLiteral("RefreshButtonClick")), QKeySequence(QStringLiteral("Ctrl+R")));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("RefreshButtonClick")));
    FinishBuild();
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"}));
    // The new f.bmp must have an entry of its own with "0", not be missing from the list; the
    // other ticks stay as they were.
    Marks refreshedTicks = ticks;
    refreshedTicks[QStringLiteral("f.bmp")] = QStringLiteral("0");
    EXPECT_EQ(CacheByName(QStringLiteral("slFavorites.phr")), refreshedTicks);
    const QString comment = QStringLiteral("Harbour, 2026");
    EXPECT_EQ(CacheByName(QStringLiteral("slComment.phr")),
              (Marks{{"a.bmp", comment},
                     {"b.bmp", comment},
                     {"c.bmp", comment},
                     {"d.bmp", comment},
                     {"e.bmp", comment},
                     {"f.bmp", ""}}));

    // A file gone takes its marks along: back under its name it starts unmarked.
    ASSERT_TRUE(QFile::remove(Native(Folder + QStringLiteral("a.bmp"))));
    // This refresh, while the file is away, is what drops its marks. Without it the window would
    // just meet a file of the same name again.
    ASSERT_TRUE(form->RunCommand(QStringLiteral("RefreshButtonClick")));
    FinishBuild();
    WritePicture(Folder + QStringLiteral("a.bmp"), 60, 40, Qt::red);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("RefreshButtonClick")));
    FinishBuild();
    EXPECT_EQ(CacheByName(QStringLiteral("slFavorites.phr"))[QStringLiteral("a.bmp")], QStringLiteral("0"));
    EXPECT_EQ(CacheByName(QStringLiteral("slComment.phr"))[QStringLiteral("a.bmp")], QString());
    // c.bmp was there all the time, so its comment has to outlast all three refreshes.
    EXPECT_EQ(CacheByName(QStringLiteral("slComment.phr"))[QStringLiteral("c.bmp")], comment);
}
