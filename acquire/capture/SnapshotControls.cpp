/*
 * Builds the two rows of controls the snapshot dialogs have in common and reads the user's choice
 * back from them. Each builder makes its widgets under the caller's parent, appends the row to the
 * caller's layout and returns plain pointers. The parent therefore owns the widgets, and the
 * caller keeps the pointers to connect handlers and to pass to NamingOf.
 */
#include "acquire/capture/SnapshotControls.h"

#include "main/dialogs/NameKeyFilter.h"
#include "main/newpicture/ResultRoad.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

SnapshotButtons AddSnapshotButtons(QBoxLayout* layout, QWidget* parent, const char* countName)
{
    SnapshotButtons made{};
    auto* row = new QHBoxLayout;
    made.btSnap = Named(new TButton(QStringLiteral("Manual SnapShot"), parent), "btSnap");
    made.btAutoSnap = Named(new TButton(QStringLiteral("Run Automatic"), parent), "btAutoSnap");
    made.btStopAuto = Named(new TButton(QStringLiteral("Stop Automatic"), parent), "btStopAuto");
    made.BitBtn2 = Named(new TButton(QStringLiteral("Clear SnapShot"), parent), "BitBtn2");
    made.Count = Named(new QLabel(parent), countName);
    // The list is typed as QWidget* because buttons and label have no closer type in common; its
    // order is the order on screen.
    for (QWidget* control :
         std::initializer_list<QWidget*>{made.btSnap, made.btAutoSnap, made.btStopAuto, made.BitBtn2, made.Count})
        row->addWidget(control);
    layout->addLayout(row);
    return made;
}

SnapshotNameControls AddSnapshotNameControls(QBoxLayout* layout, QWidget* parent, const QStringList& captions,
                                             const char* cancelName, std::function<void(QChar&)> keyPress)
{
    SnapshotNameControls made{};
    auto* row = new QHBoxLayout;
    made.Edit1 = Named(new QLineEdit(parent), "Edit1");
    made.Edit1->setMinimumWidth(160);
    InstallKeyPressHandler(made.Edit1, std::move(keyPress));
    made.ComboBox1 = Named(new QComboBox(parent), "ComboBox1");
    made.ComboBox1->addItems(captions);
    // A choice is made from the start, so NamingOf reads index 0 when the user leaves the list
    // alone.
    made.ComboBox1->setCurrentIndex(0);
    made.CheckBox2 = Named(new QCheckBox(QStringLiteral("Save As Screen List"), parent), "CheckBox2");
    made.BitBtn8 = Named(new TButton(QStringLiteral("Save To..."), parent), "BitBtn8");
    // SaveSnapshots writes files only for this result; any other, Cancel included, drops the
    // frames.
    made.BitBtn8->ModalResult = mrSaveTo;
    made.Cancel = Named(new TButton(QStringLiteral("Cancel"), parent), cancelName);
    made.Cancel->ModalResult = mrCancel;
    row->addWidget(made.Edit1);
    row->addWidget(new QLabel(QStringLiteral("File Extensions:"), parent));
    for (QWidget* control : std::initializer_list<QWidget*>{made.ComboBox1, made.CheckBox2, made.BitBtn8, made.Cancel})
        row->addWidget(control);
    layout->addLayout(row);
    return made;
}

SnapshotNaming NamingOf(const QLineEdit* edit, const QComboBox* extensions, const QCheckBox* screenList)
{
    return {edit->text(), extensions->currentIndex(), screenList->isChecked()};
}
