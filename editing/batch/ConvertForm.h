#pragma once
// TConvertForm, "Convert Image(s)": the format the selected pictures are
// written in, with the JPEG quality, PNG level and key-colour choice mirrored
// with the preferences (the save routine reads them there).

#include "platform/forms/FirstShowForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QButtonGroup;
class QGroupBox;
class QSlider;
class PreferencesDoor;
class UserPreferences;
struct SaveOptions;

class TConvertForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TConvertForm(QWidget* parent = nullptr);
    ~TConvertForm() override;
    // The program's preferences, whose conversion values the bars mirror;
    // without them the dialog stands alone. Before the first show.
    void UseDoors(PreferencesDoor& preferences) { main_ = &preferences; }

    // The controls are made with the window's first show.
    QGroupBox* RadioGroup1;  // "Save with Conversions File(s)"
    QButtonGroup* RadioItems;
    QSlider* TrackBar1;  // JPEG quality 0..100
    QLabel* Label3;
    QSlider* TrackBar2;  // PNG compression level 0..9
    QLabel* Label6;
    QCheckBox* CheckBox1;  // "Save PNG with Transparent color"
    TBitBtn* BitBtn8;      // "Save To...", modal result 10
    TBitBtn* BitBtn1;      // Cancel

    // The chosen item (0 .. 7) and its extension (".bmp" .. ".emf").
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString TargetExtension() const;

    void FormShow() override;
    void TrackBar1Change();
    void TrackBar2Change();
    void CheckBox1Click();

private:
    void BuildContents();
    // The preferences' conversion values into the bars and the box.
    void ShowPreferredSaving();
    UserPreferences* Preferred() const;
    // Changes one value of the preferences' conversion page, the others kept as they stand.
    void ChangePreferredSaving(const std::function<void(SaveOptions&)>& change);

    PreferencesDoor* main_ = nullptr;
};
