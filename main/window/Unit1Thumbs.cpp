// The owner-drawn thumbnail list: cells with ticks, attributes and shadow
// frames, the column count, and ThumbListViewClick, which brings the focus,
// the status text and the preview up to date.
#include "formats/exif/ShownPicture.h"
#include "main/shared/ThumbList.h"
#include "main/window/PreviewPane.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <algorithm>

namespace {

// Takes ring twentieths off one colour channel: 200 at ring 3 gives 200 - 3 * 10 = 170, and ring 0
// leaves the value as it is. The clamp keeps the rounded result within a byte.
uint8_t Darker(uint8_t value, int ring)
{
    const long double shade = value - ring * (value / 20.0L);
    return uint8_t(std::clamp<int64_t>(Round(shade), 0, 255));
}

}  // namespace

int TForm1::PanelClientWidth() const { return Panel2->contentsRect().width(); }

// The count is kept in columns_ because the cell painter divides the panel width by it. It must be
// worked out again whenever the panel's width or the attributes box changes, or the texts would be
// clipped to an old width.
void TForm1::SetColumns()
{
    columns_ = ThumbColumns(PanelClientWidth(), AttributesBox->isChecked());
    ThumbListView->SetColumns(columns_);
}

void TForm1::FormResize()
{
    if (ScreenshotMode)
        return;
    SetColumns();
}

void TForm1::Panel2Resize()
{
    Panel14->move((Panel2->width() - Panel14->width()) / 2,
                  (Panel2->height() - Panel14->height()) / 2 + Panel10->height());
    // The processing panel covers the list area.
    const int top = Panel10->geometry().bottom() + 1;
    // The max keeps the height from going negative when Panel2 is too low to show anything under
    // Panel10. With Panel2 400 high and Panel10 ending at 29, top is 30 and the height 369, which
    // leaves one pixel free at the bottom as at the sides.
    Panel19->setGeometry(1, top, Panel2->width() - 2, std::max(0, Panel2->height() - top - 1));
    SetColumns();
}

void TForm1::Panel19Resize() { work_->PlaceWorkPanelContents(); }

