/*
 * Runs the window that turns selected pictures into a film clip: it builds the controls, offers
 * the pictures, copies them into a time line and passes the settings on to AviWriter. Each list
 * widget runs parallel to a vector, ListBox1 to ClipImages and ListBox2 to TimeLine: row i shows
 * element i, so both sides must change together. The cells are painted from the vectors. FormShow
 * fills this state afresh and FormCloseQuery drops it. Compressor, quality, pixel format and frame
 * size reach the writer when they change, while frame time, stretch and sound wait for the write
 * handler.
 */
#include "output/film/FilmClipUnit.h"

#include "main/catalogue/Catalogue.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/shared/MainWindowDoor.h"
#include "output/film/ClipFrames.h"
#include "output/film/MediaPlayer.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/forms/OpenDialog.h"
#include "platform/graphics/Canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

bool FilmClipCreated = false;

namespace {

// The lists' items: cells of one size side by side, ten to the list's width.
QListWidget* ClipCellList(const char* name, QWidget* parent, DrawItemDelegate::Handler draw)
{
    QListWidget* list
        = CellList(name, parent, QSize(TFilmClipForm::ItemWidth, TFilmClipForm::ItemHeight), false, std::move(draw));
    // Ten cells of 80 plus 4 make the list 804 wide, and 88 plus 24 make it 112 high, which leaves
    // room under the cells for the scroll bar. The bar is kept on so that the space for the cells
    // stays the same however many entries there are.
    list->setFixedSize(10 * TFilmClipForm::ItemWidth + 4, TFilmClipForm::ItemHeight + 24);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return list;
}

// Rows count from 0 and the label from 1, so row 0 reads "Image # 1"; a row of -1, no selection,
// gives an empty text.
QString Position(int index) { return index >= 0 ? QStringLiteral("Image # ") + QString::number(index + 1) : QString(); }

QComboBox* Choice(const char* name, QWidget* parent, const QStringList& items, int initial)
{
    auto* box = Named(new QComboBox(parent), name);
    box->addItems(items);
    box->setCurrentIndex(initial);
    return box;
}

// The frame sizes of ComboBox4 by index.
QSize FrameSizeOf(int index)
{
    // The order follows the texts of ComboBox4 in BuildContents. An index outside 0 to 3, such as
    // the -1 of no selection, falls back to 720 x 576.
    static const QSize sizes[] = {{160, 120}, {320, 240}, {640, 480}, {720, 576}};
    return index >= 0 && index < 4 ? sizes[index] : sizes[3];
}

// The copy of a catalogue cell the lists show.
std::unique_ptr<TBitmap> ThumbnailOf(const TBitmap* cell)
{
    auto thumbnail = std::make_unique<TBitmap>();
    // Without a cell the bitmap stays empty and is not stretched; the result is still an object,
    // not null, and DrawEntry then shows the name alone.
    if (cell)
        *thumbnail = *cell;
    thumbnail->SetPixelFormat(pf24bit);
    if (!thumbnail->Empty() && !StretchGraphic(*thumbnail, TFilmClipForm::ThumbnailSide, TFilmClipForm::ThumbnailSide))
        throw EOutOfResources(QStringLiteral("Out of memory"));
    return thumbnail;
}

QGroupBox* Section(QVBoxLayout* layout, QWidget* parent, const QString& caption)
{
    // The caller gives the box to a grid layout, which installs itself there. Controls made with
    // the form as parent move into the box when addWidget places them.
    auto* box = new QGroupBox(caption, parent);
    layout->addWidget(box);
    return box;
}

}  // namespace

