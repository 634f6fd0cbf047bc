// The pictures the search window collects: every picture that reaches the
// clipboard while the window is open, and every capture of the visible page.
#include "acquire/internet/InternetSearchForm.h"

#include "acquire/internet/WebBrowser.h"
#include "platform/core/Limits.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Canvas.h"
#include "platform/win/Clipboard.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <cmath>

// Scales the longer side to 100 and keeps the proportions: 400 x 300 gives 100 x 75, 300 x 400
// gives 75 x 100, and a square takes the second return. Both sides must be above zero, which
// AddPicture checks first.
QSize PreviewSize(int width, int height)
{
    const double w = width;
    const double h = height;
    if (h < w)
        return QSize(100, int(std::nearbyint(100.0 / (w / h))));
    return QSize(int(std::nearbyint(w / h * 100.0)), 100);
}

// Leaves first, so that joining again does not collect each picture twice. The clipboard is
// emptied before the new connection, so a picture copied earlier is not taken in.
void TInternetSearchForm::joinClipboardChain()
{
    leaveClipboardChain();
    Win::EmptyClipboard();
    clipboardChain_ = Win::OnClipboardChange(this, [this] { ClipboardChanged(); });
}

// Harmless when nothing is connected, which is the case at the first join.
void TInternetSearchForm::leaveClipboardChain() { QObject::disconnect(clipboardChain_); }

// A clipboard without a picture gives a null one, which AddPicture passes over.
void TInternetSearchForm::ClipboardChanged() { AddPicture(Win::ClipboardPicture()); }

void TInternetSearchForm::AddPicture(const QImage& picture)
{
    // A picture without pixels has no preview (and nothing to save).
    if (!CollectedImages || picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    // A picture past the program's pixel cap is refused before anything of
    // it is copied.
    if (picture.width() > limits::MaxPixelCount / picture.height()) {
        ShowMessage(QStringLiteral("The picture of %1 x %2 pixels is too large to collect.")
                        .arg(picture.width())
                        .arg(picture.height()));
        return;
    }
    auto full = std::make_unique<TBitmap>();
    full->FromQImage(picture);
    full->SetPixelFormat(pf24bit);
    const QSize size = PreviewSize(full->Width(), full->Height());
    TBitmap preview(size.width(), size.height(), pf24bit);
    preview.Canvas().StretchDraw(Rect(0, 0, size.width(), size.height()), *full);
    // Built before the bitmap is moved into the collection, after which full is null.
    const QString sizeText = QStringLiteral("Size: W=%1; H=%2").arg(full->Width()).arg(full->Height());
    // The collection, previews_ and the list share one index per picture, so an addition or
    // removal has to reach all three.
    CollectedImages->push_back({std::move(full)});
    previews_.push_back(preview.ToQImage());
    ListBox1->addItem(QStringLiteral("Image ") + QString::number(ListBox1->count()));
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    Label4->setText(sizeText);
}

void TInternetSearchForm::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    if (selected)
        painter.fillRect(rect, palette().highlight());
    // previews_ grows before the list gains a row and shrinks after the list loses one, so a
    // listed row has its preview.
    if (index < 0 || index >= int(previews_.size()))
        return;
    const QImage& preview = previews_[size_t(index)];
    painter.drawImage(rect.left() + (rect.width() - preview.width()) / 2,
                      rect.top() + (rect.height() - preview.height()) / 2, preview);
}

void TInternetSearchForm::showSizeOf(int row)
{
    if (!CollectedImages || row < 0 || row >= int(CollectedImages->size()))
        return;
    const TBitmap& picture = *(*CollectedImages)[row].picture;
    Label4->setText(QStringLiteral("Size: W=%1; H=%2").arg(picture.Width()).arg(picture.Height()));
}

void TInternetSearchForm::ListBox1Click() { showSizeOf(ListBox1->currentRow()); }

// row must be a valid index of the list and previews_. takeItem hands the item over to the caller,
// so it is deleted here.
void TInternetSearchForm::removeCollected(int row)
{
    delete ListBox1->takeItem(row);
    previews_.erase(previews_.begin() + row);
    if (CollectedImages && row < int(CollectedImages->size()))
        CollectedImages->erase(CollectedImages->begin() + row);
}

void TInternetSearchForm::DeleteImage1Click()
{
    Label4->clear();
    const int row = ListBox1->currentRow();
    // A row can be current without being selected; then nothing is deleted.
    if (row < 0 || !ListBox1->item(row)->isSelected())
        return;
    removeCollected(row);
    if (ListBox1->count() == 0)
        return;
    // Moves to the picture above, or from the first to the new last: of three pictures, deleting
    // row 2 selects row 1, and deleting row 0 also selects row 1.
    const int next = row == 0 ? ListBox1->count() - 1 : row - 1;
    ListBox1->setCurrentRow(next);
    showSizeOf(next);
}

void TInternetSearchForm::ToolButton3Click()
{
    Label4->clear();
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->item(row)->isSelected())
        return;
    if (CollectedImages)
        CollectedImages->clear();
    clearPreviews();
}

// Joining again also empties the clipboard; the pictures collected so far stay.
void TInternetSearchForm::ToolButton4Click() { joinClipboardChain(); }

void TInternetSearchForm::ToolButton1Click()
{
    TWebbrowser* browser = ActiveBrowser();
    if (browser && browser->HasDocument())
        AddPicture(browser->GrabVisiblePage());
}

// Leaves CollectedImages alone, because FormCloseQuery calls this while the opener of the window
// still needs the pictures to save them.
void TInternetSearchForm::clearPreviews()
{
    ListBox1->clear();
    previews_.clear();
}
