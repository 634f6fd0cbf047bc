// Controls made on demand: made once, on the first show or the first read, in
// their place in the layout and in the Tab order, as if made with the window.
// Windows that make all their controls on their first show: made once, before
// the window takes its size, on the screen and on the seam's scripted road.

#include "platform/forms/FirstShow.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/forms/ModalSeam.h"

#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The controls Tab visits from the window's first one, by name (the field
// inside a control by the control's name and its class).
QStringList TabControls(QWidget& window)
{
    QStringList names;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&window))
            continue;
        const bool inner = widget->objectName().isEmpty() || widget->objectName().startsWith("qt_");
        names << (inner ? widget->parentWidget()->objectName() + "/" + widget->metaObject()->className()
                        : widget->objectName());
    }
    return names;
}

std::string TabOrder(QWidget& window) { return TabControls(window).join(' ').toStdString(); }

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// A window with a name field, then an age box and an editable town list (each
// a control with a field inside), and a lazily made address group between the
// name and the age.
class Form : public QWidget {
public:
    Form()
        : name(Edit(this, "name")), address([this] {
              auto* group = new QWidget(this);
              group->setObjectName("address");
              auto* rows = new QVBoxLayout(group);
              rows->addWidget(Edit(group, "street"));
              auto* number = new QSpinBox(group);
              number->setObjectName("number");
              rows->addWidget(number);
              column->insertWidget(column->indexOf(age), group);
              FocusBefore(group, age);
              ++made;
              return group;
          })
    {
        column->addWidget(name);
        age->setObjectName("age");
        column->addWidget(age);
        town->setObjectName("town");
        town->setEditable(true);
        column->addWidget(town);
    }

    QVBoxLayout* column = new QVBoxLayout(this);
    QLineEdit* name;
    QSpinBox* age = new QSpinBox(this);
    QComboBox* town = new QComboBox(this);
    int made = 0;
    OnDemand<QWidget> address;
};

TEST(OnDemandControls, AreMadeOnceInTheirPlaceInTheLayoutAndTheTabOrder)
{
    Form form;
    EXPECT_EQ(form.made, 0);
    EXPECT_EQ(form.findChild<QWidget*>("address"), nullptr);
    EXPECT_EQ(TabOrder(form), "name age age/QLineEdit town town/QLineEdit");

    QWidget& address = form.address.Get();
    EXPECT_EQ(&form.address.Get(), &address);
    EXPECT_EQ(form.made, 1);
    EXPECT_EQ(form.column->indexOf(&address), 1);
    EXPECT_EQ(TabOrder(form), "name street number number/QLineEdit age age/QLineEdit town town/QLineEdit");
}

TEST(OnDemandControls, TheFontDialogsChooserHeadsItOnceShownOrRead)
{
    const QStringList after{"ColorCombo", "OkButton", "CancelButton"};
    const auto chooserThenRest = [&after](TFontDialog& dialog) {
        const QStringList order = TabControls(dialog);
        ASSERT_GT(order.size(), after.size());
        // Every control before the colour list lies in the chooser.
        const QList<QWidget*> inChooser = dialog.Picker().findChildren<QWidget*>();
        int chooserControls = 0;
        for (QWidget* widget : inChooser)
            chooserControls += widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(&dialog) ? 1 : 0;
        EXPECT_EQ(order.size(), chooserControls + after.size());
        EXPECT_EQ(order.mid(chooserControls), after) << TabOrder(dialog);
    };

    TFontDialog unread;
    EXPECT_EQ(unread.findChild<QFontDialog*>(), nullptr);
    EXPECT_EQ(TabControls(unread), after);
    unread.Picker();
    chooserThenRest(unread);

    // Shown through the seam: the chooser is there for the script, showing Font.
    ScriptedDialogs dialogs;
    TFontDialog shown;
    shown.Font = TFont{QStringLiteral("DejaVu Sans"), 13, clRed, fsItalic};
    dialogs.OnFormOf<TFontDialog>([&](TFontDialog& dialog) {
        chooserThenRest(dialog);
        EXPECT_EQ(dialog.Picker().currentFont().pointSize(), 13);
        EXPECT_TRUE(dialog.Picker().currentFont().italic());
        EXPECT_EQ(dialog.ColorCombo->currentText(), QStringLiteral("Red"));
        dialog.ModalResult = mrOk;
    });
    EXPECT_TRUE(shown.Execute());
    EXPECT_EQ(shown.findChildren<QFontDialog*>().size(), 1);
}

TEST(OnDemandControls, TheFontDialogOnTheScreenTakesTheSizeOfOneWhoseChooserWasMadeBefore)
{
    TFontDialog read;
    read.Picker();
    read.show();
    TFontDialog unread;
    unread.show();
    EXPECT_EQ(unread.width(), read.width());
    EXPECT_EQ(unread.height(), read.height());
    EXPECT_GT(unread.height(), unread.Picker().sizeHint().height());
}

// A window whose label, note field and OK button wait for its first show; its
// FormShow puts the kept note in the field.
class NoteWindow : public TFirstShowForm {
public:
    NoteWindow()
        : TFirstShowForm(nullptr, [this] {
              auto* column = new QVBoxLayout(this);
              column->addWidget(new QLabel(QStringLiteral("A note for the picture:"), this));
              note = Edit(this, "note");
              column->addWidget(note);
              auto* ok = new TButton(QStringLiteral("OK"), this);
              ok->ModalResult = mrOk;
              column->addWidget(ok);
              ++made;
          })
    {
        setWindowTitle(QStringLiteral("Note"));
    }

    void FormShow() override
    {
        TFirstShowForm::FormShow();
        note->setText(kept);
    }

    QString kept = QStringLiteral("sunset");
    QLineEdit* note = nullptr;
    int made = 0;
};

TEST(FirstShowWindows, MakeTheirControlsOnceAndLookAsIfMadeWithTheWindow)
{
    NoteWindow early;
    early.EnsureContents();
    early.show();
    NoteWindow late;
    EXPECT_EQ(late.made, 0);
    EXPECT_TRUE(late.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(late.windowTitle(), QStringLiteral("Note"));

    late.show();
    EXPECT_EQ(late.made, 1);
    EXPECT_EQ(late.size(), early.size());
    EXPECT_EQ(late.note->text(), QStringLiteral("sunset"));
    EXPECT_TRUE(late.note->isVisible());
    EXPECT_EQ(late.grab().toImage(), early.grab().toImage());
    late.hide();
    late.show();
    late.EnsureContents();
    EXPECT_EQ(late.made, 1);
    EXPECT_EQ(late.findChildren<QLineEdit*>().size(), 1);
}

TEST(FirstShowWindows, TheScriptedRoadMakesTheControlsBeforeTheWindowsFormShow)
{
    ScriptedDialogs dialogs;
    NoteWindow window;
    QStringList seen;
    dialogs.OnFormOf<NoteWindow>([&](NoteWindow& shown) {
        seen << shown.note->text();
        shown.findChild<TButton*>()->click();
    });
    EXPECT_EQ(window.ShowModal(), mrOk);
    window.kept = QStringLiteral("harbour");
    dialogs.OnFormOf<NoteWindow>([&](NoteWindow& shown) { seen << shown.note->text(); });
    EXPECT_EQ(window.ShowModal(), mrCancel);
    EXPECT_EQ(seen, QStringList({"sunset", "harbour"}));
    EXPECT_EQ(window.made, 1);
}

}  // namespace
