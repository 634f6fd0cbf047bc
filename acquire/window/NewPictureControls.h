#pragma once
// What the dialogs that offer a new picture (paste, scan) show alike: the
// bold reminder across the top and the file name row with its key filter and
// the "File Extensions:" list.

#include <QString>
#include <QStringList>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// "You must Save Image to File" (Label1), bold and centred, added to layout.
QLabel* AddSaveReminder(QBoxLayout* layout, QWidget* parent);

// "File Name:" (Label3) with Edit1 and "File Extensions:" (Label4) with
// ComboBox1 holding captions, the first chosen; added to layout.
struct FileNameRow {
    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label4;
    QComboBox* ComboBox1;
};
FileNameRow AddFileNameRow(QBoxLayout* layout, QWidget* parent, const QStringList& captions);

// "Image Size: W= " + width + ", H= " + height.
QString ImageSizeText(int width, int height);