TFilmClipForm::TFilmClipForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("FilmClipForm"));
    setWindowTitle(QStringLiteral("Simple Film Clip Creator"));
    // Starting values only: BitBtn10Click sets size, frame time and stretch again from the
    // controls before a clip is written. The pixel format agrees with the row ComboBox1 starts on.
    AviWriter.SetHeight(288);
    AviWriter.SetWidth(400);
    AviWriter.SetFrameTime(1000);
    AviWriter.SetStretch(true);
    AviWriter.SetPixelFormat(pf24bit);
    AviWriter.OnProgress
        = [this](TAviWriter_2* sender, int frames, bool& abort) { AviWriterProgress(sender, frames, abort); };
}

void TFilmClipForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);

    // 1. The pictures and the time line.
    auto* images = new QGridLayout(Section(
        layout, this, QStringLiteral(" 1. Add Images for Film Clip to Time Line (size of images must be identical)")));
    ListBox1 = ClipCellList("ListBox1", this,
                            [this](QPainter& p, int i, const QRect& r, bool s) { ListBox1DrawItem(p, i, r, s); });
    ListBox2 = ClipCellList("ListBox2", this,
                            [this](QPainter& p, int i, const QRect& r, bool s) { ListBox2DrawItem(p, i, r, s); });
    Label3 = Named(new QLabel(QStringLiteral("0"), this), "Label3");
    Label6 = Named(new QLabel(this), "Label6");
    Label4 = Named(new QLabel(QStringLiteral("0"), this), "Label4");
    Label5 = Named(new QLabel(this), "Label5");
    BitBtn1 = Named(new TButton(QStringLiteral("Add/Insert..."), this), "BitBtn1");
    BitBtn2 = Named(new TButton(QStringLiteral("Add All"), this), "BitBtn2");
    BitBtn3 = Named(new TButton(QStringLiteral("Remove All"), this), "BitBtn3");
    BitBtn4 = Named(new TButton(QStringLiteral("Remove..."), this), "BitBtn4");
    images->addWidget(ListBox1, 0, 0, 1, 4);
    images->addWidget(Label3, 1, 0);
    images->addWidget(Label6, 1, 1);
    images->addWidget(BitBtn1, 1, 2);
    images->addWidget(BitBtn2, 1, 3);
    images->addWidget(ListBox2, 2, 0, 1, 4);
    images->addWidget(Label4, 3, 0);
    images->addWidget(Label5, 3, 1);
    images->addWidget(BitBtn4, 3, 2);
    images->addWidget(BitBtn3, 3, 3);

    // 2. Sound and transition.
    auto* sound
        = new QGridLayout(Section(layout, this, QStringLiteral(" 2. Add Wave File and Select Transition Effect")));
    Label13 = Named(new QLabel(QStringLiteral("None"), this), "Label13");
    Label14 = Named(new QLabel(QStringLiteral("0 sec"), this), "Label14");
    Button2 = Named(new TButton(QStringLiteral("Browse..."), this), "Button2");
    BitBtn8 = Named(new TButton(QStringLiteral("Delete"), this), "BitBtn8");
    MediaPlayer1 = Named(new TMediaPlayer(this), "MediaPlayer1");
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Use Transition effect"), this), "CheckBox2");
    // WriteFrames casts the row number to WipeKind, so the order of these texts carries meaning
    // and must change together with that type.
    ComboBox5 = Choice("ComboBox5", this,
                       {QStringLiteral("Wipe: Left to Right"), QStringLiteral("Wipe: Right to Left"),
                        QStringLiteral("Wipe: Top to Bottom"), QStringLiteral("Wipe: Bottom to Top")},
                       0);
    sound->addWidget(new QLabel(QStringLiteral("Wave File:"), this), 0, 0);
    sound->addWidget(Label13, 0, 1, 1, 3);
    sound->addWidget(Label14, 0, 4);
    sound->addWidget(Button2, 1, 0);
    sound->addWidget(BitBtn8, 1, 1);
    sound->addWidget(MediaPlayer1, 1, 2);
    sound->addWidget(CheckBox2, 1, 3);
    sound->addWidget(ComboBox5, 1, 4);

    // 3. The AVI settings.
    auto* settings = new QGridLayout(Section(layout, this, QStringLiteral(" 3. Install Avi Settings")));
    // Left empty here: RefreshCodecList fills it at each show.
    ComboBox2 = Named(new QComboBox(this), "ComboBox2");
    ComboBox2->setMinimumWidth(180);
    BitBtn7 = Named(new TButton(QStringLiteral("Compress Options\r\n(if available)"), this), "BitBtn7");
    // Rows pair with the table in ComboBox3Change; the initial row 2, "High", stands for 8000.
    ComboBox3 = Choice("ComboBox3", this,
                       {QStringLiteral("Highest"), QStringLiteral("Very High"), QStringLiteral("High"),
                        QStringLiteral("Medium"), QStringLiteral("Low")},
                       2);
    ComboBox1 = Choice("ComboBox1", this,
                       {QStringLiteral("  1 Bit "), QStringLiteral("  4 Bit  "), QStringLiteral("  8 Bit"),
                        QStringLiteral("24 Bit"), QStringLiteral("32 Bit")},
                       3);
    SpinEdit3 = Named(new QSpinBox(this), "SpinEdit3");
    SpinEdit3->setRange(40, 30000);
    // The step applies to the arrows. A typed 50 is accepted too, so readers of the value cannot
    // count on a multiple of 40.
    SpinEdit3->setSingleStep(40);
    SpinEdit3->setValue(1000);
    // Rows pair with FrameSizeOf. Choosing the initial row here does not reach the writer;
    // BitBtn10Click calls ComboBox4Change for that.
    ComboBox4 = Choice("ComboBox4", this,
                       {QStringLiteral("160 x 120 pixels"), QStringLiteral("320 x 240 pixels"),
                        QStringLiteral("640 x 480 pixels"), QStringLiteral("720 x 576 pixels")},
                       3);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Streth Images"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    settings->addWidget(new QLabel(QStringLiteral("Compressor:"), this), 0, 0);
    settings->addWidget(ComboBox2, 0, 1);
    settings->addWidget(BitBtn7, 0, 2, 2, 1);
    settings->addWidget(new QLabel(QStringLiteral("Quality:"), this), 1, 0);
    settings->addWidget(ComboBox3, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("Pixel Format:"), this), 0, 3);
    settings->addWidget(ComboBox1, 0, 4);
    settings->addWidget(new QLabel(QStringLiteral("Frame Time (ms):"), this), 1, 3);
    settings->addWidget(SpinEdit3, 1, 4);
    settings->addWidget(new QLabel(QStringLiteral("Frame Size:"), this), 0, 5);
    settings->addWidget(ComboBox4, 0, 6);
    settings->addWidget(CheckBox1, 1, 6);

    // 4. The name and the writing.
    auto* output
        = new QGridLayout(Section(layout, this, QStringLiteral(" 4. Enter Avi File Name and press 'Write Avi'")));
    Edit1 = Named(new QLineEdit(QStringLiteral("My Film Clip"), this), "Edit1");
    InstallKeyPressHandler(Edit1, [this](QChar& key) { Edit1KeyPress(key); });
    BitBtn5 = Named(new TButton(QStringLiteral("New Folder"), this), "BitBtn5");
    OutPutFileName = Named(new QLabel(this), "OutPutFileName");
    BitBtn10 = Named(new TButton(QStringLiteral("Write Avi"), this), "BitBtn10");
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->hide();
    Label20 = Named(new QLabel(this), "Label20");
    Label12 = Named(new QLabel(this), "Label12");
    Label21 = Named(new QLabel(this), "Label21");
    BitBtn6 = Named(new TButton(QStringLiteral("Close"), this), "BitBtn6");
    // A written clip also ends the window with mrOk, so the result alone does not tell whether
    // there is a clip; FilmClipCreated does.
    BitBtn6->ModalResult = mrOk;
    output->addWidget(new QLabel(QStringLiteral("File Name:"), this), 0, 0);
    output->addWidget(Edit1, 0, 1);
    output->addWidget(BitBtn5, 0, 2);
    output->addWidget(OutPutFileName, 1, 0, 1, 3);
    output->addWidget(Label12, 2, 0);
    output->addWidget(Label21, 2, 1);
    output->addWidget(Label20, 3, 0);
    output->addWidget(ProgressBar1, 3, 1);
    output->addWidget(BitBtn10, 0, 3);
    output->addWidget(BitBtn6, 3, 3);
    OpenDialog1 = Named(new TOpenDialog(this), "OpenDialog1");
    OpenDialog1->Filter = QStringLiteral("Wave File|*.wav");

    // Turns a member handler into a slot that catches what the handler throws, since an exception
    // must not travel through Qt's signal dispatch. The slot takes no arguments, so it fits
    // signals with different parameters.
    const auto guarded = [this](void (TFilmClipForm::*handler)()) {
        return [this, handler] { Application->HandleExceptions([this, handler] { (this->*handler)(); }); };
    };
    const std::pair<TButton*, void (TFilmClipForm::*)()> buttons[]
        = {{BitBtn1, &TFilmClipForm::BitBtn1Click},  {BitBtn2, &TFilmClipForm::BitBtn2Click},
           {BitBtn3, &TFilmClipForm::BitBtn3Click},  {BitBtn4, &TFilmClipForm::BitBtn4Click},
           {Button2, &TFilmClipForm::Button2Click},  {BitBtn8, &TFilmClipForm::BitBtn8Click},
           {BitBtn7, &TFilmClipForm::BitBtn7Click},  {BitBtn5, &TFilmClipForm::BitBtn5Click},
           {BitBtn10, &TFilmClipForm::BitBtn10Click}};
    // Connected last, after the controls have their starting values: setting SpinEdit3 earlier
    // would already have run a handler.
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, guarded(handler));
    connect(ListBox1, &QListWidget::itemClicked, this, guarded(&TFilmClipForm::ListBox1Click));
    connect(ListBox2, &QListWidget::itemClicked, this, guarded(&TFilmClipForm::ListBox2Click));
    connect(CheckBox2, &QCheckBox::clicked, this, guarded(&TFilmClipForm::CheckBox2Click));
    // The activated signal comes from the user's choice, not from setCurrentIndex. Code that
    // changes a row itself therefore has to call the matching handler, as RefreshCodecList does.
    // The valueChanged and textChanged signals below do fire for changes made by code.
    connect(ComboBox1, &QComboBox::activated, this, guarded(&TFilmClipForm::ComboBox1Change));
    connect(ComboBox2, &QComboBox::activated, this, guarded(&TFilmClipForm::ComboBox2Change));
    connect(ComboBox3, &QComboBox::activated, this, guarded(&TFilmClipForm::ComboBox3Change));
    connect(ComboBox4, &QComboBox::activated, this, guarded(&TFilmClipForm::ComboBox4Change));
    connect(SpinEdit3, &QSpinBox::valueChanged, this, guarded(&TFilmClipForm::SpinEdit3Change));
    connect(Edit1, &QLineEdit::textChanged, this, guarded(&TFilmClipForm::Edit1Change));
}

