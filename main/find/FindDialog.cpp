/*
 * Shows a text field with "Find Next" and Cancel, and leaves the search itself to its owner
 * through three callbacks. The owner reads FindText in OnFind; the dialog stays open after a
 * search.
 */
#include "main/find/FindDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    Label1 = new QLabel(QStringLiteral("Find what:"), this);
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    Label1->setBuddy(FindText);
    FindButton = new TButton(QStringLiteral("Find Next"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    // As the default button it also answers Enter, so repeated Enter presses step through the
    // matches.
    FindButton->setDefault(true);
    CancelButton = new TButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(FindText, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);
    setFixedWidth(360);

    connect(FindButton, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { FindButtonClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
}

void TFindDialog::FormShow()
{
    FindText->setFocus();
    // With the old text selected, typing replaces it, while "Find Next" alone uses it again. This
    // is done before OnShow, so the owner's handler has the last word.
    FindText->selectAll();
    // Calling an empty std::function throws, so callbacks the owner left unset are skipped.
    if (OnShow)
        OnShow();
}

void TFindDialog::FormClose()
{
    if (OnClose)
        OnClose();
}

// Takes the same path as the Cancel button.
void TFindDialog::reject() { close(); }

void TFindDialog::FindButtonClick()
{
    if (OnFind)
        OnFind();
}
