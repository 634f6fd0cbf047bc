/*
 * Asks for the size, name and format of a new picture and holds the dialog open until they are
 * usable. ProposeCanvas fills the boxes, key filters limit what is typed, and FormCloseQuery
 * checks the entries when OK closes the window. CanvasSize and CanvasFileName read the controls
 * directly, so their values are checked only after a close with OK. The Extensions table ties the
 * format list to the file name through the item's index.
 */
#include "editing/paint/NewPictureForm.h"

#include "main/dialogs/NameKeyFilter.h"
#include "main/folders/FolderGuards.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSize>

namespace {

// One entry of the format list: the text shown and the extension added to the name, dot included.
struct Extension {
    const char* caption;
    const char* extension;
};
// BuildContents adds the items in this order and CanvasFileName looks them up by the same index,
// so an entry may be moved or added here alone. ProposeCanvas selects the first one.
constexpr Extension Extensions[] = {
    {"Windows Bitmap (*.bmp)", ".bmp"}, {"JPEG Image (*.jpg)", ".jpg"}, {"JPEG Image (*.jpeg)", ".jpeg"},
    {"PNG Image (*.png)", ".png"},      {"GIF Image (*.gif)", ".gif"},  {"Windows EMF Image (*.emf)", ".emf"},
};

}  // namespace

void DigitKeyPress(QChar& key)
{
    // Backspace arrives as character 8 and has to be let through, or typing could not be
    // corrected. A refused key is replaced by the null character.
    if (key != QChar(8) && !(key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        key = QChar();
}

TNewPictureForm::TNewPictureForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("NewPictureForm"));
    setWindowTitle(QStringLiteral("New Picture"));
    setFixedSize(273, 202);
}

void TNewPictureForm::BuildContents()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Enter canvas size:"), this), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), this), 1, 0);
    Edit1 = Named(new QLineEdit(this), "Edit1");
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), this), 1, 2);
    Edit2 = Named(new QLineEdit(this), "Edit2");
    grid->addWidget(Edit2, 1, 3);
    for (QLineEdit* size : {Edit1, Edit2}) {
        // Four digits limit each side to 9999.
        size->setMaxLength(4);
        InstallKeyPressHandler(size, DigitKeyPress);
    }
    grid->addWidget(new QLabel(QStringLiteral("Enter File Name and Choose Extensions"), this), 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("File Name:"), this), 3, 0);
    Edit3 = Named(new QLineEdit(this), "Edit3");
    InstallKeyPressHandler(Edit3, NameKeyPress);
    grid->addWidget(Edit3, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("File Extensions:"), this), 4, 0);
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    for (const Extension& item : Extensions)
        ComboBox1->addItem(QString::fromLatin1(item.caption));
    // The list is as wide as the window leaves it, so that its label stays whole.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->setMinimumContentsLength(12);
    grid->addWidget(ComboBox1, 4, 1, 1, 3);
    OKButton = Named(new TButton(QStringLiteral("OK"), this), "OKButton");
    // FormCloseQuery looks at this result to tell OK from the other ways of closing.
    OKButton->ModalResult = mrOk;
    OKButton->setDefault(true);
    CancelButton = Named(new TButton(QStringLiteral("Cancel"), this), "CancelButton");
    CancelButton->ModalResult = mrCancel;
    // The buttons keep to their own row, so that the label column stays as wide as its captions.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 5, 0, 1, 4);
}

TNewPictureForm::~TNewPictureForm() = default;

void TNewPictureForm::ProposeCanvas(int width, int height, const QString& name)
{
    // Makes the controls if the window has not been shown yet. The size boxes cut longer text to
    // four characters, so a proposed side should not exceed 9999.
    EnsureContents();
    Edit1->setText(QString::number(width));
    Edit2->setText(QString::number(height));
    Edit3->setText(name);
    ComboBox1->setCurrentIndex(0);
}

// toInt gives 0 for an empty box, which FormCloseQuery refuses as a missing size.
QSize TNewPictureForm::CanvasSize() const { return {Edit1->text().toInt(), Edit2->text().toInt()}; }

QString TNewPictureForm::CanvasFileName() const
{
    const int index = ComboBox1->currentIndex();
    // With no item chosen the index is -1 and the first extension is used. The name "Sky" with
    // index 1 gives "Sky.jpg".
    return Edit3->text() + QString::fromLatin1(Extensions[index < 0 ? 0 : index].extension);
}

void TNewPictureForm::FormCloseQuery(bool& canClose)
{
    // Cancelling must work with empty or wrong entries, so the checks apply to OK only.
    if (ModalResult != mrOk)
        return;
    // The tests form one chain, so a single problem is handled per attempt, the size before the
    // name. canClose is only ever set to false, which keeps a refusal made elsewhere.
    if (Edit1->text().toInt() == 0 || Edit2->text().toInt() == 0) {
        ShowMessage(QStringLiteral("You must enter Picture size!"));
        canClose = false;
    } else if (Edit3->text().isEmpty()) {
        ShowMessage(QStringLiteral("You must enter Picture Name!"));
        canClose = false;
    } else if (FileNameRefused(Edit3->text())) {
        canClose = false;
    }
}
