// The viewer's controls, its show and close, LoadBitmap, navigation, keys, the
// slideshow, the strip kept in step with the main list, and the sliding strip
// and tool bars.
#include "main/viewer/ViewForm.h"

#include "formats/exif/ShownPicture.h"
#include "main/catalogue/Catalogue.h"
#include "main/settings/UserPreferences.h"
#include "main/shared/MainWindowDoor.h"
#include "main/shared/ThumbList.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Pointer.h"
#include "platform/forms/StandardIcon.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

namespace {

// A label drawn in lime on whatever lies behind it.
QLabel* LimeLabel(QWidget* parent, const char* name)
{
    // Only the WindowText colour of this label's own palette copy changes, so other labels keep
    // theirs.
    auto* label = Named(new QLabel(parent), name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0, 255, 0));
    label->setPalette(colours);
    return label;
}

}  // namespace

// The base receives the build steps before Panel5, folder_ and the other members here are
// initialised, so the steps may run only after construction. FilterGraph1 is taken from Panel5,
// and members are initialised in the order the class declares them, so Panel5 has to be declared
// ahead of it.
TViewForm::TViewForm(ShownFolderDoor& folder, CommandDoor& commands, PreviewDoor& preview, PreferencesDoor& preferences,
                     QWidget* parent)
    : TFirstShowForm(parent,
                     [this] {
                         BuildControls();
                         BuildMenus();
                         BuildToolBars();
                         UpdateCommandItems();
                     }),
      Panel5(new VideoPane(VideoPane::Look::Viewer, this)), FilterGraph1(Panel5->Graph()), Timer1(1000, false),
      Timer2(50, false), Timer3(50, false), Timer4(50, false), Timer5(50, false), folder_(folder), commands_(commands),
      preview_(preview), preferences_(preferences)
{
    setObjectName(QStringLiteral("ViewForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    // These members are shortcuts to controls that Panel5 made; LoadBitmap positions some of them
    // directly.
    VideoWindow1 = Panel5->VideoWindow();
    Panel6 = Panel5->Strip();
    TrackBar = Panel5->SeekBar();
    btPlay = Panel5->PlayButton();
    btPause = Panel5->PauseButton();
    btStop = Panel5->StopButton();
    SpeedButton4 = Panel5->RewindButton();
    SoundLevel = Panel5->SoundLevel();
    Label3 = Panel5->Duration();
    // Play with no file rendered shows the strip's focused entry again.
    Panel5->OnReopen = [this] { ListBox1Click(); };
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    Timer3.OnTimer = [this] { Timer3Timer(); };
    Timer4.OnTimer = [this] { Timer4Timer(); };
    Timer5.OnTimer = [this] { Timer5Timer(); };
    commands_.FollowCommandChanges(this, [this] { UpdateCommandItems(); });
}

TViewForm::~TViewForm() = default;

void TViewForm::BuildControls()
{
    // Qt stacks later siblings above earlier ones, so the labels, tick and panels made below lie
    // over the picture. Panel5 dates from the constructor and therefore lies under it until
    // LoadBitmap raises it.
    Image1 = Named(new TImage(this), "Image1");
    Image1->Background = Qt::black;
    Image1->Stretch = true;
    // With tracking on, pointer moves are reported even while no button is held.
    Image1->setMouseTracking(true);
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->OnMouseDown = [this](Qt::MouseButton button, int x, int y) { Image1MouseDown(button, x, y); };
    Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
    Image1->OnMouseUp = [this](Qt::MouseButton button, int x, int y) { Image1MouseUp(button, x, y); };
    Image1->Picture.OnProgress = [this](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                                        const QString&) { Image1Progress(stage, percent); };

    Label1 = LimeLabel(this, "Label1");
    Label1->move(4, 4);
    Label2 = LimeLabel(this, "Label2");
    Label2->setWordWrap(true);
    Label2->move(4, 25);
    TickImage = Named(new QLabel(this), "TickImage");
    TickImage->setGeometry(4, 60, 32, 32);
    TickImage->setPixmap(QPixmap::fromImage(TickPicture(32)));
    TickImage->hide();

    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->SetColors(Qt::white, Qt::black);
    Panel1->resize(185, 65);
    InfoLabel = Named(new QLabel(Panel1), "InfoLabel");
    InfoLabel->setAlignment(Qt::AlignCenter);
    InfoLabel->setGeometry(0, 0, 185, 65);
    Panel1->hide();

    Panel2 = Named(new QWidget(this), "Panel2");
    Panel2->resize(width(), StripHeight);
    ListBox1 = Named(new TThumbList(Panel2), "ListBox1");
    ListBox1->SetRowHeight(StripItemHeight);
    // The strip never takes the keyboard focus, so the arrow, Home and End keys reach the form's
    // key handlers instead of moving the list's own current row.
    ListBox1->setFocusPolicy(Qt::NoFocus);
    ListBox1->setGeometry(0, 0, Panel2->width(), StripHeight);
    ListBox1->OnDrawItem = [this](TCanvas& canvas, int index, const TRect& rect, bool selected) {
        ListBox1DrawItem(canvas, index, rect, selected);
    };
    // Qt does not support exceptions leaving a slot, so the click runs through Guarded.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { Guarded([this] { ListBox1Click(); }); });

    Panel3 = Named(new QWidget(this), "Panel3");
    Panel3->setAutoFillBackground(true);
    Panel3->resize(width(), BarsHeight);
}

void TViewForm::Guarded(const std::function<void()>& handler) { Application->HandleExceptions(handler); }

// --- Show, resize, close ------------------------------------------------------------

void TViewForm::FormShow()
{
    TFirstShowForm::FormShow();
    shown_ = true;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    setGeometry(0, 0, screen.width(), screen.height());
    Image1->setGeometry(0, 0, width(), height());
    // Both sliding panels start just outside the window: the strip with its top on the bottom
    // edge, the bars with their bottom on the top edge. The slide timers move them from there.
    Panel2->setGeometry(0, height(), width(), StripHeight);
    ListBox1->setGeometry(0, 0, width(), StripHeight);
    Panel3->setGeometry(0, -BarsHeight, width(), BarsHeight);
    Label1->move(4, 4);
    Label2->setGeometry(4, 25, width(), Label2->height());
    // The main window's preview lies behind the viewer: it is not painted while
    // the viewer shows, so the shown picture is decoded once.
    preview_.SetPreviewPainting(false);
    UpdateCommandItems();

    // An error while loading is handled inside Guarded, so the slideshow and the strip below are
    // still set up.
    Guarded([this] { LoadBitmap(); });

    if (preview_.SlideshowRunning()) {
        if (!hiddenPointer_)
            hiddenPointer_ = std::make_unique<HiddenPointer>();
        const int seconds = preferences_.Preferences().Values().time;
        // The preference is in seconds and the timer counts milliseconds: 5 becomes 5000.
        Timer1.Interval = seconds * 1000;
        Timer1.Enabled = true;
        // Has to follow LoadBitmap, which sets Stretch from the picture's size alone.
        StretchByPreference();
    }
    FillStrip();
    // The column width depends on whether attributes are shown, so the count is worked out afresh
    // at each show as well as on resizing.
    SetStripColumns();
    Application->ProcessMessages();
}

void TViewForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    Image1->setGeometry(0, 0, width(), height());
    FormResize();
}

void TViewForm::FormResize()
{
    Panel1->move((width() - Panel1->width()) / 2, (height() - Panel1->height()) / 2);
    // A resize parks the strip below the bottom edge again, even if it had slid in. The bars panel
    // only changes its size and keeps its current position.
    Panel2->setGeometry(0, height(), width(), StripHeight);
    ListBox1->setGeometry(0, 0, width(), StripHeight);
    Panel3->resize(width(), BarsHeight);
    SetStripColumns();
}

// Undoes what FormShow and a running slideshow set up: the pointer comes back, the video is
// closed, the timers stop and the main window's preview paints again. Closing is always allowed.
void TViewForm::FormCloseQuery(bool& canClose)
{
    hiddenPointer_.reset();
    Panel5->Close();
    Timer1.Enabled = false;
    Timer2.Enabled = false;
    Timer3.Enabled = false;
    preview_.EndSlideshow();
    preview_.SetPreviewPainting(true);
    // If the window closes in the middle of a pan, the magnifier still holds the real picture and
    // Image1 only the pan view, so the picture is handed back first.
    if (magnifier_.Panning())
        magnifier_.EndPan(*Image1);
    ClearCommandsBlock();
    // Timer1Timer reads this flag after its step, so a close during that step keeps the slideshow
    // timer off.
    shown_ = false;
    canClose = true;
}

void TViewForm::CloseWindow1Click() { Close(); }

// --- LoadBitmap -----------------------------------------------------------------------

void TViewForm::LoadBitmap()
{
    // The controls used below are made late, and this makes sure they exist even if a load is
    // asked for before the first show.
    EnsureContents();
    const int focused = folder_.ItemIndex();
    // With no focused row, or one beyond the list, everything is cleared and hidden, so no picture
    // or caption of an earlier entry stays behind.
    if (focused < 0 || focused >= folder_.RowCount()) {
        Image1->ClearPicture();
        Panel5->hide();
        Panel1->hide();
        TickImage->hide();
        Label1->hide();
        Label2->hide();
        return;
    }
    const FolderCatalogue& lists = folder_.ShownCatalogue().Lists();
    const QString name = folder_.RowText(focused);
    // The name is appended as it is, so the folder text must already end with a separator.
    const QString path = folder_.ShownCatalogue().CurrentFolder() + name;
    // The catalogue's lists may be shorter than the row list; a missing entry reads as empty text,
    // which StrToIntDef below turns into 0.
    auto entry = [focused](const TStringList& list) { return focused < list.Count() ? list[focused] : QString(); };
    if (ExtractFileExt(name).toLower() == QLatin1String(".avi")) {
        Image1->ClearPicture();
        const int w = StrToIntDef(entry(lists.slImageWidth), 0);
        // h covers the video and the control strip under it. With a 320 x 240 video and a strip 40
        // high, h is 280: the video window takes the upper 240 and the strip starts at y = 240.
        const int h = StrToIntDef(entry(lists.slImageHeight), 0) + Panel6->height();
        Panel5->setGeometry((width() - w) / 2, (height() - h - Panel6->height()) / 2, w, h);
        VideoWindow1->setGeometry(0, 0, w, h - Panel6->height());
        Panel6->setGeometry(0, h - Panel6->height(), w, Panel6->height());
        Panel5->show();
        // Image1 was created after Panel5 and covers it, so the video pane would stay hidden
        // without this.
        Panel5->raise();
        Panel5->Open(path);
        if (preferences_.Preferences().Values().showVideo)
            btPlayClick();
    } else {
        Panel5->hide();
        // Closes a video left from the previous entry before the picture is loaded.
        Panel5->Close();
        Image1->ClearPicture();
        Image1->update();
        LoadShownPicture(Image1->Picture, path);
        // Stretching is switched on as soon as one side is too large. In a 1920 x 1080 window a
        // 4000 x 1000 picture is stretched, while an 800 x 600 one is not.
        Image1->Stretch = Image1->Picture.Width() > Image1->width() || Image1->Picture.Height() > Image1->height();
        Panel1->hide();
    }
    Image1->update();
    Label1->setText(preview_.PreviewCaption());
    Label1->adjustSize();
    Label2->setText(preview_.PreviewDetails());
    // The width is fixed before adjustSize, so the height is worked out for the text wrapped at
    // the window's width.
    Label2->setFixedWidth(width());
    Label2->adjustSize();
    TickImage->setVisible(entry(lists.slFavorites) == QLatin1String("1"));
    // The texts are filled in even when hidden; the two check boxes alone decide whether they
    // show.
    Label1->setVisible(CheckBox1->isChecked());
    Label2->setVisible(CheckBox2->isChecked());
}

void TViewForm::StretchByPreference()
{
    // Adds the user's preference to LoadBitmap's size rule: with it on, a picture smaller than the
    // window is stretched too. LoadBitmap overwrites Stretch for a picture, so callers that want
    // the preference call this after loading.
    Image1->Stretch = preferences_.Preferences().Values().stretch || Image1->Picture.Width() > Image1->width()
        || Image1->Picture.Height() > Image1->height();
    Image1->update();
}

// --- Navigation, keys, slideshow -----------------------------------------------------

void TViewForm::Navigate(Step step)
{
    if (folder_.RowCount() == 0)
        return;
    const int count = folder_.RowCount();
    int position = folder_.ItemIndex();
    // The old row is deselected in both the main list and the strip before the move, so the
    // selection moves along with the focus. The strip may have no such row, in which case item
    // returns null.
    folder_.SetRowSelected(position, false);
    if (QListWidgetItem* item = ListBox1->item(position))
        item->setSelected(false);
    // Next and Previous wrap around. With 5 rows, Next from 4 gives 5 > 4 and so 0, and Previous
    // from 0 gives 4. Without a focused row (-1), Next goes to 0 and Previous to the last row.
    switch (step) {
    case Step::First: position = 0; break;
    case Step::Next: position = position + 1 > count - 1 ? 0 : position + 1; break;
    case Step::Previous: position = position - 1 < 0 ? count - 1 : position - 1; break;
    case Step::Last: position = count - 1; break;
    }
    // The main list must have its new focus before LoadBitmap runs, because LoadBitmap takes the
    // entry to show from ItemIndex.
    folder_.SetItemIndex(position);
    folder_.SetRowSelected(position, true);
    if (position < ListBox1->count()) {
        // NoUpdate moves the current row without touching the selection, which the next line sets
        // explicitly.
        ListBox1->setCurrentRow(position, QItemSelectionModel::NoUpdate);
        ListBox1->item(position)->setSelected(true);
    }
    folder_.ThumbListViewClick();
    LoadBitmap();
}

void TViewForm::First1Click() { Navigate(Step::First); }
void TViewForm::Next1Click() { Navigate(Step::Next); }
void TViewForm::Previous1Click() { Navigate(Step::Previous); }
void TViewForm::Last1Click() { Navigate(Step::Last); }

// Up, Down, Home and End load another entry; Left, Right, Return and Enter only apply the stretch
// preference again. Other keys leave before that last step.
void TViewForm::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Down: Next1Click(); break;
    case Qt::Key_Up: Previous1Click(); break;
    case Qt::Key_Home: First1Click(); break;
    case Qt::Key_End: Last1Click(); break;
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Return:
    case Qt::Key_Enter: break;
    default: return;
    }
    StretchByPreference();
}

