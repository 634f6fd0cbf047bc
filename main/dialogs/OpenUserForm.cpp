/*
 * Lets the user choose an image or video file from a folder tree, with a list of files and a
 * preview. Control runs in a chain: a change in the tree refills the list and selects its first
 * row, and a change of row stores the file's path and loads its preview. The global
 * OpenUserFileName carries the start path in and the result out, and holds the folder, ending in a
 * backslash, until a row is selected. The handlers overwrite it along the way, whether or not the
 * dialog ends with OK.
 */
#include "main/dialogs/OpenUserForm.h"

#include "main/dialogs/DialogShared.h"
#include "main/dialogs/OpenableFiles.h"
#include "main/foldertree/ShellTree.h"
#include "platform/classes/FileSearch.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

QString OpenUserFileName;
int OpenableFileCount = 0;

namespace {

constexpr int IconSize = 16;

// The size a picture is shown at: scaled down keeping its proportions when it
// does not fit the preview, else its own.
QSize ShownSize(int width, int height)
{
    // Both sides must be above zero, since they are divisors below; LoadPreview checks this. The
    // smaller ratio wins, so both sides fit: 1040 by 420 gives min(0.25, 0.5) and is shown at 260
    // by 105. A very flat picture of 10000 by 10 would round to a height of 0, which max raises to
    // 1.
    if (width <= TOpenUserForm::PreviewWidth && height <= TOpenUserForm::PreviewHeight)
        return QSize(width, height);
    const double scale
        = std::min(double(TOpenUserForm::PreviewWidth) / width, double(TOpenUserForm::PreviewHeight) / height);
    return QSize(std::max(1, int(std::nearbyint(width * scale))), std::max(1, int(std::nearbyint(height * scale))));
}

}  // namespace

TOpenUserForm::TOpenUserForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("OpenUserForm"));
    setWindowTitle(QStringLiteral("Open File"));
    resize(760, 520);
}