void TForm1::ThumbListView1DrawItem(TCanvas& canvas, int index, const TRect& rect, bool selected, int)
{
    const FolderCatalogue& lists = Cat.Lists();
    // Rows and catalogue entries go by the same index. A row without an entry is left unpainted;
    // with an empty catalogue the upper bound is -1, so each index is refused.
    if (index < 0 || index > lists.slBitMap.Count() - 1)
        return;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = selected ? ThumbSelected : ThumbView;
    canvas.FillRect(rect);
    const TPoint origin = Point(rect.Left + 2, rect.Top + 2);
    TBitmap* thumb = lists.Cell(index);

    const bool shadow = preferences_.Values().shadow;
    // A cell without a thumbnail still gets its background, tick and texts.
    if (thumb && !shadow) {
        canvas.Draw(origin.X, origin.Y, *thumb);
    } else if (thumb) {
        // The shadow is composed off screen: the rings are drawn 6 pixels right and down, then the
        // thumbnail over them at the corner, so that only the right and lower edges show. At 6 +
        // 136 = 142 the rings run 2 pixels past the 140 square and are cut there.
        TBitmap framed(140, 140, pf24bit);
        TBitmap rings(136, 136, pf24bit);
        for (TBitmap* bitmap : {&framed, &rings}) {
            bitmap->Canvas().Brush.Color = ThumbView;
            bitmap->Canvas().FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
        }
        // Channels can be read only from a plain RGB value, so a system colour is resolved first.
        const TColor ground = ColorToRGB(ThumbView);
        for (int k = 0; k <= 6; ++k) {
            const TColor shade
                = RGB(Darker(GetRValue(ground), k), Darker(GetGValue(ground), k), Darker(GetBValue(ground), k));
            rings.Canvas().Pen.Color = shade;
            rings.Canvas().Pen.Width = 1;
            rings.Canvas().Brush.Color = shade;
            // Each filled rectangle lies one pixel inside the one before and covers its middle,
            // leaving a thin border of each shade. Ring 0 has the ground colour itself, so the
            // shadow fades out towards its edge.
            rings.Canvas().Rectangle(k, k, 136 - k, 136 - k);
        }
        framed.Canvas().Draw(6, 6, rings);
        framed.Canvas().Draw(0, 0, *thumb);
        canvas.Draw(origin.X, origin.Y, framed);
    }

    // The favourites list may be empty or shorter than the list of names; an entry missing there
    // counts as no favourite.
    if (lists.slFavorites.Count() > 0 && index < lists.slFavorites.Count()
        && lists.slFavorites[index] == QLatin1String("1"))
        DrawCellTick(canvas, rect);

    if (!AttributesBox->isChecked())
        return;
    // DrawCellTick was given the same canvas, so the cell's colour is set again before the texts
    // are painted.
    canvas.Brush.Color = selected ? ThumbSelected : ThumbView;
    // With no column the list still shows one: the texts take that width.
    const int columns = std::max(1, columns_);
    // The picture takes a square as wide as the row is high; the texts start 4 pixels after it.
    const int x = rect.Left + rect.Height() + 4;
    // The clipped lines end at the column's share of the panel, but never paint
    // their background past the cell itself.
    const int xr = std::min(rect.Right, x + int(Round(PanelClientWidth() / static_cast<long double>(columns))) - 145);
    // The attribute lists can be shorter than the list of names. A missing entry gives an empty
    // text, so its label stands without a value and the megapixels are reckoned from 0.
    auto entry = [index](const TStringList& list) { return index < list.Count() ? list[index] : QString(); };
    EllipsisText(canvas, Rect(x, rect.Top + 16, xr, rect.Top + 32), QStringLiteral("File: ") + lists.slBitMap[index]);
    canvas.TextOut(x, rect.Top + 32, QStringLiteral("Size: ") + entry(lists.slFileSize) + QStringLiteral(" KB"));
    EllipsisText(canvas, Rect(x, rect.Top + 48, xr, rect.Top + 64),
                 QStringLiteral("Date: ") + entry(lists.slFileDateTime));
    canvas.TextOut(x, rect.Top + 64, QStringLiteral("Width (pixels): ") + entry(lists.slImageWidth));
    canvas.TextOut(x, rect.Top + 80, QStringLiteral("Height (pixels): ") + entry(lists.slImageHeight));
    canvas.TextOut(
        x, rect.Top + 96,
        QStringLiteral("Pixels (MP): ")
            + MegapixelText(StrToIntDef(entry(lists.slImageWidth), 0), StrToIntDef(entry(lists.slImageHeight), 0)));
    // With no comments loaded the line is left out altogether; "No" appears only when the list has
    // entries but none for this cell.
    if (lists.slComment.Count() > 0) {
        const bool commented = !entry(lists.slComment).isEmpty();
        canvas.TextOut(x, rect.Top + 112, commented ? QStringLiteral("Comment: Yes") : QStringLiteral("Comment: No"));
    }
}

