// What the catalogue reaches of the main window: the list's rows and
// selection, the captions, the gauges, the preview and the thumbnail timer.
#include "main/shared/ThumbList.h"
#include "main/window/PreviewPane.h"
#include "main/window/Unit1.h"
#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

int TForm1::RowCount() const { return ThumbListView->count(); }

QString TForm1::RowText(int row) const
{
    // The list gives null for a row out of range, which becomes an empty text here.
    const QListWidgetItem* item = ThumbListView->item(row);
    return item ? item->text() : QString();
}

void TForm1::AddRow(const QString& text) { ThumbListView->addItem(text); }

void TForm1::InsertRow(int row, const QString& text) { ThumbListView->insertItem(row, text); }

// takeItem hands the item over to the caller, so it must be deleted here or it would leak. For a
// row out of range it returns null, and deleting null does nothing.
void TForm1::DeleteRow(int row) { delete ThumbListView->takeItem(row); }

void TForm1::ClearRows() { ThumbListView->clear(); }

bool TForm1::AnyRowSelected() const { return !ThumbListView->selectedItems().isEmpty(); }

std::vector<int> TForm1::SelectedRows() const
{
    // From the selection itself: asking each row whether it is selected looks
    // through the whole selection every time.
    std::vector<int> rows;
    for (const QModelIndex& index : ThumbListView->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    // The selection model promises no row order, so the rows are sorted to give callers ascending
    // numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TForm1::AttributesShown() const { return AttributesBox->isChecked(); }

bool TForm1::RowSelected(int row) const
{
    const QListWidgetItem* item = ThumbListView->item(row);
    return item && item->isSelected();
}

void TForm1::SetRowSelected(int row, bool selected)
{
    if (QListWidgetItem* item = ThumbListView->item(row))
        item->setSelected(selected);
}

int TForm1::ItemIndex() const { return ThumbListView->currentRow(); }

// Moves the focus and leaves the selection alone: NoUpdate stops the list from selecting the new
// current row. A row out of range, such as -1, clears the focus, and ItemIndex then gives -1. The
// hold count is raised directly, without switching painting off as BeginUpdate does.
void TForm1::SetItemIndex(int row)
{
    ++updateHolds_;  // moving the focus from code previews nothing by itself
    if (row < 0 || row >= ThumbListView->count())
        ThumbListView->setCurrentIndex(QModelIndex());
    else
        ThumbListView->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    --updateHolds_;
}

// Calls may nest; only the outermost pair touches the painting. After two BeginUpdate calls the
// first EndUpdate lowers the count from 2 to 1, and the second one turns painting on again.
void TForm1::BeginUpdate()
{
    if (updateHolds_++ == 0)
        ThumbListView->setUpdatesEnabled(false);
}

void TForm1::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count cannot go below zero.
    if (updateHolds_ > 0 && --updateHolds_ == 0) {
        ThumbListView->setUpdatesEnabled(true);
        ThumbListView->viewport()->update();
    }
}

void TForm1::SetListVisible(bool visible) { ThumbListView->setVisible(visible); }

void TForm1::SetCaption(CatalogueCaption which, const QString& text)
{
    switch (which) {
    case CatalogueCaption::sPanel2: sPanel2->setText(text); break;
    case CatalogueCaption::sPanel3: sPanel3->setText(text); break;
    case CatalogueCaption::sPanel5: sPanel5->setText(text); break;
    case CatalogueCaption::Panel2: Panel2->SetCaption(text); break;
    case CatalogueCaption::Panel24: Panel24->SetCaption(text); break;
    case CatalogueCaption::Label6: Label6->setText(text); break;
    case CatalogueCaption::InfoLabel: InfoLabel->setText(text); break;
    }
}

// The panel is placed each time it is shown. Panel2Resize centres it and also sets the column
// count again; raise then puts it above the list.
void TForm1::SetInfoPanelVisible(bool visible)
{
    Panel14->setVisible(visible);
    if (visible) {
        Panel2Resize();
        Panel14->raise();
    }
}

// Unlock with the same includePages as the lock: pages disabled with true stay disabled if the
// controls are enabled again with false.
void TForm1::SetSortLockedControlsEnabled(bool enabled, bool includePages)
{
    Panel100->setEnabled(enabled);
    CommonButton->setEnabled(enabled);
    ScrollBox2->setEnabled(enabled);
    PopupMenu1->setEnabled(enabled);
    if (includePages)
        PageControl1->setEnabled(enabled);
}

// Only empties the picture and turns the pane away from video; closing the clip itself is left to
// DeactivateVideo.
void TForm1::ClearPreview()
{
    Image1->ClearPicture();
    Panel3->ShowVideo(false);
}

void TForm1::DeactivateVideo() { Panel25->Close(); }

void TForm1::GetVideoPicture(TBitmap& picture)
{
    // A strip of film: the picture that stands for a video in its cell.
    QImage film(60, 60, QImage::Format_RGB32);
    film.fill(QColor(40, 40, 40));
    QPainter painter(&film);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 235, 235));
    // Six holes down each side, at y 4, 14 and so on to 54. They end at x 8 on the left and start
    // at 52 on the right, clear of the middle square from 12 to 48.
    for (int y = 4; y < 60; y += 10) {
        painter.drawRect(3, y, 5, 5);
        painter.drawRect(52, y, 5, 5);
    }
    painter.setBrush(QColor(90, 140, 200));
    painter.drawRect(12, 12, 36, 36);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({QPoint(24, 20), QPoint(24, 40), QPoint(40, 30)}));
    // The painter must finish before the image it paints on is handed over.
    painter.end();
    picture.FromQImage(film);
    // Set after the copy, since the film is a 32-bit image and the cell picture is to be 24-bit.
    picture.SetPixelFormat(pf24bit);
}

bool TForm1::Timer1Enabled() const { return Timer1.Enabled; }
void TForm1::SetTimer1Enabled(bool enabled) { Timer1.Enabled = enabled; }
void TForm1::Timer1TickSoon() { Timer1.TickSoon(); }

bool TForm1::UseThumbnailsChecked() const { return preferences_.Values().createThumbnails; }

// Waiting events are handled inside this call, so clicks and timers may run before it returns;
// callers must expect the list to have changed.
void TForm1::ProcessMessages() { Application->ProcessMessages(); }

// The leading :: picks the global function; without it the method would call itself without end.
void TForm1::ShowMessage(const QString& text) { ::ShowMessage(text); }
