#pragma once
// TGistogrammForm, "Gistogramm": for each selected picture its catalogue
// thumbnail and, below it, a chart of the thumbnail's red, green, blue and
// grey histograms, with the colour drawn on top chosen by the user. The
// counts come from the thumbnail cells; no file is read.

#include "editing/pixels/Histogram.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"

#include <memory>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPainter;
class QRect;
class ShownFolderDoor;
class TPanel;

class TGistogrammForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TGistogrammForm(QWidget* parent = nullptr);
    ~TGistogrammForm() override;
    // The shown folder whose selected pictures the window charts.
    void UseDoors(ShownFolderDoor& folder) { folder_ = &folder; }

    // The controls are made with the window's first show.
    TPanel* Panel1;
    QListWidget* ListBox1;   // two items per picture: its name and thumbnail, "Gistogramm" and the chart
    QGroupBox* RadioGroup1;  // "Foreground Gistogramm Color": "Gray", "Red", "Green", "Blue"
    QButtonGroup* RadioItems;
    TBitBtn* BitBtn1;  // OK

    // The histograms of the last thumbnail counted, scaled to 0..100.
    HistogramBins HistogramRed{};
    HistogramBins HistogramGreen{};
    HistogramBins HistogramBlue{};
    HistogramBins HistogramGrey{};
    // Where the picture starts inside the cell; kept from one thumbnail to the next.
    int PictureTopMargin = 0;
    int PictureLeftMargin = 0;

    // The chosen foreground (0 "Gray" .. 3 "Blue").
    int ItemIndex() const;
    void SetItemIndex(int index);

    // The bitmap of a list item, drawn when first asked for: the thumbnail
    // with its surround filled black, or its chart.
    const TBitmap* ItemBitmap(int index) const;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void RadioGroup1Click();
    void ListBox1Click();
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect);

private:
    // The controls, made with the first show.
    void BuildContents();
    // Counts the source's pixels inside the margins into the four histograms and scales them.
    void CountHistogram(const TBitmap& source, int topMargin, int leftMargin);
    Histograms Counted() const;
    HistogramColour Foreground() const;
    // One thumbnail and chart pair per selected entry, ascending.
    void BuildItems();
    void ClearItems();

    // The entry's thumbnail cell copied with its surround filled black.
    void FillThumbnail(int row, TBitmap& thumbnail) const;

    // A selected picture: its row and its scaled histograms.
    struct Item {
        int Row;
        Histograms Scaled;
    };
    std::vector<Item> items_;
    // Two per item, each drawn on its first request.
    mutable std::vector<std::unique_ptr<TBitmap>> bitmaps_;
    // The thumbnail being counted, its memory kept from one to the next.
    TBitmap counted_;
    // The frame of the charts drawn last and its foreground.
    mutable TBitmap frame_;
    mutable HistogramColour frameColour_ = HistogramColour::Grey;
    bool fullPaint_ = false;
    ShownFolderDoor* folder_ = nullptr;
};