void TForm1::ThumbListViewClick()
{
    if (RowCount() == 0)
        return;
    // Cleared before the load, so that the early return after a failed one does not leave the
    // previous picture's name standing.
    Panel24->SetCaption(QString());
    Label7->clear();

    // Taken before the focus moves: the focused row is selected below only if the user had
    // selected nothing, so an existing selection is kept.
    const bool noneSelected = ThumbListView->selectedItems().isEmpty();
    int focused = ClickFocusRow(RowCount(), std::max(0, ItemIndex()), [this](int row) { return RowSelected(row); });
    SetItemIndex(focused);
    if (noneSelected)
        SetRowSelected(focused, true);
    ShowSelectedCount();

    // Read back from the list, because SetItemIndex drops the focus when the row is out of range.
    focused = ItemIndex();
    const QString name = RowText(focused);
    // A picture just written shows as it is in memory, not read back.
    const bool written = TakeWrittenPreview(Cat.CurrentFolder() + name);
    if (!written)
        Image1->ClearPicture();
    if (ExtractFileExt(name).toLower() == QLatin1String(".avi")) {
        Panel3->ShowVideo(true);
        Panel25->Open(Cat.CurrentFolder() + name);
        if (preferences_.Values().showVideo)
            btPlayClick();
    } else {
        // The video is closed before the picture loads, so a clip opened by an earlier click does
        // not stay open behind it.
        Panel3->ShowVideo(false);
        Panel25->Close();
        if (!written && !LoadPreview(Cat.CurrentFolder() + name))
            return;
    }
    Panel24->SetCaption(name);
    const FolderCatalogue& lists = Cat.Lists();
    const QString comment = focused < lists.slComment.Count() ? lists.slComment[focused] : QString();
    Label6->setText(comment.isEmpty() ? QStringLiteral("No comment") : comment);
}

namespace {

// A file's size and time, which change when it is written again.
QString PreviewFileStamp(const QString& path)
{
    const QFileInfo file(ToNativePath(path));
    return path + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|')
        + QString::number(file.lastModified().toMSecsSinceEpoch());
}

}  // namespace

// The file must already be written when this is called: the stamp holds its size and time, and a
// later write would make it differ, so that the next click reads the file again.
void TForm1::ShowWrittenInPreview(const TBitmap& picture, const QString& path)
{
    ShowInPreview(picture);
    FitPreviewTo(picture.Width(), picture.Height());
    previewWritten_ = PreviewFileStamp(path);
}

bool TForm1::TakeWrittenPreview(const QString& path)
{
    // The picture in memory counts only if path, size and time all still match and Image1 has not
    // been emptied since.
    const bool kept = !previewWritten_.isEmpty() && previewWritten_ == PreviewFileStamp(path)
        && Image1->Picture.Graphic() && !Image1->Picture.Graphic()->Empty();
    // Dropped whether it matched or not, so a stamp serves one click only; the click after that
    // reads from disk.
    previewWritten_.clear();
    return kept;
}

// Returns false with the preview emptied when the file cannot be shown, which the click handler
// takes as its sign to stop.
bool TForm1::LoadPreview(const QString& path)
{
    const HourglassCursor hourglass;
    try {
        LoadShownPicture(Image1->Picture, path);
    } catch (const Exception&) {
        Image1->ClearPicture();
        Image1->repaint();
        return false;
    }
    // Only a picture larger than the control in either direction is scaled. In a control of 400 by
    // 300, one of 800 by 200 is stretched and one of 300 by 200 keeps its size.
    Image1->Stretch = Image1->Picture.Width() > Image1->width() || Image1->Picture.Height() > Image1->height();
    Image1->repaint();
    return true;
}

// Rebuilds all rows for the new cell layout. The selection is saved as row numbers before the rows
// go, and these still fit afterwards because the names are added again in catalogue order.
// BeginUpdate and EndUpdate must stay paired, or the list would remain frozen.
void TForm1::AttributesBoxClick()
{
    const std::vector<int> chosen = SelectedRows();
    ThumbListView->clearSelection();
    SetColumns();
    BeginUpdate();
    ClearRows();
    for (int i = 0; i < Cat.Lists().slBitMap.Count(); ++i)
        AddRow(Cat.Lists().slBitMap[i]);
    for (int row : chosen)
        SetRowSelected(row, true);
    EndUpdate();
}

void TForm1::ShowSelectedCount()
{
    sPanel3->setText(QStringLiteral(" Selected ") + QString::number(ThumbListView->selectedItems().count())
                     + QStringLiteral(" file(s)"));
}

void TForm1::ToolButton11Click()
{
    ThumbListView->selectAll();
    ShowSelectedCount();
}
