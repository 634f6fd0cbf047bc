/*
 * Prompts for how a command's result is saved, with an optional filter chooser in the same window.
 * The constructor only hands over two callbacks, one for the controls and one for the costlier
 * filter previews. The setters call EnsureContents first, so a command can prepare the prompt
 * before showing it and read ChosenFilter afterwards.
 */
#include "editing/batch/MessageForm.h"

#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

// The asterisk stands for the counter that NumberedCopyName puts after the code: "a.jpg" with
// "_FV" and counter 1 becomes "a_FV1.jpg".
QString SaveToHint(const QString& code)
{
    return QStringLiteral("Press 'Save To...' for save file with file name 'File Name") + code
        + QStringLiteral("*...'.");
}

TMessageForm::TMessageForm(QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), previews_([this] { MakePreviews(); })
{
    setObjectName(QStringLiteral("MessageForm"));
}

void TMessageForm::BuildContents()
{
    Label1 = MakeLabel("Label1", SaveToHint(QStringLiteral("_FV")), this);
    Label2 = MakeLabel("Label2", QStringLiteral("(*... - digit)"), this);
    Label10 = MakeLabel(
        "Label10", QStringLiteral("Press 'Cancel' for Exit.\nPress 'Overwrite' for overwrite original file."), this);
    GroupBox1 = new QGroupBox(QStringLiteral("Choose Filter"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // This explicit hide is what FormShow tests, so prompts without the chooser never make the
    // previews there.
    GroupBox1->hide();
    BuildFilterChooser();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(Label10);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const ResultButtons results = AddResultButtons(buttons, this, QStringLiteral("Owerwrite"), "BitBtn2", "BitBtn4");
    BitBtn2 = results.Overwrite;
    BitBtn4 = results.SaveTo;
    BitBtn1 = results.Cancel;
    layout->addLayout(buttons);
}

TMessageForm::~TMessageForm() = default;

void TMessageForm::FormShow()
{
    TFirstShowForm::FormShow();
    // isHidden reports the box's own state, whereas isVisible would also depend on the window
    // being on screen.
    if (!GroupBox1->isHidden())
        ComboBox1Change();
    Application->ProcessMessages();
}

void TMessageForm::SetSaveToCode(const QString& code)
{
    EnsureContents();
    Label1->setText(SaveToHint(code));
}

void TMessageForm::AllowOverwrite(bool allowed)
{
    EnsureContents();
    BitBtn2->setEnabled(allowed);
}

void TMessageForm::ShowFilterChooser(bool shown)
{
    EnsureContents();
    // The state lasts until the next call, so a reused form must be told again when no chooser is
    // wanted.
    GroupBox1->setVisible(shown);
}

int TMessageForm::ChosenFilter()
{
    EnsureContents();
    return ComboBox1->currentIndex();
}