void TViewForm::FormKeyUp(int key)
{
    if (key == Qt::Key_Escape)
        Close();
}

void TViewForm::keyPressEvent(QKeyEvent* event)
{
    // Esc closes on its release; the dialog's own Esc handling is not used.
    if (event->key() == Qt::Key_Escape)
        return;
    Guarded([this, event] { FormKeyDown(event->key()); });
}

void TViewForm::keyReleaseEvent(QKeyEvent* event)
{
    // A held key produces repeated release events; only the real release counts, so the window
    // closes once the key is let go.
    if (!event->isAutoRepeat())
        FormKeyUp(event->key());
}

void TViewForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu belongs to the contents that are built late, so they must exist before it can pop
    // up.
    EnsureContents();
    PopupMenu1->popup(event->globalPos());
}

void TViewForm::Timer1Timer()
{
    if (!preview_.SlideshowRunning())
        return;
    // No tick comes while an error of this step is on the screen.
    Timer1.Enabled = false;
    // Next1Click wraps at the last row, so the slideshow runs on in a loop until it is ended.
    Guarded([this] {
        Next1Click();
        StretchByPreference();
    });
    // The window may have been closed or the slideshow ended during the step, so both are checked
    // again before the timer restarts.
    if (shown_ && preview_.SlideshowRunning())
        Timer1.Enabled = true;
}

