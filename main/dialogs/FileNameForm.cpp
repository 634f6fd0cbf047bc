/*
 * Asks for the base name of renamed files and whether to number them. Whatever the source, the
 * name ends up in Edit1: choosing a template copies its text there, where it can be edited, and
 * BaseName reads nothing else. Each show resets the fields, so nothing carries over from the
 * previous use.
 */
#include "main/dialogs/FileNameForm.h"

#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFileNameForm::TFileNameForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("FileNameForm"));
    setWindowTitle(QStringLiteral("Rename File(s)"));
    setFixedWidth(320);
}

void TFileNameForm::BuildContents()
{
    Label1 = NamedLabel("Label1", QStringLiteral("Select template or\nEnter new file(s) name"), this);
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Successive files numeration"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label2 = NamedLabel("Label2", QStringLiteral("File save with file name 'File Name_*...'."), GroupBox1);
    Label3 = NamedLabel("Label3", QStringLiteral("(*...- digit)"), GroupBox1);
    Label4 = NamedLabel("Label4", QStringLiteral("Templates:"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(NameTemplates());
    // As many rows as there are templates, so that the drop-down list need not scroll.
    ComboBox1->setMaxVisibleItems(NameTemplates().size());
    Label5 = NamedLabel("Label5", QStringLiteral("Enter new file name:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));

    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(CheckBox1);
    group->addWidget(Label2);
    group->addWidget(Label3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(GroupBox1);
    layout->addWidget(Label4);
    layout->addWidget(ComboBox1);
    layout->addWidget(Label5);
    layout->addWidget(Edit1);
    layout->addStretch(1);
    OKButton = AddOkCancelRow(layout, this);

    // activated comes only from a choice by the user, and also when the same template is chosen
    // again, which brings its text back after editing. Setting the index from code does not raise
    // it.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
    InstallKeyPressHandler(Edit1, [this](QChar& key) { Edit1KeyPress(key); });
}

TFileNameForm::~TFileNameForm() = default;

void TFileNameForm::FormShow()
{
    TFirstShowForm::FormShow();
    ComboBox1->setCurrentIndex(0);
    // Copied by hand, because setCurrentIndex above does not lead to ComboBox1Click. Without this
    // line the field would keep the name from the last show.
    Edit1->setText(ComboBox1->currentText());
    CheckBox1->setChecked(false);
    Application->ProcessMessages();
}

void TFileNameForm::ComboBox1Click() { Edit1->setText(ComboBox1->currentText()); }

void TFileNameForm::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

// The text comes back as it stands, untrimmed and possibly empty.
QString TFileNameForm::BaseName() const { return Edit1->text(); }

bool TFileNameForm::Numbered() const { return CheckBox1->isChecked(); }
