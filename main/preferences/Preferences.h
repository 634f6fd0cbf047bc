#pragma once
// TPreferencesForm, "Preferences": the dialog that edits the program's
// preferences (UserPreferences, the main window's). Its controls show them and
// change them as they change; nobody else reads the controls. The controls are
// made with the window's first show, from the preferences as they stand then.

#include "main/saving/SaveByExtension.h"
#include "main/settings/Settings.h"
#include "main/settings/UserPreferences.h"
#include "main/shared/PreferencesDoor.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FirstShow.h"
#include "platform/forms/FirstShowForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TPreferencesForm : public TFirstShowForm {
    Q_OBJECT
public:
    // The main window's door, or none: the dialog then stands alone with
    // preferences of its own.
    explicit TPreferencesForm(PreferencesDoor* main = nullptr, QWidget* parent = nullptr);
    ~TPreferencesForm() override;

    // The controls and the colour and font dialogs, made with the first show.
    TColorDialog* ColorDialog1;
    TColorDialog* ColorDialog2;
    TColorDialog* ColorDialog3;
    TColorDialog* ColorDialog4;
    TFontDialog* FontDialog1;
    // General
    QCheckBox* UseThumbCheckBox = nullptr;
    QCheckBox* VideoCheckBox;
    QLabel* StaticText1;
    QSpinBox* SlideUpDown;
    QCheckBox* CheckBox1;  // "Stretch Small Images"
    QComboBox* ScrColorBox;
    QSpinBox* ScrSpinEdit;
    QLabel* Label13;
    TButton* BitBtn4;  // Associate
    TButton* BitBtn5;  // Delete All
    // Colors
    QToolButton* SpeedButton1;  // Rectangle
    QToolButton* SpeedButton2;  // Background (thumbnails)
    QToolButton* SpeedButton3;  // Background (window)
    QToolButton* SpeedButton4;  // Font
    QToolButton* SpeedButton5;  // Selected
    QCheckBox* ShadowBox;
    TButton* BitBtn2;  // Default Colors
    TShape* Shape1;
    TShape* Shape2;
    TShape* Shape3;
    TImage* Image1;
    QLabel* Label2;
    QLabel* Label5;
    // Conversion
    QSlider* TrackBar1;
    QLabel* Label9;
    QSlider* TrackBar2;
    QLabel* Label12;
    QCheckBox* CheckBox2;
    // OK and Cancel
    TButton* BitBtn1;
    TButton* BitBtn3;
    QTabWidget* PageControl1;

    // The screenshot window's colour in ScrColorBox.
    TColor ScrColor() const;
    void SetScrColor(TColor color);

    // The preferences the dialog edits, as they stand.
    Settings::PreferenceValues Values() const;
    // The conversion page as pictures are saved with it: the JPEG quality, the
    // PNG level and the key colour flag as they stand, no camera data.
    SaveOptions PictureSaveOptions() const;
    // Puts the JPEG quality, the PNG level and the key colour flag on the
    // conversion page (the camera data is no part of it).
    void SetPictureSaveOptions(const SaveOptions& options);
    // The samples from the preferences' colours and the dialog's font; the
    // first show paints them when the controls are made later.
    void PaintSamples();

    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void TrackBar1Change();
    void TrackBar2Change();

private:
    // The controls, made with the first show, with the values kept for them.
    void BuildContents();
    // The controls are made from the first one on (the General page's first).
    bool ContentsMade() const { return UseThumbCheckBox != nullptr; }
    // The preferences into the controls; the colour and font dialogs take
    // those that changed since the controls last showed them.
    void ShowValues();
    // The controls' changes into the preferences.
    void FollowControls();
    // The font dialog's font into the preferences.
    void TakeFont();
    ListColours Colours() const;
    QWidget* BuildGeneralPage();
    QWidget* BuildColorsPage();
    QWidget* BuildConversionPage();
    // A colour button whose colour must differ from another one.
    void ChooseDistinctColour(TColorDialog* dialog, TColor Settings::PreferenceValues::*target,
                              TColor Settings::PreferenceValues::*other, const QString& refusal);

    // The Colors page's sample picture (a landscape in the sample cell), drawn
    // from the window's first show on.
    FirstShowContents samplePicture_;
    // The preferences edited: the main window's, or the dialog's own when it
    // stands alone.
    std::unique_ptr<UserPreferences> own_;
    UserPreferences* preferences_;
    // The preferences as the controls last showed them.
    Settings::PreferenceValues shown_;
    PreferencesDoor* main_;
};

// The nine extensions and file types the "Associate" button registers, with
// the MIME type the desktop knows each by.
struct FileAssociation {
    const char* extension;
    const char* type;
    const char* mimeType;
};
extern const FileAssociation FileAssociations[9];
// The MIME types of the nine, each once, in their order.
QStringList AssociatedMimeTypes();