// --- The strip ------------------------------------------------------------------------

void TViewForm::SelectStripLikeList()
{
    const ShownFolderDoor& folder = folder_;
    const std::vector<int> rows = folder.SelectedRows();
    // Walks the rows backwards, so the first entry of rows is the last one handled and ends up as
    // the strip's current row. Rows the strip does not have are skipped.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const int i = *row;
        if (i >= ListBox1->count())
            continue;
        ListBox1->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        ListBox1->item(i)->setSelected(true);
    }
}

void TViewForm::FillStrip()
{
    ListBox1->clear();
    const FolderCatalogue& lists = folder_.ShownCatalogue().Lists();
    // One item per catalogue entry in the same order, so a strip row, a catalogue index and a main
    // list row can stand for each other throughout this form.
    for (int i = 0; i < lists.slBitMap.Count(); ++i)
        ListBox1->addItem(lists.slBitMap[i]);
    SelectStripLikeList();
    // Comes after SelectStripLikeList, which leaves the current row on a selected entry; the main
    // list's focused row takes precedence.
    const int focused = folder_.ItemIndex();
    if (focused >= 0 && focused < ListBox1->count())
        ListBox1->setCurrentRow(focused, QItemSelectionModel::NoUpdate);
}

void TViewForm::SetStripColumns()
{
    const bool attributes = folder_.AttributesShown();
    // The floating type keeps the fraction for Round. A strip 1920 wide gives 1920 / 312 = 6.15,
    // so 6 columns with attributes, and 1920 / 152 = 12.63, so 13 without.
    const long double width = Panel2->contentsRect().width();
    // The strip shows at least one column, however narrow the window.
    ListBox1->SetColumns(std::max<int>(1, int(Round(width / (attributes ? 312 : 152)))));
}