TFilmClipForm::~TFilmClipForm() = default;

void TFilmClipForm::FormShow()
{
    // Must come first: the controls are made with the first show, and the lines below use them.
    // Later shows find the same controls with their old contents, hence the resets.
    TFirstShowForm::FormShow();
    FilmClipCreated = false;
    RefreshCodecList();
    // Called by hand because no signal has passed the quality shown in the list to the writer yet.
    ComboBox3Change();
    ClipImages.clear();
    TimeLine.clear();
    ListBox1->clear();
    ListBox2->clear();
    if (folder_) {
        // All thumbnails are made before the first name enters ListBox1. If ThumbnailOf throws,
        // the widget stays empty instead of showing a part of the selection.
        for (const SelectedEntry& entry : folder_->SelectedEntries())
            ClipImages.push_back({entry.name, ThumbnailOf(entry.Cell())});
    }
    for (const ClipImage& image : ClipImages)
        ListBox1->addItem(image.Name);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    Label3->setText(QString::number(ClipImages.size()));
    Label4->setText(QStringLiteral("0"));
    Label6->setText(Position(ListBox1->currentRow()));
    Label5->clear();
    MyFilmClipTime();
    {
        // Without the blocker the new text would run SetClipPath with the folder of the previous
        // opening. The path is built once below, when folder and name are both current.
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(QStringLiteral("My Film Clip"));
    }
    ClipFolder = folder_ ? folder_->ShownCatalogue().CurrentFolder() : QString();
    SetClipPath();
}

