#pragma once
// TMessageForm: the prompt of the flips and of the commands that have no
// settings of their own: "Owerwrite" (1), "Save To..." (10) or Cancel (2).
// Its controls are made on its first show, or by the first call below that
// sets one of them.

#include "platform/forms/FirstShow.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class TImage;

class TMessageForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);
    ~TMessageForm() override;

    QLabel* Label1 = nullptr;        // the Save-To hint, set by the command
    QLabel* Label2 = nullptr;        // "(*... - digit)"
    QLabel* Label10 = nullptr;       // the fixed help
    TBitBtn* BitBtn2 = nullptr;      // "Owerwrite", modal result 1, the default button
    TBitBtn* BitBtn4 = nullptr;      // "Save To...", modal result 10
    TBitBtn* BitBtn1 = nullptr;      // Cancel
    QGroupBox* GroupBox1 = nullptr;  // "Choose Filter", shown by the filters only
    QComboBox* ComboBox1 = nullptr;  // the fifteen filters
    TImage* Image1 = nullptr;        // the sample picture, "Image"
    TImage* Image2 = nullptr;        // the chosen filter's preview, "Filter"
    // The filters' previews, each filter run on the sample picture; made with
    // the sample when the chooser is first shown.
    std::vector<TBitmap> ImageList1;

    void FormShow() override;
    // Shows the chosen filter's preview and, for a kernel filter, sets
    // FilterKernel and FilterBias.
    void ComboBox1Change();

    // The Save-To hint of the command's file-name code ("_FV" ...).
    void SetSaveToCode(const QString& code);
    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);
    // The filter chooser is shown while "Filters..." runs; the filter chosen in it.
    void ShowFilterChooser(bool shown);
    int ChosenFilter();

private:
    void BuildContents();
    void BuildFilterChooser();
    // The sample picture in Image1 and the previews of ImageList1.
    void MakePreviews();

    FirstShowContents previews_;
};

// "Press 'Save To...' for save file with file name 'File Name<code>*...'."
QString SaveToHint(const QString& code);
