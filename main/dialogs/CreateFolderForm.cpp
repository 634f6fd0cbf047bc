/*
 * Lets the user pick one fixed drive from an owner-drawn combo box and hands back its root. The
 * controls are built once, while the drive items and their icon are loaded at each show and
 * dropped at each close. The root lives in ChosenDriveRoot, which ChooseArchiveDrive reads once
 * the modal run has ended with OK.
 */
#include "main/dialogs/CreateFolderForm.h"

#include "main/dialogs/DialogShared.h"
#include "main/folders/Archive.h"
#include "platform/forms/StandardIcon.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int ItemHeight = 16;
}

TCreateFolderForm::TCreateFolderForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("CreateFolderForm"));
    setWindowTitle(QStringLiteral("Create Daviv Archive Folder"));
    setFixedWidth(300);
}

void TCreateFolderForm::BuildContents()
{
    Label1 = NamedLabel("Label1", QStringLiteral("Select drive and press 'OK'"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The combo box does not take ownership of a delegate, so ComboBox1 is also passed as its
    // parent and deletes it.
    ComboBox1->setItemDelegate(new DrawItemDelegate(
        ItemHeight,
        [this](QPainter& p, int index, const QRect& rect, bool selected) {
            ComboBox1DrawItem(p, index, rect, selected);
        },
        ComboBox1));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ComboBox1);
    OKButton = AddOkCancelRow(layout, this);

    // activated fires only when the user picks an item, not on setCurrentIndex, which is why
    // FormShow sets the root itself.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Select(); });
}

TCreateFolderForm::~TCreateFolderForm() = default;

void TCreateFolderForm::FormShow()
{
    // The base call comes first because the lines below already use ComboBox1.
    TFirstShowForm::FormShow();
    driveIcon_ = std::make_unique<QPixmap>(StandardIcon(QStyle::SP_DriveHDIcon).pixmap(ItemHeight, ItemHeight));
    ListFixedDrives();
    ComboBox1->setCurrentIndex(0);
    ChosenDriveRoot = ComboBox1->currentText().left(3);
    Application->ProcessMessages();
}

void TCreateFolderForm::FormClose()
{
    // ListFixedDrives only appends, so without this a second show would list each drive twice.
    // ChosenDriveRoot is left alone and stays readable after closing.
    ComboBox1->clear();
    driveIcon_.reset();
}

void TCreateFolderForm::ListFixedDrives()
{
    for (const QString& item : FixedDriveItems())
        ComboBox1->addItem(*driveIcon_, item);
}

void TCreateFolderForm::ComboBox1Select() { ChosenDriveRoot = ComboBox1->currentText().left(3); }

void TCreateFolderForm::ComboBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    const QPalette& colours = ComboBox1->palette();
    painter.fillRect(rect, selected ? colours.highlight() : colours.base());
    painter.setPen(selected ? colours.highlightedText().color() : colours.text().color());
    int textLeft = rect.left();
    if (driveIcon_) {
        painter.drawPixmap(rect.left() + 2, rect.top(), *driveIcon_);
        // With a 16-pixel icon the text starts 24 pixels in: 2 before the icon and 6 after it.
        textLeft += driveIcon_->width() + 8;
    }
    painter.drawText(QRect(textLeft, rect.top(), rect.right() - textLeft, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, ComboBox1->itemText(index));
}

std::optional<QString> ChooseArchiveDrive(TCreateFolderForm& dialog)
{
    if (dialog.ShowModal() != mrOk)
        return std::nullopt;
    return dialog.ChosenDriveRoot;
}