void TFilmClipForm::FormCloseQuery(bool& canClose)
{
    // A close can arrive in the middle of a write because WriteFrames lets messages be processed
    // between its steps. BitBtn10Click looks at closeWaiting_ afterwards and closes the window
    // itself if no clip came of it.
    if (writing_) {
        // The clip being written reads the lists: the window closes once it is done.
        canClose = false;
        closeWaiting_ = true;
        return;
    }
    ClipImages.clear();
    TimeLine.clear();
    ListBox1->clear();
    ListBox2->clear();
    Label13->setText(QStringLiteral("None"));
    MediaPlayer1->Close();
    const QSignalBlocker quiet(ComboBox2);
    // An emptied list has row -1, so the next RefreshCodecList falls to row 0: a reopened window
    // starts without a compressor, whatever was chosen before.
    ComboBox2->clear();
}

void TFilmClipForm::SetClipPath()
{
    // Folder and name are joined without a separator, so ClipFolder has to end in a backslash.
    // BitBtn5Click and BitBtn10Click add a missing one before they call this.
    ClipPath = ClipFolder + Edit1->text() + QStringLiteral(".avi");
    OutPutFileName->setText(ClipPath);
    AviWriter.Setfilename(ClipPath);
}

void TFilmClipForm::DrawEntry(QPainter& painter, const ClipImage& entry, const QRect& rect, bool selected)
{
    TCanvas canvas(painter);
    // Before UseDoors has supplied the preferences, the system colours stand in.
    canvas.Brush.Color = selected ? (preferences_ ? preferences_->CellColours().Selected : clActiveCaption)
                                  : (preferences_ ? preferences_->CellColours().View : clWindow);
    // QRect counts its right and bottom edges as part of the cell, while Rect takes the edges
    // after them: a cell of 80 at left 0 has right() 79 and is filled up to 80.
    canvas.FillRect(Rect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
    if (entry.Thumbnail && !entry.Thumbnail->Empty())
        canvas.Draw(rect.left() + 6, rect.top() + 2, *entry.Thumbnail);
    // The thumbnail covers rows 2 to 67 of the cell and the name rows 73 to 87, the last of
    // ItemHeight's 88. A width of 76 leaves 2 pixels at either side; longer names end in an
    // ellipsis.
    const QRect text(rect.left() + 2, rect.top() + 73, 76, 15);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(entry.Name, Qt::ElideRight, text.width()));
}

