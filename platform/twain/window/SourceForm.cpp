/*
 * Builds a modal dialog from a set of scan choices and hands the edited choices back only when it
 * ends with Scan. The mode box governs the depth box, so that colour is never left at one bit a
 * sample. InstallSourceDialog has to run before the source manager can show this dialog.
 */
#include "platform/twain/window/SourceForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <algorithm>

namespace {

// A box listing the values, the current one chosen (added when the device
// does not list it).
QComboBox* ValueBox(std::vector<int> values, int current, QWidget* parent)
{
    // The insertion keeps the list in order and relies on the values coming in ascending: 150 put
    // into 100, 200, 300 lands between 100 and 200.
    if (std::find(values.begin(), values.end(), current) == values.end())
        values.insert(std::upper_bound(values.begin(), values.end(), current), current);
    auto* box = new QComboBox(parent);
    for (int v : values)
        box->addItem(QString::number(v), v);
    box->setCurrentIndex(box->findData(current));
    return box;
}

}  // namespace

TSourceForm::TSourceForm(const twain::SourceDialogChoices& choices, QWidget* parent) : TForm(parent), choices_(choices)
{
    setWindowTitle(choices.caption);
    ModeBox = new QComboBox(this);
    ModeBox->addItems({tr("Black and white"), tr("Grey"), tr("Colour")});
    // The index doubles as the mode number, so the items must stay in the order of TWPT_BW,
    // TWPT_GRAY and TWPT_RGB.
    ModeBox->setCurrentIndex(std::clamp(choices.mode, 0, 2));
    DepthBox = ValueBox(choices.depths, choices.depth, this);
    ResolutionBox = ValueBox(choices.resolutions, choices.resolution, this);
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this] { ModeBoxChange(); });
    // The index was set before the signal was connected, so the depth rule is applied once by
    // hand. DepthBox must exist by then.
    ModeBoxChange();
    ScanButton = new TButton(QStringLiteral("Scan"), this);
    ScanButton->ModalResult = mrOk;
    ScanButton->setDefault(true);
    CancelButton = new TButton(QStringLiteral("Cancel"), this);
    CancelButton->ModalResult = mrCancel;

    auto* form = new QFormLayout(this);
    form->addRow(tr("Mode:"), ModeBox);
    form->addRow(tr("Bit depth:"), DepthBox);
    form->addRow(tr("Resolution (dpi):"), ResolutionBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ScanButton);
    buttons->addWidget(CancelButton);
    form->addRow(buttons);
}

void TSourceForm::ModeBoxChange()
{
    // Colour at one bit a sample is no picture the program can show: the
    // depth is refused, and a colour scan at 1 bit becomes one at 8.
    const bool colour = ModeBox->currentIndex() == twain::TWPT_RGB;
    const int oneBit = DepthBox->findData(1);
    // Disabling the item only stops the user from picking it; a depth of 1 that is already current
    // has to be moved away below.
    if (auto* items = qobject_cast<QStandardItemModel*>(DepthBox->model()); items && oneBit >= 0)
        items->item(oneBit)->setEnabled(!colour);
    if (colour && DepthBox->currentData().toInt() == 1) {
        int eight = DepthBox->findData(8);
        if (eight < 0) {
            DepthBox->addItem(QStringLiteral("8"), 8);
            // The added 8 goes to the end of the list and stays there when the mode changes back.
            eight = DepthBox->count() - 1;
        }
        DepthBox->setCurrentIndex(eight);
    }
}

twain::SourceDialogChoices TSourceForm::Chosen() const
{
    // Starting from the stored copy keeps what has no box here, such as the caption.
    twain::SourceDialogChoices chosen = choices_;
    chosen.mode = ModeBox->currentIndex();
    chosen.depth = DepthBox->currentData().toInt();
    chosen.resolution = ResolutionBox->currentData().toInt();
    return chosen;
}

void InstallSourceDialog()
{
    twain::SourceManager::Instance().SetSourceDialog([](twain::SourceDialogChoices& choices) {
        TSourceForm form(choices);
        if (form.ShowModal() != mrOk)
            return false;
        // Written only after Scan, so a cancelled dialog leaves the caller's choices as they were.
        choices = form.Chosen();
        return true;
    });
}
