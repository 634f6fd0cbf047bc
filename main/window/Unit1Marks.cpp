// Commands that mark or find entries of the shown folder: Find Duplicate and
// Sort by Similarity with their level combo box, Tick on / Tick off, Add and
// Delete Comment, Find in Files with its dialog, and the openers of the
// calendar and of Find on Disk.
#include "main/catalogue/Similarity.h"
#include "main/find/FindDialog.h"
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/forms/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>

namespace {

// A name lowered as the search compares it: A..Z only.
QString LowerAsciiLetters(QString text)
{
    // Letters outside A..Z pass through unchanged, so "IMG_Ä.JPG" becomes "img_Ä.jpg" and a search
    // for "ä" does not match it.
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    return text;
}

// Moves the find dialog off the found row when it covers it: below the row
// when the screen has room there, else above it.
void KeepClearOf(QWidget& dialog, const QListWidget& list, int row)
{
    // visualItemRect answers in viewport coordinates, while the dialog's frameGeometry is in
    // screen coordinates, so the row is mapped to the screen before the two are compared.
    const QRect item = list.visualItemRect(list.item(row));
    const QRect found(list.viewport()->mapToGlobal(item.topLeft()), item.size());
    QRect place = dialog.frameGeometry();
    if (!dialog.isVisible() || !place.intersects(found))
        return;
    const QRect screen = dialog.screen()->availableGeometry();
    // With the row's bottom at 500, a dialog 300 high and the screen's bottom at 1079, 800 fits
    // and the dialog's top goes to 501. With the row's bottom at 900, 1200 does not fit and the
    // dialog goes above.
    if (found.bottom() + place.height() < screen.bottom())
        place.moveTop(found.bottom() + 1);
    else
        place.moveBottom(found.top() - 1);
    dialog.move(place.topLeft());
}

}  // namespace

void TForm1::AttachMarkCommands()
{
    // Needs TabSheet22 to exist with a QHBoxLayout already set, since both lookups are used
    // without a test.
    QWidget* page = PageControl21->findChild<QWidget*>(QStringLiteral("TabSheet22"));
    auto* buttons = qobject_cast<QHBoxLayout*>(page->layout());
    ComboBox3 = Named(new QComboBox(page), "ComboBox3");
    // The commands hand the current index to DifferenceLevel, so the order of these items decides
    // which level each one stands for.
    for (const char* item : DifferenceLevelItems())
        ComboBox3->addItem(QString::fromLatin1(item));
    ComboBox3->setCurrentIndex(0);
    ComboBox3->setToolTip(QStringLiteral("Level Difference"));
    ComboBox3->setFocusPolicy(Qt::NoFocus);
    // Inserting at count() - 1 keeps the layout's last entry last: with five entries the combo box
    // becomes the fifth and the old fifth the sixth.
    buttons->insertWidget(buttons->count() - 1, ComboBox3, 0, Qt::AlignVCenter);

    FindDialog = new TFindDialog(this);
    FindDialog->OnShow = [this] { FindDialogShow(); };
    FindDialog->OnFind = [this] { FindDialogFind(); };
    FindDialog->OnClose = [this] { FindDialogClose(); };

    AttachCommand(QStringLiteral("ToolButton7Click"), [this] { ToolButton7Click(); });
    AttachCommand(QStringLiteral("ToolButton66Click"), [this] { ToolButton66Click(); });
    AttachCommand(QStringLiteral("ickoff2Click"), [this] { ickoff2Click(); });
    AttachCommand(QStringLiteral("Erasetick2Click"), [this] { Erasetick2Click(); });
    AttachCommand(QStringLiteral("AddComment3Click"), [this] { AddComment3Click(); });
    AttachCommand(QStringLiteral("DeleteComment3Click"), [this] { DeleteComment3Click(); });
    AttachCommand(QStringLiteral("ToolButton26Click"), [this] { ToolButton26Click(); });
    AttachCommand(QStringLiteral("ToolButton52Click"), [this] { ToolButton52Click(); });
    AttachCommand(QStringLiteral("ToolButton57Click"), [this] { ToolButton57Click(); });
}

void TForm1::ToolButton7Click()
{
    if (RowCount() == 0)
        return;
    Cat.FindDuplicates(DifferenceLevel(ComboBox3->currentIndex()));
}