void TFilmClipForm::ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    // The widget may briefly have more rows than the vector, as when FormCloseQuery clears the
    // vector first; such a row draws nothing.
    if (index >= 0 && index < int(ClipImages.size()))
        DrawEntry(painter, ClipImages[size_t(index)], rect, selected);
}

void TFilmClipForm::ListBox2DrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    if (index >= 0 && index < int(TimeLine.size()))
        DrawEntry(painter, TimeLine[size_t(index)], rect, selected);
}

void TFilmClipForm::ListBox1Click() { Label6->setText(Position(ListBox1->currentRow())); }

void TFilmClipForm::ListBox2Click() { Label5->setText(Position(ListBox2->currentRow())); }

// To be called once vector and widget agree again, since the count comes from TimeLine and the
// position from ListBox2.
void TFilmClipForm::ShowTimeLineCounters()
{
    Label4->setText(QString::number(TimeLine.size()));
    Label5->setText(Position(ListBox2->currentRow()));
    MyFilmClipTime();
}

void TFilmClipForm::InsertIntoTimeLine(int offered)
{
    // Also catches the -1 that currentRow gives when nothing is selected.
    if (offered < 0 || offered >= int(ClipImages.size()))
        return;
    const ClipImage& source = ClipImages[size_t(offered)];
    // The picture goes behind the selected entry: with row 1 selected it becomes row 2. With no
    // selection, -1 + 1 puts it at the front.
    const int at = TimeLine.empty() ? 0 : ListBox2->currentRow() + 1;
    // The entry gets its own copy of the thumbnail, so removing it leaves the offered picture
    // untouched. The pointer can be followed unchecked because FormShow fills it from ThumbnailOf,
    // which does not return null.
    TimeLine.insert(TimeLine.begin() + at, {source.Name, std::make_unique<TBitmap>(*source.Thumbnail)});
    ListBox2->insertItem(at, source.Name);
    // Selecting the new entry makes the next insertion follow it, which keeps repeated insertions
    // in order.
    ListBox2->setCurrentRow(at);
}

