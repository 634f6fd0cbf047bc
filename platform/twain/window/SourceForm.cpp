#include "platform/twain/window/SourceForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <algorithm>

namespace {

// A box listing the values, the current one chosen (added when the device
// does not list it).
QComboBox* ValueBox(std::vector<int> values, int current, QWidget* parent)
{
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
    ModeBox->setCurrentIndex(std::clamp(choices.mode, 0, 2));
    DepthBox = ValueBox(choices.depths, choices.depth, this);
    ResolutionBox = ValueBox(choices.resolutions, choices.resolution, this);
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

twain::SourceDialogChoices TSourceForm::Chosen() const
{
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
        choices = form.Chosen();
        return true;
    });
}