void TViewForm::ListBox1DrawItem(TCanvas& canvas, int index, const TRect& rect, bool selected)
{
    const FolderCatalogue& lists = folder_.ShownCatalogue().Lists();
    // The strip keeps its items until FillStrip runs again, so a row may have no entry in the
    // current catalogue; it is then left undrawn.
    if (index < 0 || index > lists.slBitMap.Count() - 1)
        return;
    const ListColours colours = preferences_.CellColours();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = selected ? colours.Selected : colours.View;
    canvas.FillRect(rect);
    // A cell without a thumbnail shows just the background, with the tick and texts still drawn
    // over it.
    if (TBitmap* thumb = lists.Cell(index))
        canvas.Draw(rect.Left + 2, rect.Top + 2, *thumb);
    if (lists.slFavorites.Count() > 0 && index < lists.slFavorites.Count()
        && lists.slFavorites[index] == QLatin1String("1"))
        DrawCellTick(canvas, rect);
    if (!folder_.AttributesShown())
        return;
    canvas.Brush.Color = selected ? colours.Selected : colours.View;
    // The thumbnail takes a square as wide as the cell is high, and the text starts 4 pixels to
    // its right.
    const int x = rect.Left + rect.Height() + 4;
    const int columns = std::max(1, ListBox1->Columns());
    // The file name ends 145 pixels short of one column's width past x, and at the cell's edge at
    // the latest. With 1920 pixels in 6 columns that is x + 320 - 145, so x + 175.
    const int xr = std::min(rect.Right,
                            x + int(Round(Panel2->contentsRect().width() / static_cast<long double>(columns))) - 145);
    auto entry = [index](const TStringList& list) { return index < list.Count() ? list[index] : QString(); };
    EllipsisText(canvas, Rect(x, rect.Top + 16, xr, rect.Top + 32), QStringLiteral("File: ") + lists.slBitMap[index]);
    // The other lines end at the cell's edge: a line too long for it ends in
    // an ellipsis instead of running into the next cell.
    auto line = [&](int top, const QString& text) {
        EllipsisText(canvas, Rect(x, rect.Top + top, rect.Right, rect.Top + top + 16), text);
    };
    // Each line is 16 pixels high, so the offsets go up in steps of 16 from the file name at 16.
    line(32, QStringLiteral("File Size: ") + entry(lists.slFileSize) + QStringLiteral(" KB"));
    line(48, QStringLiteral("File Date: ") + entry(lists.slFileDateTime));
    line(64, QStringLiteral("Image Width (pixels): ") + entry(lists.slImageWidth));
    line(80, QStringLiteral("Image Height (pixels): ") + entry(lists.slImageHeight));
    line(96,
         QStringLiteral("Pixels (MP): ")
             + MegapixelText(StrToIntDef(entry(lists.slImageWidth), 0), StrToIntDef(entry(lists.slImageHeight), 0)));
    // The line is left out altogether when the catalogue holds no comments; otherwise it tells
    // only whether this entry has one.
    if (lists.slComment.Count() > 0)
        line(112, entry(lists.slComment).isEmpty() ? QStringLiteral("Comment: No") : QStringLiteral("Comment: Yes"));
}