void TFilmClipForm::BitBtn1Click()
{
    InsertIntoTimeLine(ListBox1->currentRow());
    ShowTimeLineCounters();
}

void TFilmClipForm::BitBtn2Click()
{
    // Each insertion moves the selection on, so the pictures stay together in their order:
    // offering X and Y to a time line A, B with A selected gives A, X, Y, B.
    for (int i = 0; i < int(ClipImages.size()); ++i) {
        ListBox1->setCurrentRow(i);
        InsertIntoTimeLine(i);
    }
    Label6->setText(Position(ListBox1->currentRow()));
    ShowTimeLineCounters();
}

void TFilmClipForm::BitBtn3Click()
{
    TimeLine.clear();
    ListBox2->clear();
    ShowTimeLineCounters();
}

void TFilmClipForm::BitBtn4Click()
{
    const int at = ListBox2->currentRow();
    if (TimeLine.empty() || at < 0)
        return;
    TimeLine.erase(TimeLine.begin() + at);
    // takeItem gives the item up to the caller, who has to delete it.
    delete ListBox2->takeItem(at);
    // The selection stays on the same row, now the following entry, or moves to the new last one:
    // removing row 4 of five gives min(4, 3) = 3.
    if (!TimeLine.empty())
        ListBox2->setCurrentRow(std::min(at, int(TimeLine.size()) - 1));
    ShowTimeLineCounters();
}

void TFilmClipForm::MyFilmClipTime()
{
    const int n = int(TimeLine.size());
    if (n == 0) {
        Label12->clear();
        Label21->clear();
        return;
    }
    // What "Write Avi" writes of the time line as it stands.
    const bool transition = CheckBox2->isChecked();
    const int frameTime = SpinEdit3->value();
    // Divided as a floating-point number to keep the fraction: 2500 ms gives 2.5 seconds, not 2.
    Label12->setText(QStringLiteral("ClipTime = ")
                     + FloatToStr((long double)ClipMilliseconds(n, transition, frameTime) / 1000)
                     + QStringLiteral(" sec"));
    Label21->setText(QStringLiteral("Frames = ") + QString::number(ClipFrameCount(n, transition, frameTime)));
}

void TFilmClipForm::CheckBox2Click() { MyFilmClipTime(); }

void TFilmClipForm::SpinEdit3Change() { MyFilmClipTime(); }

