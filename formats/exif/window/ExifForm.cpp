/*
 * Shows the metadata of one photo in a modal window with an Exif and an IPTC page. ShowExif stores
 * the file name and runs the window; FormShow then empties the memos, makes a fresh ImgData and,
 * for a JPEG name, fills the pages through GetExif and after it ShowIptc. Both read the file into
 * the shared ImgData, which lives from FormShow until FormCloseQuery drops it. The controls are
 * built late, so code that touches them has to run after the base FormShow or EnsureContents.
 */
#include "formats/exif/window/ExifForm.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* NewMemo(const QString& name, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    return memo;
}

// Appending text can leave a memo scrolled to its end, so both the cursor and the scroll bar go
// back to the start.
void ScrollToTop(QPlainTextEdit* memo)
{
    memo->moveCursor(QTextCursor::Start);
    memo->verticalScrollBar()->setValue(0);
}

}  // namespace

// The lambda is only handed to the base here; the control pointers must not be used until
// BuildContents has run.
TExifForm::TExifForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("ExifForm"));
    setWindowTitle(QStringLiteral("View Exif/IPTC"));
    setFixedSize(530, 333);
}

// Each widget gets a parent, which deletes it, so the raw pointers own nothing.
void TExifForm::BuildContents()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Memo4 = NewMemo(QStringLiteral("Memo4"), TabSheet1);
    Memo4->setMinimumWidth(280);
    Memo4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Panel1 = new QFrame(TabSheet1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedSize(226, 129);
    // Without auto fill the panel would not paint the black Window colour set below.
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(black);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(0, 0, 226, 129);
    Memo2 = NewMemo(QStringLiteral("Memo2"), TabSheet1);
    Memo2->setFixedWidth(226);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(Panel1);
    right->addWidget(Memo2);
    // The columns need at least 280 + 2 + 226 = 508 pixels of the fixed width of 530.
    auto* exifPage = new QHBoxLayout(TabSheet1);
    exifPage->setContentsMargins(0, 0, 0, 0);
    exifPage->setSpacing(2);
    exifPage->addWidget(Memo4);
    exifPage->addLayout(right);
    PageControl1->addTab(TabSheet1, QStringLiteral("Exif"));

    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Memo3 = NewMemo(QStringLiteral("Memo3"), TabSheet2);
    auto* iptcPage = new QVBoxLayout(TabSheet2);
    iptcPage->setContentsMargins(0, 0, 0, 0);
    iptcPage->addWidget(Memo3);
    PageControl1->addTab(TabSheet2, QStringLiteral("IPTC"));

    BitBtn1 = new TBitBtn(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->ModalResult = mrOk;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // Centres by the fixed size: rect().center() is (264, 166), so an available area of 1920 x
    // 1080 at the origin, centre (959, 539), puts the corner at (695, 373).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TExifForm::~TExifForm() = default;

// FileName must be set before ShowModal, because FormShow reads it.
int TExifForm::ShowExif(const QString& fileName)
{
    FileName = fileName;
    return ShowModal();
}

void TExifForm::FormShow()
{
    // Comes first, since the lines below use controls that are made with the first show.
    TFirstShowForm::FormShow();
    Memo2->clear();
    Memo3->clear();
    Memo4->clear();
    // A new object for each show keeps data of the previous photo out of this one.
    ImgData = std::make_unique<TimgData>(255);
    Image1->clear();
    if (IsJpegFileName(FileName)) {
        GetExif(FileName);
        ShowIptc(FileName);
    }
    Application->ProcessMessages();
}

// Closing is never refused; the metadata is released here and the next FormShow makes it anew.
void TExifForm::FormCloseQuery(bool& canClose)
{
    ImgData.reset();
    canClose = true;
}

// Needs the ImgData made by FormShow, as it is used without a test. A file without metadata leaves
// the memos as they are.
void TExifForm::GetExif(const QString& fileName)
{
    EnsureContents();
    ImgData->BuildFlags = 255;
    ImgData->ReadMetadata(fileName);
    if (!ImgData->HasMetadata())
        return;

    if (ImgData->HasThumbnail()) {
        // The thumbnail's directory is processed before ListThumbnailTags walks its entries.
        ImgData->ExifInfo->ProcessThumbnailDirectory();
        ListThumbnailTags();
    } else {
        AddThumbLine(QStringLiteral("No Thumbnail"));
    }

    // IptcSection is an index into Sections, with 0 meaning that there is none. This stands before
    // the HasExif test so that a photo with IPTC data alone still gets its datasets listed.
    if (ImgData->IptcSection && ImgData->IptcInfo) {
        const QStringList lines = ImgData->IptcInfo->ParseToStrings(ImgData->Sections[ImgData->IptcSection].Data);
        for (const QString& line : lines)
            AddIptcLine(line);
        if (!lines.isEmpty())
            ScrollToTop(Memo3);
    }

    if (!ImgData->HasExif())
        return;
    if (ImgData->HasThumbnail())
        ShowThumbnailPicture();
    // The summary is one text with CR LF between its lines; each piece becomes its own paragraph
    // in the memo.
    for (const QString& line : ImgData->ExifInfo->SummaryText().split(QStringLiteral("\r\n")))
        AddExifLine(line);
    AddExifLine(QString());
    const std::pair<const char*, const char*> extras[] = {
        {" ** Widest Aperture is ", "MaxApertureValue"},
        {" ** Response Time is ", "ShutterSpeedValue"},
        {" ** Light Meter mode is ", "MeteringMode"},
    };
    for (const auto& [caption, tag] : extras) {
        // A tag with no value gives no line, rather than a caption with nothing after it.
        const QString value = ImgData->ExifInfo->TagValue(QLatin1String(tag));
        if (!value.isEmpty())
            AddExifLine(QLatin1String(caption) + value);
    }
    if (ImgData->CommentSection) {
        AddExifLine(QStringLiteral(" "));
        AddExifLine(QStringLiteral(" Comment Segment Available"));
        AddExifLine(ImgData->CommentText());
    }
    // Done last, after all lines are appended.
    ScrollToTop(Memo4);
    ScrollToTop(Memo2);
    ScrollToTop(Memo3);
}

// The pixmap holds its own image, so the decoded JPEG can go when this returns. A null picture
// just clears the label.
void TExifForm::ShowThumbnailPicture()
{
    try {
        const std::unique_ptr<TJPEGImage> picture = ImgData->ThumbnailJpeg();
        if (picture)
            Image1->setPixmap(QPixmap::fromImage(picture->Bitmap().ToQImage()));
        else
            Image1->clear();
    } catch (const std::exception& error) {
        // Thumbnail bytes that are no readable JPEG: say so and show the rest.
        Image1->clear();
        Application->ShowException(error);
    }
}

void TExifForm::ListThumbnailTags()
{
    TTagEntry entry;
    // NextTag continues from a cursor kept in ExifInfo, so the walk has to be reset to begin at
    // the first entry.
    ImgData->ExifInfo->ResetTagCursor();
    while (ImgData->ExifInfo->NextTag(0, entry))
        AddThumbLine(entry.Description + QStringLiteral(" = ") + entry.Value);
}

// Runs after GetExif, which has already listed any datasets, and reads the file again. The tests
// go from left to right, so the section is looked at only after a successful read.
void TExifForm::ShowIptc(const QString& fileName)
{
    if (!ImgData->ReadMetadata(fileName) || !ImgData->IptcSection || !ImgData->IptcInfo) {
        AddIptcLine(QStringLiteral("No IPTC info detected."));
        return;
    }
    ImgData->IptcInfo->ParseOwnerSection();
}

void TExifForm::AddExifLine(const QString& line) { Memo4->appendPlainText(line); }

void TExifForm::AddThumbLine(const QString& line) { Memo2->appendPlainText(line); }

void TExifForm::AddIptcLine(const QString& line) { Memo3->appendPlainText(line); }

// Judges by the name alone, ignoring case: "a.b.JPG" gives ".jpg" and passes, while a name without
// a dot gives an empty extension and fails.
bool TExifForm::IsJpegFileName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toLower();
    return extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg")
        || extension == QLatin1String(".jif");
}
