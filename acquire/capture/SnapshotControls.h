#pragma once
// The controls both snapshot dialogs share: the snapshot buttons with the
// count label, and the row that names the files ("File Extensions:", "Save As
// Screen List", "Save To..." with result 10 and Cancel).

#include "platform/forms/Forms.h"

#include <QObject>
#include <QString>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QChar;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TButton;

struct SnapshotButtons {
    TButton* btSnap;      // "Manual SnapShot"
    TButton* btAutoSnap;  // "Run Automatic"
    TButton* btStopAuto;  // "Stop Automatic"
    TButton* BitBtn2;     // "Clear SnapShot"
    QLabel* Count;        // "Image(s): " + count, named countName
};
SnapshotButtons AddSnapshotButtons(QBoxLayout* layout, QWidget* parent, const char* countName);

struct SnapshotNameControls {
    QLineEdit* Edit1;  // the base name, through keyPress
    QComboBox* ComboBox1;
    QCheckBox* CheckBox2;  // "Save As Screen List"
    TButton* BitBtn8;      // "Save To...", result 10
    TButton* Cancel;       // result 2, named cancelName
};
// captions: the "File Extensions:" list's captions.
SnapshotNameControls AddSnapshotNameControls(QBoxLayout* layout, QWidget* parent, const QStringList& captions,
                                             const char* cancelName, std::function<void(QChar&)> keyPress);

// The row's choice as the saving of the snapshots takes it.
struct SnapshotNaming {
    QString BaseName;
    int Extension = 0;  // the index in the "File Extensions:" list
    bool ScreenList = false;
};
SnapshotNaming NamingOf(const QLineEdit* edit, const QComboBox* extensions, const QCheckBox* screenList);

// Runs a form's handler on a control's signal; an error escaping it is shown
// as the platform shows errors.
template <class Form, class Sender, class Signal>
void ConnectHandler(Form* form, Sender* sender, Signal signal, void (Form::*handler)())
{
    QObject::connect(sender, signal, form,
                     [form, handler] { Application->HandleExceptions([form, handler] { (form->*handler)(); }); });
}
