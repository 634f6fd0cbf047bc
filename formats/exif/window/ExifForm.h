#pragma once
// The "View Exif/IPTC" window: a photo's EXIF summary with three extra lines,
// the tags and picture of its embedded thumbnail, and its IPTC datasets. It
// reads the file through TimgData and never writes anything.

#include "formats/exif/ImgData.h"
#include "platform/forms/FirstShowForm.h"

#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

class TExifForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TExifForm(QWidget* parent = nullptr);
    ~TExifForm() override;

    // The controls are made with the window's first show.
    TBitBtn* BitBtn1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;     // "Exif"
    QWidget* TabSheet2;     // "IPTC"
    QPlainTextEdit* Memo4;  // summary
    QFrame* Panel1;         // black ground of the thumbnail
    QLabel* Image1;         // the embedded thumbnail
    QPlainTextEdit* Memo2;  // thumbnail tags
    QPlainTextEdit* Memo3;  // IPTC datasets

    // The photo shown: the focused item of the thumbnail list in the shown folder.
    QString FileName;

    // What "View Exif" runs for the focused photo: shows the window modally for
    // that file and returns the modal result.
    int ShowExif(const QString& fileName);

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void GetExif(const QString& fileName);

private:
    // The controls, made with the first show.
    void BuildContents();
    void AddExifLine(const QString& line);
    void AddThumbLine(const QString& line);
    void AddIptcLine(const QString& line);
    void ListThumbnailTags();
    void ShowThumbnailPicture();
    void ShowIptc(const QString& fileName);
    static bool IsJpegFileName(const QString& fileName);

    std::unique_ptr<TimgData> ImgData;
};
