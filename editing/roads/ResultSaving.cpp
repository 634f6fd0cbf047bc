/*
 * Supplies what dialogs that make a picture share: a blank bitmap, a colour swatch, the name box
 * and closing buttons, and the saving of the result afterwards. The buttons only set a
 * ModalResult, and SaveDialogResult acts on it after the dialog has closed. Both button builders
 * also keep Enter inside edit boxes. The event filters are children of the widget they watch, so
 * they live exactly as long as it does.
 */
#include "editing/roads/ResultSaving.h"

#include "editing/roads/BatchRoad.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/folders/FolderGuards.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>

TBitmap FilledBitmap(int width, int height, TColor colour)
{
    // A width or height of 0 or less becomes 1, so 0 x 40 gives a 1 x 40 bitmap; the fill below
    // therefore reads the size back from the bitmap.
    TBitmap bitmap(std::max(width, 1), std::max(height, 1));
    bitmap.Canvas().Brush.Color = colour;
    bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
    return bitmap;
}

void SaveDialogResult(MainWindowDoor& form, int modalResult, TImage& result, TImage* source, const QString& text,
                      int extensionIndex)
{
    // The order matters: the name is checked only when Save To closed the dialog with a picture
    // present, so Cancel never reaches that check.
    if (modalResult != mrSaveTo || result.Picture.Graphic() == nullptr || FileNameRefused(text)) {
        result.ClearPicture();
        return;
    }
    const QString folder = ChooseResultFolder(form, form);
    if (folder.isEmpty()) {
        // Giving up the folder choice also empties source, which may be null; the exit above
        // leaves source as it was.
        if (source)
            source->ClearPicture();
        result.ClearPicture();
        return;
    }
    // A local copy is taken because result is emptied before the save starts.
    const TBitmap picture = result.Picture.Bitmap();
    result.ClearPicture();
    SaveResultPicture(form, picture, folder, FreeResultName(folder, text, FileExtensionOf(extensionIndex)));
}

void ShowSwatch(QLabel* label, TColor colour)
{
    // Without this a plain label inside a window does not paint its palette's Window colour.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    label->setPalette(palette);
}

namespace {

// Eats Enter and Return that an edit box of the window passed on (a line
// edit or an up-down ends its edit and lets the key go to the dialog, which
// would press its default button).
class EnterStaysInEditBoxes : public QObject {
public:
    explicit EnterStaysInEditBoxes(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("EnterStaysInEditBoxes"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key press reaches the window itself only after the focused child has ignored it, so
        // typing inside the boxes is not touched here.
        if (watched != window_ || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        QWidget* focus = window_->focusWidget();
        // The walk goes up through the parents because the focus may lie on a part inside an edit
        // box. With the focus on a button, or nowhere, nothing matches and Enter goes on to the
        // dialog.
        for (QWidget* w = focus; w && w != window_; w = w->parentWidget())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w)
                || qobject_cast<QPlainTextEdit*>(w))
                return true;
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void KeepEnterInEditBoxes(QWidget* window)
{
    // The name set in the constructor marks a window that already has its filter, so a dialog that
    // calls both builders gets one.
    if (!window->findChild<QObject*>(QStringLiteral("EnterStaysInEditBoxes"), Qt::FindDirectChildrenOnly))
        new EnterStaysInEditBoxes(window);
}

ResultNameControls AddResultNameControls(QBoxLayout* layout, QWidget* parent, const QString& title,
                                         const char* editName, const char* cancelName)
{
    // parent must already be inside its dialog: window() is resolved now, and a panel inserted
    // later would get the filter itself.
    KeepEnterInEditBoxes(parent->window());
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    ResultNameControls controls{};
    controls.Edit = Named(new QLineEdit(box), editName);
    InstallKeyPressHandler(controls.Edit, [](QChar& key) { NameKeyPress(key); });
    controls.ComboBox1 = Named(new QComboBox(box), "ComboBox1");
    controls.ComboBox1->addItems(FileExtensionCaptions());
    controls.ComboBox1->setCurrentIndex(0);
    grid->addWidget(new QLabel(QStringLiteral("File Name:"), box), 0, 0);
    grid->addWidget(controls.Edit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("File Extensions:"), box), 1, 0);
    grid->addWidget(controls.ComboBox1, 1, 1);
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    controls.BitBtn8 = Named(new TButton(QStringLiteral("Save To..."), parent), "BitBtn8");
    controls.BitBtn8->ModalResult = mrSaveTo;
    // Starts disabled and nothing here enables it; that is left to the caller.
    controls.BitBtn8->setEnabled(false);
    controls.Cancel = Named(new TButton(QStringLiteral("Cancel"), parent), cancelName);
    controls.Cancel->ModalResult = mrCancel;
    buttons->addWidget(controls.BitBtn8);
    buttons->addWidget(controls.Cancel);
    layout->addLayout(buttons);
    return controls;
}

namespace {

class ReleaseWatcher : public QObject {
public:
    ReleaseWatcher(QWidget* control, std::function<void(Qt::MouseButton)> handler)
        : QObject(control), handler_(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            // The handler is queued, so it runs after the control has dealt with the release
            // itself. The button is copied because the event is gone by then, and the call is
            // dropped if the control is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, button] { Application->HandleExceptions([this, button] { handler_(button); }); },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void(Qt::MouseButton)> handler_;
};

}  // namespace

void WhenReleased(QWidget* control, std::function<void(Qt::MouseButton)> handler)
{
    // The control owns the watcher. Each call adds another one, so two calls on a control run both
    // handlers at every release.
    new ReleaseWatcher(control, std::move(handler));
}

ResultButtons AddResultButtons(QBoxLayout* row, QWidget* parent, const QString& overwriteCaption,
                               const char* overwriteName, const char* saveToName)
{
    KeepEnterInEditBoxes(parent->window());
    ResultButtons buttons;
    buttons.Overwrite = Named(new TButton(overwriteCaption, parent), overwriteName);
    buttons.Overwrite->ModalResult = mrOk;
    // Enter outside the edit boxes presses this button. RunBatchCommand takes mrOk as the order to
    // overwrite the selected files, which is why Enter typed in a box must not get this far.
    buttons.Overwrite->setDefault(true);
    buttons.SaveTo = Named(new TButton(QStringLiteral("Save To..."), parent), saveToName);
    buttons.SaveTo->ModalResult = mrSaveTo;
    buttons.Cancel = Named(new TButton(QStringLiteral("Cancel"), parent), "BitBtn1");
    buttons.Cancel->ModalResult = mrCancel;
    for (TButton* button : {buttons.Overwrite, buttons.SaveTo, buttons.Cancel})
        row->addWidget(button);
    return buttons;
}
