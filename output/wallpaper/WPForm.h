#pragma once
// TWPForm, "Set Wallpaper": a miniature of the screen showing the previewed
// picture centred, stretched or tiled on the desktop colour, the choice of
// "None", and the desktop colour. WallpaperPosition, DesktopColor and
// WallpaperBitmap outlive a run of the dialog for the command that reads them.

#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QString>

class PreviewDoor;
class QLabel;
class QPushButton;
class TColorDialog;
class TImage;
class TPanel;
class TRadioGroup;
class TShape;

class TWPForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TWPForm(QWidget* parent = nullptr);
    ~TWPForm() override;
    // The preview whose picture the window starts from.
    void UseDoors(PreviewDoor& preview) { preview_ = &preview; }

    // The controls are made with the window's first show.
    QLabel* Label1;
    TPanel* Panel1;  // the miniature screen
    TImage* Image1;
    TPanel* Panel2;
    TRadioGroup* RadioGroup2;  // "Wallpaper"
    TRadioGroup* RadioGroup1;  // "Position"
    TShape* Shape1;
    QPushButton* ColorBtn;
    TButton* BitBtn1;  // OK
    TButton* BitBtn2;  // Cancel
    TColorDialog* ColorDialog1;

    int WallpaperPosition = 1;  // 0 centre, 1 stretch, 2 tile
    TColor DesktopColor = clBlack;
    TBitmap WallpaperBitmap;
    TColor Panel1Color = clBlack;

    // Stores the wallpaper values of the style (0 centre, 1 stretch, 2 tile)
    // for the file and asks the desktop to apply them.
    // True when the desktop took the wallpaper (see Win::ApplyDesktopWallpaper).
    static bool SetWallpaper(const QString& fileName, int style);
    // "Set Image as Wallpaper" is chosen, not "None".
    bool ImageChosen() const;
    // "None" chosen: the miniature screen's colour becomes the desktop colour.
    void TakePanelColor();

    void FormShow() override;
    void RadioGroup1Click();
    void RadioGroup2Click();
    void ColorBtnClick();

private:
    void BuildContents();
    void SetPanelColor(TColor color);
    PreviewDoor* preview_ = nullptr;
};

// The wallpaper file: the program's data folder + "\My_DavivVorna_Wallpaper.bmp".
QString WallpaperFileName();
