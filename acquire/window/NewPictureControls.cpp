/*
 * Builds the controls the paste and scan dialogs have in common and formats their size text. Each
 * builder makes its widgets as children of parent, so Qt deletes them along with it, and appends
 * them to the caller's layout. The returned pointers are for access only and must not be deleted.
 */
#include "acquire/window/NewPictureControls.h"

#include "main/dialogs/NameKeyFilter.h"
#include "platform/forms/Controls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QLabel* AddSaveReminder(QBoxLayout* layout, QWidget* parent)
{
    auto* label = Named(new QLabel(QStringLiteral("You must Save Image to File"), parent), "Label1");
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return label;
}

FileNameRow AddFileNameRow(QBoxLayout* layout, QWidget* parent, const QStringList& captions)
{
    FileNameRow row{};
    row.Label3 = Named(new QLabel(QStringLiteral("File Name:"), parent), "Label3");
    row.Edit1 = Named(new QLineEdit(parent), "Edit1");
    InstallKeyPressHandler(row.Edit1, [](QChar& key) { NameKeyPress(key); });
    row.Label4 = Named(new QLabel(QStringLiteral("File Extensions:"), parent), "Label4");
    row.ComboBox1 = Named(new QComboBox(parent), "ComboBox1");
    row.ComboBox1->addItems(captions);
    // With empty captions the box stays without a choice, its index at -1.
    row.ComboBox1->setCurrentIndex(0);
    auto* grid = new QGridLayout;
    grid->addWidget(row.Label3, 0, 0);
    grid->addWidget(row.Edit1, 0, 1);
    grid->addWidget(row.Label4, 1, 0);
    grid->addWidget(row.ComboBox1, 1, 1);
    layout->addLayout(grid);
    return row;
}

QString ImageSizeText(int width, int height)
{
    // A picture of 640 by 480 gives "Image Size: W= 640, H= 480".
    return QStringLiteral("Image Size: W= %1, H= %2").arg(width).arg(height);
}