void TForm1::ToolButton66Click()
{
    if (RowCount() == 0 || Cat.RefusedWhileBuilding())
        return;
    SetSortLockedControlsEnabled(false, true);
    // Declared before the sort so that the controls are unlocked however the function is left, and
    // only after the closing ThumbListViewClick.
    const auto unlock = qScopeGuard([this] { SetSortLockedControlsEnabled(true, true); });
    SetProgressMax(RowCount() - 1);
    SetProgressPosition(0);
    SetProgressVisible(true);
    Panel19->show();
    // Paints the panel at once, because the sort below starts before control returns to the event
    // loop.
    Panel19->repaint();
    sPanel5->setText(QStringLiteral("Sorted by Similarity"));
    BeginUpdate();
    {
        // The inner block ends the list's update freeze before the panel is hidden and the window
        // repainted.
        const auto unfreeze = qScopeGuard([this] { EndUpdate(); });
        Cat.SortBySimilarity(DifferenceLevel(ComboBox3->currentIndex()));
    }
    Panel19->hide();
    repaint();
    if (RowCount() > 0) {
        SetItemIndex(0);
        SetRowSelected(0, true);
    }
    SetProgressPosition(0);
    SetProgressVisible(false);
    ThumbListViewClick();
}

void TForm1::ickoff2Click()
{
    if (RowCount() == 0 || !Cat.TickSelected(true))
        return;
    Panel19->hide();
    ThumbListViewClick();
}

void TForm1::Erasetick2Click()
{
    if (RowCount() == 0 || !Cat.TickSelected(false))
        return;
    Panel19->hide();
    ThumbListViewClick();
}

void TForm1::AddComment3Click()
{
    if (RowCount() == 0)
        return;
    // Without a focused row, or with no comment stored at its index, the prompt starts empty. The
    // text entered goes to all selected rows through CommentSelected, not just to the focused one.
    const int focused = ItemIndex();
    const TStringList& comments = Cat.Lists().slComment;
    QString comment = focused >= 0 && focused < comments.Count() ? comments[focused] : QString();
    // Cancel leaves every comment as it was.
    if (!InputQuery(QStringLiteral("Add Comment"), QStringLiteral("Enter a string: "), comment))
        return;
    if (!Cat.CommentSelected(comment))
        return;
    Panel19->hide();
    ThumbListViewClick();
}

void TForm1::DeleteComment3Click()
{
    // Deleting is setting a null string as the comment of the selection; a false result leaves the
    // panel and preview alone.
    if (RowCount() == 0 || !Cat.CommentSelected(QString()))
        return;
    Panel19->hide();
    ThumbListViewClick();
}

void TForm1::ToolButton26Click()
{
    // FindIndex is the next row to test, so each opening of the dialog restarts the search at the
    // top.
    FindIndex = 0;
    SetItemIndex(-1);
    // Modeless: the list scrolls and takes clicks while the dialog is open.
    if (FindDialog->isVisible())
        FindDialog->FormShow();
    // show() on a visible widget sends no new show event, which is why an open dialog has FormShow
    // called directly first.
    FindDialog->show();
    FindDialog->raise();
    FindDialog->activateWindow();
}

void TForm1::FindDialogShow()
{
    // Starting with nothing selected lets FindDialogClose tell by AnyRowSelected whether a row was
    // selected in the meantime.
    for (int row = 0; row < RowCount(); ++row)
        SetRowSelected(row, false);
}

void TForm1::FindDialogFind()
{
    // The text is read again at each press; changing it continues from FindIndex, not from the
    // first row.
    const QString wanted = LowerAsciiLetters(FindDialog->FindText->text());
    while (FindIndex >= 0 && FindIndex < RowCount()) {
        // Steps on before testing, so a hit in row 4 leaves 5 and the next press does not find row
        // 4 again.
        const int row = FindIndex++;
        // contains() is true for an empty string, so empty text is ruled out here; it runs through
        // to the message below.
        if (!wanted.isEmpty() && LowerAsciiLetters(RowText(row)).contains(wanted)) {
            SetItemIndex(row);
            SetRowSelected(row, true);
            // Scroll first: KeepClearOf measures the row where it is currently drawn.
            ThumbListView->scrollToItem(ThumbListView->item(row));
            KeepClearOf(*FindDialog, *ThumbListView, row);
            return;
        }
    }
    ::ShowMessage(QStringLiteral("   No More Mathes!   "));
    FindDialog->close();
}

void TForm1::FindDialogClose()
{
    if (RowCount() == 0 || AnyRowSelected())
        return;
    SetItemIndex(0);
    SetRowSelected(0, true);
}

void TForm1::ToolButton52Click()
{
    if (RowCount() == 0 || Cat.RefusedWhileBuilding())
        return;
    TForm& calendar = Dialogs().calendar;
    // Runs the descending date/time sort by its command name, the same one the sort menus use,
    // before the modal calendar opens.
    RunCommand(QStringLiteral("byDateTime2Click"));
    calendar.ShowModal();
}

void TForm1::ToolButton57Click()
{
    TForm& finder = Dialogs().findOnDisk;
    // The tab is switched first because ShowModal does not return until the dialog closes.
    PageControl1->setCurrentWidget(TabSheet1);
    finder.ShowModal();
}