// Carries the strip's selection and focus over to the main list, the opposite direction to
// SelectStripLikeList, then shows the focused entry. Panel5's OnReopen calls it too, so it cannot
// rely on a click having just happened.
void TViewForm::ListBox1Click()
{
    const int count = ListBox1->count();
    if (count == 0)
        return;
    auto selected = [this](int row) { return ListBox1->item(row)->isSelected(); };
    const bool noneSelected = ListBox1->selectedItems().isEmpty();
    // currentRow is -1 when there is no current item, so it is raised to 0 before it is used as a
    // row.
    const int focused = ClickFocusRow(count, std::max(0, ListBox1->currentRow()), selected);
    ListBox1->setCurrentRow(focused, QItemSelectionModel::NoUpdate);
    // If the click left nothing selected, the focused row is selected again, so the main list
    // always receives at least one candidate row.
    if (noneSelected)
        ListBox1->item(focused)->setSelected(true);
    // The main list is cleared completely before the strip's rows are selected in it, so no
    // earlier selection survives.
    for (int row = folder_.RowCount() - 1; row >= 0; --row) {
        folder_.SetItemIndex(row);
        folder_.SetRowSelected(row, false);
    }
    // The two lists can differ in length; only rows present in both are carried over.
    for (int row = std::min(count, folder_.RowCount()) - 1; row >= 0; --row) {
        if (!selected(row))
            continue;
        folder_.SetItemIndex(row);
        folder_.SetRowSelected(row, true);
    }
    // Both loops moved the main list's focus from row to row, so it is set to the wanted row last,
    // before LoadBitmap reads it.
    folder_.SetItemIndex(focused);
    folder_.ThumbListViewClick();
    LoadBitmap();
}

