/*
 * Builds the row of buttons that closes a form, each carrying its modal result.
 */
#include "platform/forms/Embedded.h"

#include <QBoxLayout>

void AddOkCancel(TForm& form, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes both buttons to the right.
    row->addStretch();
    auto* ok = new TButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->ModalResult = mrOk;
    ok->setDefault(true);
    auto* cancel = new TButton(QStringLiteral("Cancel"), &form);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->ModalResult = mrCancel;
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}