void TFilmClipForm::Button2Click()
{
    if (!OpenDialog1->Execute())
        return;
    // The label is also where the choice is stored: BitBtn10Click takes the wave file's name from
    // its text.
    Label13->setText(OpenDialog1->FileName);
    MediaPlayer1->Close();
    MediaPlayer1->FileName = OpenDialog1->FileName;
    MediaPlayer1->Open();
    // Whole seconds, halves to even (3.5 s shows "4 sec"); divided, since 0.001 has no exact binary form.
    Label14->setText(QString::number(Round((long double)MediaPlayer1->Length() / 1000)) + QStringLiteral(" sec"));
}

void TFilmClipForm::BitBtn8Click()
{
    // "None" is the mark for a clip without sound that BitBtn10Click compares with, so the text
    // must be the same wherever it is set.
    Label13->setText(QStringLiteral("None"));
    Label14->clear();
    MediaPlayer1->Close();
}

void TFilmClipForm::RefreshCodecList()
{
    QStringList compressors;
    AviWriter.GetCompressorList(compressors);
    // Read before the list is cleared, which would lose it. The choice is kept by row number, not
    // by name; a row beyond the new list becomes row 0.
    const int previous = ComboBox2->currentIndex();
    {
        const QSignalBlocker quiet(ComboBox2);
        ComboBox2->clear();
        ComboBox2->addItems(compressors);
        ComboBox2->setCurrentIndex(previous >= 0 && previous < compressors.size() ? previous : 0);
    }
    // Filling the list does not signal a choice, so the writer is told here.
    ComboBox2Change();
}

void TFilmClipForm::ComboBox2Change()
{
    const int index = ComboBox2->currentIndex();
    try {
        // Row 0, like an empty list, means no compressor. For other rows only the first four
        // characters are passed, so each entry has to begin with the code that SetCompressor
        // takes.
        AviWriter.SetCompressor(index > 0 ? ComboBox2->currentText().left(4) : QString());
    } catch (const Exception&) {
        // The writer is left without a compressor: the list says so too.
        const QSignalBlocker quiet(ComboBox2);
        ComboBox2->setCurrentIndex(0);
        // Passed on so that the caller's exception handling can report it, after list and writer
        // agree again.
        throw;
    }
}

void TFilmClipForm::BitBtn7Click()
{
    if (ComboBox2->currentIndex() > 0)
        AviWriter.ShowCompressorOptions(this);
}

void TFilmClipForm::ComboBox3Change()
{
    static const int qualities[] = {10000, 9000, 8000, 6000, 4000};
    const int index = ComboBox3->currentIndex();
    // Without a valid row the quality is 3000, below the 4000 of "Low".
    AviWriter.SetQuality(index >= 0 && index < 5 ? qualities[index] : 3000);
}

void TFilmClipForm::ComboBox1Change()
{
    static const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit};
    const int index = ComboBox1->currentIndex();
    if (index >= 0 && index < 5)
        AviWriter.SetPixelFormat(formats[index]);
    // Follows the format change so that the list is read, and the compressor set again, with the
    // new format in place.
    RefreshCodecList();
}

void TFilmClipForm::ComboBox4Change()
{
    const QSize size = FrameSizeOf(ComboBox4->currentIndex());
    AviWriter.SetWidth(size.width());
    AviWriter.SetHeight(size.height());
}

void TFilmClipForm::Edit1KeyPress(QChar& key) { NameKeyPress(key); }

void TFilmClipForm::Edit1Change() { SetClipPath(); }

void TFilmClipForm::BitBtn5Click()
{
    if (!folder_)
        return;
    // Held until the function returns, so it covers the time the folder dialog is open.
    const FolderTreesLock lock(*folder_);
    ClipFolder = folder_->ShownCatalogue().CurrentFolder();
    QString folder = ClipFolder;
    if (folder_->ChooseDirectory(folder)) {
        ClipFolder = IncludeTrailingBackslash(folder);
        SetClipPath();
    }
}

// Leaves abort untouched, so it does not stop a write; the progress bar is moved by the callback
// in WriteFrames instead.
void TFilmClipForm::AviWriterProgress(TAviWriter_2*, int, bool&) {}