// --- Sliding strip and tool bars ----------------------------------------------------

namespace {

// Switches one direction on and the opposite off; a timer already running in
// that direction goes on counting.
void Slide(TTimer& on, TTimer& off)
{
    if (!on.Enabled)
        on.Enabled = true;
    if (off.Enabled)
        off.Enabled = false;
}

}  // namespace

// Pointer zones for the two panels, each with a pair of opposing timers. In a window 1080 high, y
// above 1040 slides the strip in and y up to 55 slides the bars in; elsewhere the panel in
// question slides out.
void TViewForm::SlideByPointer(int y)
{
    if (y > height() - 40)
        Slide(Timer2, Timer3);
    else
        Slide(Timer3, Timer2);
    if (y <= 55)
        Slide(Timer4, Timer5);
    else
        Slide(Timer5, Timer4);
}

void TViewForm::Timer2Timer()
{
    // The position is tested before each 20 pixel step, so the strip stops at the first position
    // at or above its resting place, and the tick after that switches the timer off.
    if (Panel2->y() > height() - StripHeight)
        Panel2->move(0, Panel2->y() - 20);
    else
        Timer2.Enabled = false;
}

void TViewForm::Timer3Timer()
{
    // The strip counts as hidden once its top reaches the window's bottom edge, the place where
    // FormShow and FormResize park it.
    if (Panel2->y() < height())
        Panel2->move(0, Panel2->y() + 20);
    else
        Timer3.Enabled = false;
}

void TViewForm::Timer4Timer()
{
    // Moves the bars down by 10 pixels a tick until their top reaches 0. A start at -50 takes five
    // moves, and a sixth tick stops the timer.
    if (Panel3->y() < 0)
        Panel3->move(0, Panel3->y() + 10);
    else
        Timer4.Enabled = false;
}

void TViewForm::Timer5Timer()
{
    // The test is on the bottom edge, so the bars go on upwards until no part of them is left in
    // the window.
    if (Panel3->y() + Panel3->height() > 0)
        Panel3->move(0, Panel3->y() - 10);
    else
        Timer5.Enabled = false;
}