void TOpenUserForm::BuildContents()
{
    Label1 = NamedLabel("Label1", QStringLiteral("Disks & Folders:"), this);
    ExplorerTree1 = new TShellTree(this);
    ExplorerTree1->setObjectName(QStringLiteral("ExplorerTree1"));
    Label2 = NamedLabel("Label2", QStringLiteral("Images:"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemDelegate(new DrawItemDelegate(
        IconSize + 2,
        [this](QPainter& p, int index, const QRect& rect, bool selected) {
            ListBox1DrawItem(p, index, rect, selected);
        },
        ListBox1));
    NoFilesPanel = NamedLabel("NoFilesPanel", QStringLiteral("No supported files in the selected folder"), this);
    NoFilesPanel->setAlignment(Qt::AlignCenter);
    NoFilesPanel->setWordWrap(true);
    NoFilesPanel->setAutoFillBackground(true);
    NoFilesPanel->setFrameShape(QFrame::StyledPanel);
    Label3 = NamedLabel("Label3", QStringLiteral("Preview:"), this);
    PreviewPanel = new QFrame(this);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    PreviewPanel->setFrameShape(QFrame::StyledPanel);
    // 264 by 214, which leaves two pixels on each side of the largest preview for the frame.
    PreviewPanel->setFixedSize(PreviewWidth + 4, PreviewHeight + 4);
    LoadingLabel = NamedLabel("LoadingLabel", QString(), PreviewPanel);
    LoadingLabel->setAlignment(Qt::AlignCenter);
    Image1 = NamedLabel("Image1", QString(), PreviewPanel);
    Image1->setAlignment(Qt::AlignCenter);
    auto* previewStack = new QStackedLayout(PreviewPanel);
    // StackAll keeps both labels visible, so the loading text can appear over the picture's place
    // without switching pages.
    previewStack->setStackingMode(QStackedLayout::StackAll);
    previewStack->addWidget(Image1);
    previewStack->addWidget(LoadingLabel);
    PathLabel = NamedLabel("PathLabel", QStringLiteral("Path:"), this);
    PathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CountLabel = NamedLabel("CountLabel", QString(), this);
    SizeLabel = NamedLabel("SizeLabel", QString(), this);

    auto* listStack = new QStackedLayout;
    listStack->setStackingMode(QStackedLayout::StackAll);
    listStack->addWidget(ListBox1);
    listStack->addWidget(NoFilesPanel);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(CountLabel);
    top->addSpacing(16);
    top->addWidget(SizeLabel);
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ExplorerTree1, 1, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addLayout(listStack, 1, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(PreviewPanel, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    layout->addWidget(PathLabel);
    OKButton = AddOkCancelRow(layout, this);
    NoFilesPanel->hide();

    // The handlers are attached last, when every control they use exists.
    ExplorerTree1->OnChange = [this] { ExplorerTree1Change(); };
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
}

TOpenUserForm::~TOpenUserForm() = default;

void TOpenUserForm::FormShow()
{
    TFirstShowForm::FormShow();
    ExplorerTree1->setFocus();
    // This succeeds when the path is itself a folder; otherwise it is tried as a file below.
    if (ExplorerTree1->BrowseTo(OpenUserFileName))
        return;
    // A file (the one chosen last time): its folder, with the file selected.
    const QString file = OpenUserFileName;
    // The path was copied to file because browsing to its folder can run ExplorerTree1Change,
    // which puts the bare folder into OpenUserFileName.
    if (!FileExists(file) || !ExplorerTree1->BrowseTo(ExtractFilePath(file))) {
        ExplorerTree1->setCurrentItem(nullptr);  // shows nothing rather than an old folder
        return;
    }
    const QList<QListWidgetItem*> found = ListBox1->findItems(ExtractFileName(file), Qt::MatchExactly);
    // If the name is not in the list, the selection stays as the folder change left it.
    if (!found.isEmpty())
        ListBox1->setCurrentItem(found.first());
}

void TOpenUserForm::ExplorerTree1Change()
{
    ClearPreview();
    SizeLabel->clear();
    CountLabel->clear();
    ListBox1->clear();
    const QString path = ExplorerTree1->SelectedPath();
    // No folder is selected, as after FormShow's setCurrentItem(nullptr). The panel would then
    // wrongly speak of a selected folder, so it is hidden too.
    if (path.isEmpty()) {
        NoFilesPanel->hide();
        return;
    }
    // The trailing backslash is required, because OpenableFiles appends its search pattern
    // directly to this text.
    OpenUserFileName = IncludeTrailingBackslash(path);
    PathLabel->setText(QStringLiteral("Path: ") + OpenUserFileName);
    ListOpenableFiles(OpenUserFileName, *ListBox1);
    // Handles waiting events, so that the filled list can be painted before the first preview
    // takes its time.
    Application->ProcessMessages();
    CountLabel->setText(QStringLiteral("Files Count: ") + QString::number(OpenableFileCount));
    if (ListBox1->count() == 0) {
        NoFilesPanel->show();
        // The panel shares its cell with the list and has to lie on top to be seen.
        NoFilesPanel->raise();
        return;
    }
    NoFilesPanel->hide();
    // Runs ListBox1Click through currentRowChanged, which extends OpenUserFileName from the folder
    // to the first file.
    ListBox1->setCurrentRow(0);
}

void TOpenUserForm::ListBox1Click()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // The signal also reports that no row is current; the path then stays unchanged.
    if (!item)
        return;
    // Built from the tree's folder, since OpenUserFileName may already end in the name of the file
    // selected before.
    OpenUserFileName = IncludeTrailingBackslash(ExplorerTree1->SelectedPath()) + item->text();
    PathLabel->setText(QStringLiteral("Path: ") + OpenUserFileName);
    ClearPreview();
    // A video is not opened for its preview; a drawn picture stands for it.
    if (ExtractFileExt(OpenUserFileName).toLower() == QLatin1String(".avi")) {
        const QImage video = VideoPicture();
        ShowPicture(video, video.width(), video.height());
        return;
    }
    LoadPreview(OpenUserFileName);
}

void TOpenUserForm::LoadPreview(const QString& path)
{
    Image1Progress(psStarting);
    try {
        TPicture picture;
        picture.LoadFromFile(path);
        const int width = picture.Width();
        const int height = picture.Height();
        if (width > 0 && height > 0) {
            const QSize shown = ShownSize(width, height);
            TBitmap bitmap;
            bitmap.SetPixelFormat(pf24bit);
            bitmap.SetSize(shown.width(), shown.height());
            bitmap.Canvas().StretchDraw(Rect(0, 0, shown.width(), shown.height()), *picture.Graphic());
            // The bitmap has the reduced size, but the picture's own width and height go along for
            // the size line.
            ShowPicture(bitmap.ToQImage(), width, height);
        }
    } catch (const std::exception& error) {
        // The loading text goes before the error is shown, or it would stay visible behind the
        // message. The half-finished preview is cleared for the same reason.
        Image1Progress(psEnding);
        ClearPreview();
        Application->ShowException(error);
        return;
    }
    Image1Progress(psEnding);
}

void TOpenUserForm::ShowPicture(const QImage& picture, int width, int height)
{
    Image1->setPixmap(QPixmap::fromImage(picture));
    SizeLabel->setText(QStringLiteral("Width: ") + QString::number(width) + QStringLiteral("; Height: ")
                       + QString::number(height));
}

void TOpenUserForm::ClearPreview() { Image1->clear(); }

void TOpenUserForm::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    const QPalette& colours = ListBox1->palette();
    painter.fillRect(rect, selected ? colours.highlight() : colours.base());
    const QString name = ListBox1->item(index)->text();
    // An extension without an icon gives index -1, for which TypeIcon returns an empty picture, so
    // the row is still drawn.
    painter.drawPixmap(rect.left() + 2, rect.top(), TypeIcon(OpenableIconIndex(ExtractFileExt(name))));
    painter.setPen(selected ? colours.highlightedText().color() : colours.text().color());
    // The text starts 20 pixels in: 2 of margin, 16 of icon and 2 of gap. In a row 200 wide it has
    // 180 left.
    painter.drawText(QRect(rect.left() + IconSize + 4, rect.top(), rect.width() - IconSize - 4, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
}

// The first click of the pair has already made the row current, so OpenUserFileName holds its
// path.
void TOpenUserForm::ListBox1DblClick() { ModalResult = mrOk; }

void TOpenUserForm::Image1Progress(TProgressStage stage)
{
    LoadingLabel->setText(stage == psStarting ? QStringLiteral("Load Image...") : QString());
    // setText only schedules painting, which would wait until the load returns to the event loop.
    // repaint draws the text at once.
    LoadingLabel->repaint();
}

void TOpenUserForm::ListOpenableFiles(const QString& folder, QListWidget& list)
{
    // Starts from zero for each folder, while the list is only added to, so the caller must have
    // emptied it.
    OpenableFileCount = 0;
    for (const QString& name : OpenableFiles(folder)) {
        list.addItem(name);
        ++OpenableFileCount;
    }
}
