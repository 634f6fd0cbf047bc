#pragma once
// TPreparationForm: the colour adjustments' dialog. It shows one selected
// picture's thumbnail in nine graded previews (thirty for colour balance, ten
// for each channel), the unchanged thumbnail and the result of the chosen
// level, and moves through the selected pictures. Its five pixel routines
// are the ones the commands apply to every selected picture.

#include "editing/pixels/PixelProgress.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Types.h"

#include <QStringList>
#include <memory>
#include <vector>

class PreferencesDoor;
class QLabel;
class QListWidget;
class QPainter;
class QRect;
class ShownFolderDoor;
class TBitmap;
class TImage;

class TPreparationForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TPreparationForm(QWidget* parent = nullptr);
    ~TPreparationForm() override;
    // The shown folder whose pictures the window prepares, and the list's colours.
    void UseDoors(ShownFolderDoor& folder, PreferencesDoor& preferences)
    {
        folder_ = &folder;
        preferences_ = &preferences;
    }

    // The controls are made with the window's first show.
    QListWidget* ListBox1;  // the previews, owner-drawn, three columns
    TImage* Image1;         // the thumbnail without adjustment
    QLabel* Label3;         // "Resulting Image"
    TImage* Image2;         // the thumbnail with the chosen level
    QLabel* Label1;         // the command's instruction
    QLabel* Label4;         // the chosen value
    QLabel* Label5;         // the previewed file's name
    QLabel* Label19;        // fixed help
    QLabel* Label20;        // the Save-To hint
    QLabel* Label21;        // "(*...- digit)"
    TButton* FirstButton;
    TButton* PreviousButton;
    TButton* NextButton;
    TButton* LastButton;
    TBitBtn* BitBtn7;  // "Owerwrite", modal result 1
    TBitBtn* BitBtn2;  // "Save To...", modal result 10
    TBitBtn* BitBtn1;  // Cancel

    // The selected entries' indexes in the main list, ascending; the position
    // of the previewed one in it, and its index.
    QStringList PreviewSelection;
    int PreviewPosition = 0;
    int PreviewIndex = 0;

    // The values last chosen, and the mode of the command showing the dialog
    // (one at most).
    int BrightnessAmount = 0;
    int ContrastAmount = 0;
    int SaturationAmount = -20;
    double GammaAmount = 0.8;
    int BalanceRed = 0;
    int BalanceGreen = 0;
    int BalanceBlue = 0;
    bool BrightnessMode = false;
    bool ContrastMode = false;
    bool SaturationMode = false;
    bool GammaMode = false;
    bool ColorBalanceMode = false;
    // Where the pixel routines report while a command shows the dialog (none:
    // nowhere).
    PixelProgress* Gauge = nullptr;

    // The pixel routines, reporting to Gauge.
    void PrepareBitmapBright(TBitmap& bitmap, double amount);
    void PreparationContrastImage(TBitmap& bitmap, int amount, bool pivotMiddle);
    void PrepareBitmapBWPersent(TBitmap& bitmap, int percent);
    void PreparationGammaImage(TBitmap& bitmap, double gamma);
    void PrepareBitmapChanal(TBitmap& bitmap, int red, int green, int blue);
    // The routine of the mode that is set, with the value chosen for it
    // (colour balance: the negated balances).
    void ApplyChosen(TBitmap& bitmap);

    void CreateImages();
    void ClearList();
    void ListBox1Click();
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void FirstButtonClick();
    void PreviousButtonClick();
    void NextButtonClick();
    void LastButtonClick();
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

    // The preview bitmap of a list item.
    const TBitmap* Preview(int index) const;

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, made with the first show.
    void BuildContents();
    // The previewed entry's cell in target with its frame erased and black
    // round the picture; focuses the entry and shows its name. Returns the
    // picture's rectangle.
    TRect FramedThumbnail(TBitmap& target);
    // The mode's routine with the value of list item j.
    void ApplyLevel(TBitmap& bitmap, int j);
    QString ItemCaption(int j) const;
    // Label4's text for the chosen value.
    QString LevelLabel() const;
    // Focuses and selects list item index and runs ListBox1Click.
    void Choose(int index);
    void SetNavigation(bool backward, bool forward);
    void MoveTo(int position);

    PixelProgress& Progress();

    std::vector<std::unique_ptr<TBitmap>> previews_;
    NoProgress quiet_;
    ShownFolderDoor* folder_ = nullptr;
    PreferencesDoor* preferences_ = nullptr;
};
