#pragma once
// TMessageForm: the prompt of the flips and of the commands that have no
// settings of their own: "Owerwrite" (1), "Save To..." (10) or Cancel (2).

#include "platform/forms/FirstShow.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Bitmap.h"

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class TImage;

class TMessageForm : public TForm {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);
    ~TMessageForm() override;

    QLabel* Label1;        // the Save-To hint, set by the command
    QLabel* Label2;        // "(*... - digit)"
    QLabel* Label10;       // the fixed help
    TBitBtn* BitBtn2;      // "Owerwrite", modal result 1, the default button
    TBitBtn* BitBtn4;      // "Save To...", modal result 10
    TBitBtn* BitBtn1;      // Cancel
    QGroupBox* GroupBox1;  // "Choose Filter", shown by the filters only
    QComboBox* ComboBox1;  // the fifteen filters
    TImage* Image1;        // the sample picture, "Image"
    TImage* Image2;        // the chosen filter's preview, "Filter"
    // The filters' previews, each filter run on the sample picture; made with
    // the sample when the chooser is first shown.
    std::vector<TBitmap> ImageList1;

    void FormShow() override;
    // Shows the chosen filter's preview and, for a kernel filter, sets
    // FilterKernel and FilterBias.
    void ComboBox1Change();

    // "Owerwrite" is offered only where the files may be written over.
    void AllowOverwrite(bool allowed);
    // The filter chooser is shown while "Filters..." runs; the filter chosen in it.
    void ShowFilterChooser(bool shown);
    int ChosenFilter() const;

private:
    void BuildFilterChooser();
    // The sample picture in Image1 and the previews of ImageList1.
    void MakePreviews();

    FirstShowContents previews_;
};

extern TMessageForm* MessageForm;

// "Press 'Save To...' for save file with file name 'File Name<code>*...'."
QString SaveToHint(const QString& code);
