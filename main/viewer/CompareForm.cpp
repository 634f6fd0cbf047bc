/*
 * Shows two selected pictures side by side, each as a fitted overview above a pane with the
 * picture at full size. FormShow lays out the panes, loads the pictures, fits the overviews and
 * then watches the scroll bars; the navigator frame over each overview marks what the pane below
 * shows. Scrolling moves the frame and dragging the frame scrolls the pane, both through the scale
 * ArrangeSide keeps in the side's layout. The two sides run the same code on their own Side record
 * and scroll independently. FormCloseQuery undoes the scroll connections, so that the next show
 * can make them anew.
 */
#include "main/viewer/CompareForm.h"

#include "formats/exif/ShownPicture.h"
#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/forms/Pointer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor Lime(0, 255, 0);

QWidget* BlackPanel(QWidget* parent, const char* name)
{
    auto* panel = Named(new QWidget(parent), name);
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, Qt::black);
    panel->setPalette(colours);
    return panel;
}

QSplitter* ThinSplitter(Qt::Orientation orientation, QWidget* parent, const char* name)
{
    auto* splitter = Named(new QSplitter(orientation, parent), name);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(4);
    return splitter;
}

}  // namespace

// Fits a pw x ph picture into a W x H pane, keeping its proportions and centring it. A pane of 800
// x 600 gives a 4000 x 2000 picture 800 x 400 at (0, 100), and a 1000 x 2000 one 300 x 600 at
// (250, 0).
OverviewFit FitInPane(int W, int H, int pw, int ph)
{
    OverviewFit fit;
    if (W <= 0 || H <= 0 || pw <= 0 || ph <= 0)
        return fit;
    if (static_cast<long double>(W) / H > static_cast<long double>(pw) / ph) {
        fit.h = H;
        fit.w = int(Round(static_cast<long double>(H) * pw / ph));
        fit.ox = (W - fit.w) / 2;
    } else {
        fit.w = W;
        fit.h = int(Round(static_cast<long double>(W) * ph / pw));
        fit.oy = (H - fit.h) / 2;
    }
    return fit;
}

// --- The navigator frame --------------------------------------------------------------

TNavigatorShape::TNavigatorShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TNavigatorShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Lime);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TNavigatorShape::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(int(event->position().x()), int(event->position().y()));
}

void TNavigatorShape::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(int(event->position().x()), int(event->position().y()));
}

void TNavigatorShape::mouseReleaseEvent(QMouseEvent*)
{
    if (OnMouseUp)
        OnMouseUp();
}

// --- The window -----------------------------------------------------------------------

TCompareForm::TCompareForm(ShownFolderDoor& folder, QWidget* parent)
    : TFirstShowForm(parent, [this] { BuildContents(); }), folder_(folder), limeHandles_([this] {
          // Run by Ensure in FormShow, when BuildContents has made the splitters; at construction
          // they do not exist yet.
          for (QSplitter* splitter : {Splitter3, Splitter1, Splitter2})
              splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: lime; }"));
      })
{
    setObjectName(QStringLiteral("CompareForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void TCompareForm::BuildContents()
{
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    Splitter3 = ThinSplitter(Qt::Horizontal, this, "Splitter3");
    whole->addWidget(Splitter3);

    // The left side rounds the frame's position when its pane is scrolled, the right side cuts the
    // fraction off; WatchScroll makes the choice.
    sides_[0].truncates = false;
    sides_[1].truncates = true;
    Panel6 = BuildSide(sides_[0], "Panel6", "Panel1", "Image1", "Label1", "Shape1", "Panel2", "ScrollBox2", "Image2",
                       Label1);
    Panel7 = BuildSide(sides_[1], "Panel7", "Panel3", "Image3", "Label2", "Shape2", "Panel4", "ScrollBox4", "Image4",
                       Label2);
    Splitter3->addWidget(Panel6);
    Splitter3->addWidget(Panel7);
    // BuildSide puts one splitter into each half, so a search by type finds it; it gets its name
    // here.
    Splitter1 = Panel6->findChild<QSplitter*>();
    Splitter2 = Panel7->findChild<QSplitter*>();
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Panel1 = sides_[0].overview;
    Panel3 = sides_[1].overview;
    Image1 = sides_[0].image;
    Image3 = sides_[1].image;
    Shape1 = sides_[0].shape;
    Shape2 = sides_[1].shape;
    Panel2 = sides_[0].detailPane;
    Panel4 = sides_[1].detailPane;
    ScrollBox2 = sides_[0].scroll;
    ScrollBox4 = sides_[1].scroll;
    Image2 = sides_[0].detail;
    Image4 = sides_[1].detail;

    struct ShapeHandlers {
        TNavigatorShape* shape;
        void (TCompareForm::*down)(int, int);
        void (TCompareForm::*move)(int, int);
        void (TCompareForm::*up)();
    };
    for (const ShapeHandlers& handlers :
         {ShapeHandlers{Shape1, &TCompareForm::Shape1MouseDown, &TCompareForm::Shape1MouseMove,
                        &TCompareForm::Shape1MouseUp},
          ShapeHandlers{Shape2, &TCompareForm::Shape2MouseDown, &TCompareForm::Shape2MouseMove,
                        &TCompareForm::Shape2MouseUp}}) {
        handlers.shape->OnMouseDown = [this, down = handlers.down](int x, int y) { (this->*down)(x, y); };
        handlers.shape->OnMouseMove = [this, move = handlers.move](int x, int y) { (this->*move)(x, y); };
        handlers.shape->OnMouseUp = [this, up = handlers.up] { (this->*up)(); };
    }
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { Splitter2Moved(); });
    connect(Splitter3, &QSplitter::splitterMoved, this, [this] { Splitter3Moved(); });
    Image1->Picture.OnProgress = [this](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                                        const QString&) { Image1Progress(stage, percent); };
    Image3->Picture.OnProgress = [this](TGraphic*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                                        const QString&) { Image3Progress(stage, percent); };

    Panel5 = Named(new TPanel(QStringLiteral("Processing..."), this), "Panel5");
    Panel5->SetColors(Qt::white, Qt::black);
    Panel5->resize(185, 65);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    ViewNavigators1 = Named(PopupMenu1->addAction(QStringLiteral("View Navigators")), "ViewNavigators1");
    ViewNavigators1->setCheckable(true);
    ViewNavigators1->setChecked(true);
    ViewNavigators1->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    Exit1 = Named(PopupMenu1->addAction(QStringLiteral("Exit")), "Exit1");
    Exit1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Added to the window as well, so that the shortcuts work while the menu is closed.
    addActions({ViewNavigators1, Exit1});
    // The item's check has changed by the time it is triggered: the handler
    // takes it back and toggles it itself, as the menu's click handler does.
    connect(ViewNavigators1, &QAction::triggered, this, [this] {
        ViewNavigators1->setChecked(!ViewNavigators1->isChecked());
        ViewNavigators1Click();
    });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
}

TCompareForm::~TCompareForm() = default;

QWidget* TCompareForm::BuildSide(Side& side, const char* panel, const char* overview, const char* image,
                                 const char* label, const char* shape, const char* detailPane, const char* scroll,
                                 const char* detail, QLabel*& labelOut)
{
    QWidget* half = Named(new QWidget(this), panel);
    half->setMinimumWidth(SplitterBound);
    auto* column = new QVBoxLayout(half);
    column->setContentsMargins(0, 0, 0, 0);
    QSplitter* splitter = ThinSplitter(Qt::Vertical, half, "");
    column->addWidget(splitter);

    side.overview = BlackPanel(splitter, overview);
    side.image = Named(new TImage(side.overview), image);
    // Stretched without regard to proportions, because ArrangeSide already gives the image a
    // rectangle of the picture's proportions.
    side.image->Stretch = true;
    side.image->Proportional = false;
    labelOut = Named(new QLabel(side.overview), label);
    labelOut->move(4, 4);
    QPalette colours = labelOut->palette();
    colours.setColor(QPalette::WindowText, Lime);
    labelOut->setPalette(colours);
    // Made after the image and the label, so it lies above them and gets the mouse.
    side.shape = Named(new TNavigatorShape(side.overview), shape);

    side.detailPane = BlackPanel(splitter, detailPane);
    auto* inside = new QVBoxLayout(side.detailPane);
    inside->setContentsMargins(0, 0, 0, 0);
    side.scroll = Named(new QScrollArea(side.detailPane), scroll);
    side.scroll->setFrameShape(QFrame::NoFrame);
    side.scroll->setBackgroundRole(QPalette::Window);
    side.scroll->setPalette(side.detailPane->palette());
    inside->addWidget(side.scroll);
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    side.detail = Named(new TImage(), detail);
    // Drawn pixel for pixel from the top left corner, so a scroll bar's value is a position in the
    // picture.
    side.detail->Stretch = false;
    side.detail->Center = false;
    side.scroll->setWidget(side.detail);
    splitter->addWidget(side.overview);
    splitter->addWidget(side.detailPane);
    return half;
}

// --- Show and close -------------------------------------------------------------------

void TCompareForm::FormShow()
{
    // The base comes first: the splitters, panels and menu used below are made by BuildContents,
    // which the constructor gave it to call.
    TFirstShowForm::FormShow();
    limeHandles_.Ensure();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    setGeometry(0, 0, screen.width(), screen.height());
    Panel5->move((width() - Panel5->width()) / 2, (height() - Panel5->height()) / 2);
    Panel5->show();
    Panel5->raise();
    ArrangePanels();
    ShowNavigators();
    // HandleExceptions keeps an error from leaving this method, so the flag, set after LoadImages
    // returns, tells whether it succeeded.
    bool loaded = false;
    Application->HandleExceptions([this, &loaded] {
        LoadImages();
        loaded = true;
    });
    if (!loaded) {
        // The error has been shown; the window closes as the failed show ends it,
        // with no picture of an earlier comparison and no box left over.
        Panel5->hide();
        ModalResult = mrCancel;
        return;
    }
    ArrangeShape();
    for (Side& side : sides_) {
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            QScrollBar* bar
                = orientation == Qt::Horizontal ? side.scroll->horizontalScrollBar() : side.scroll->verticalScrollBar();
            // actionTriggered comes from the user's scrolling and not from setValue, so DragShape
            // does not set off WatchScroll. At that moment value() is still the old one and
            // sliderPosition() the new. The connections are kept so that FormCloseQuery can drop
            // them; otherwise each show would add another set.
            side.watchers.push_back(connect(bar, &QScrollBar::actionTriggered, this, [this, &side, orientation, bar] {
                WatchScroll(side, orientation, bar->sliderPosition());
            }));
        }
    }
    Application->ProcessMessages();
}

void TCompareForm::FormCloseQuery(bool& canClose)
{
    Panel5->show();
    for (Side& side : sides_) {
        for (const QMetaObject::Connection& watcher : side.watchers)
            disconnect(watcher);
        side.watchers.clear();
        // Ends a drag still under way, so that the window does not come back with one half done.
        ReleaseShape(side);
    }
    canClose = true;
}

void TCompareForm::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        Close();
}

void TCompareForm::keyPressEvent(QKeyEvent* event) { FormKeyDown(event->key()); }

void TCompareForm::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->popup(event->globalPos()); }

void TCompareForm::Exit1Click() { Close(); }

void TCompareForm::ViewNavigators1Click()
{
    ViewNavigators1->setChecked(!ViewNavigators1->isChecked());
    ShowNavigators();
    ArrangeShape();
}

// --- Layout ---------------------------------------------------------------------------

void TCompareForm::ArrangePanels()
{
    // The handle's width is not part of the sizes: a 1920 wide window with a 4 pixel handle splits
    // 1916 into 960 and 956.
    const int total = Splitter3->width() - Splitter3->handleWidth();
    Splitter3->setSizes({width() / 2, std::max(0, total - width() / 2)});
    for (QSplitter* splitter : {Splitter1, Splitter2}) {
        const int height = splitter->height() - splitter->handleWidth();
        splitter->setSizes({height - height / 2, height / 2});
    }
    for (Side& side : sides_) {
        side.scroll->horizontalScrollBar()->setValue(0);
        side.scroll->verticalScrollBar()->setValue(0);
        side.detail->move(0, 0);
    }
}

void TCompareForm::ShowNavigators()
{
    const bool shown = ViewNavigators1->isChecked();
    for (Side& side : sides_) {
        side.scroll->horizontalScrollBar()->setValue(0);
        side.scroll->verticalScrollBar()->setValue(0);
        // isVisibleTo asks whether the pane itself is hidden, whatever the window's own state; a
        // side already as wanted keeps its sizes.
        if (side.detailPane->isVisibleTo(this) == shown)
            continue;
        // The overview takes the full height; the detail pane comes back at the
        // height it had.
        auto* splitter = static_cast<QSplitter*>(side.overview->parentWidget());
        const int height = splitter->height();
        if (!shown)
            side.detailHeight = side.detailPane->height();
        side.detailPane->setVisible(shown);
        side.shape->setVisible(shown);
        splitter->refresh();
        // With a height of 1080, a 4 pixel handle and 400 kept for the detail pane, the overview
        // gets 676.
        if (shown)
            splitter->setSizes({std::max(0, height - splitter->handleWidth() - side.detailHeight), side.detailHeight});
        else
            splitter->setSizes({height, 0});
    }
}

void TCompareForm::LoadImages()
{
    for (Side& side : sides_) {
        side.image->ClearPicture();
        side.detail->ClearPicture();
    }
    Label1->clear();
    Label2->clear();
    int found = 0;
    ShownFolderDoor* folder = &folder_;
    const std::vector<SelectedEntry> selected = folder ? folder->SelectedEntries() : std::vector<SelectedEntry>();
    // The selection is walked from its end: the last file goes to the right side, the one before
    // it to the left. Of rows 2, 5 and 9 the right shows 9, the left 5, and 2 is left out; a
    // single file goes right.
    for (auto entry = selected.rbegin(); entry != selected.rend() && found < 2; ++entry) {
        Side& side = sides_[size_t(1 - found)];
        const QString& name = entry->name;
        LoadShownPicture(side.image->Picture, folder->ShownCatalogue().CurrentFolder() + name);
        // The file is read once; the full size view takes the picture from the overview.
        side.detail->Picture.Assign(side.image->Picture.Graphic());
        side.detail->resize(side.detail->Picture.Width(), side.detail->Picture.Height());
        (found == 0 ? Label2 : Label1)->setText(name);
        (found == 0 ? Label2 : Label1)->adjustSize();
        ++found;
    }
    Panel5->hide();
}

void TCompareForm::ArrangeSide(Side& side)
{
    // Keeps the picture's size and its fit in the side's layout, which scrolling and dragging use
    // to convert between overview and picture.
    SideLayout& layout = side.layout;
    layout.pw = side.image->Picture.Width();
    layout.ph = side.image->Picture.Height();
    layout.fit = FitInPane(side.overview->width(), side.overview->height(), layout.pw, layout.ph);
    const OverviewFit& fit = layout.fit;
    side.image->setGeometry(fit.ox, fit.oy, fit.w, fit.h);
    if (layout.pw <= 0 || layout.ph <= 0)
        return;
    // The navigator frames the part of the picture the detail pane shows.
    const long double detailWidth = side.detailPane->width() - 18;
    const long double detailHeight = side.detailPane->height() - 18;
    // The frame is the pane's size in overview pixels: a pane 818 wide counts as 800, and with a
    // 4000 wide picture fitted to 800 the frame is 160. It is held to the fitted size, as a
    // picture smaller than the pane is wholly in view.
    const int width = std::min<int>(fit.w, int(Round(detailWidth * fit.w / layout.pw)));
    const int height = std::min<int>(fit.h, int(Round(detailHeight * fit.h / layout.ph)));
    // Put at the top left of the fitted picture, whatever the scroll position; the splitter
    // handlers follow with PlaceShapeFromScroll.
    side.shape->setGeometry(fit.ox, fit.oy, std::max(0, width), std::max(0, height));
    side.shape->raise();
}

void TCompareForm::ArrangeShape()
{
    for (Side& side : sides_)
        ArrangeSide(side);
}

// --- Scroll watchers and splitters ------------------------------------------------------

void TCompareForm::WatchScroll(Side& side, Qt::Orientation orientation, int position)
{
    // Moves the frame to match a scroll position: with 2000 picture rows shown in 400, position
    // 500 puts it 100 below the fitted picture's top, which itself lies at oy.
    const SideLayout& layout = side.layout;
    const OverviewFit& fit = layout.fit;
    if (fit.w <= 0 || fit.h <= 0)
        return;
    // A position of 100.6 becomes 101 on the left side and 100 on the right.
    auto place = [&side](long double value) { return int(side.truncates ? Trunc(value) : Round(value)); };
    if (orientation == Qt::Vertical)
        side.shape->move(side.shape->x(), place(position / (static_cast<long double>(layout.ph) / fit.h)) + fit.oy);
    else
        side.shape->move(place(position / (static_cast<long double>(layout.pw) / fit.w)) + fit.ox, side.shape->y());
}

void TCompareForm::PlaceShapeFromScroll(Side& side)
{
    const SideLayout& layout = side.layout;
    if (layout.pw <= 0 || layout.ph <= 0)
        return;
    // Taken from value(), as no scroll action is in progress, with the fraction cut off on both
    // sides.
    const long double x = side.scroll->horizontalScrollBar()->value();
    const long double y = side.scroll->verticalScrollBar()->value();
    side.shape->move(int(Trunc(x * layout.fit.w / layout.pw)) + layout.fit.ox,
                     int(Trunc(y * layout.fit.h / layout.ph)) + layout.fit.oy);
}

void TCompareForm::ClampSplitter(QSplitter* splitter, int total)
{
    QList<int> sizes = splitter->sizes();
    // Too small a total has no room for two panes of SplitterBound, and std::clamp needs a lower
    // limit not above the upper.
    if (sizes.size() < 2 || total < 2 * SplitterBound)
        return;
    const int first = std::clamp(sizes[0], SplitterBound, total - SplitterBound);
    if (first == sizes[0])
        return;
    // The second pane takes up the difference, so the sum stays: were the bound 100, sizes 40 and
    // 960 would become 100 and 900. setSizes sends no splitterMoved, so the handlers are not
    // called again.
    splitter->setSizes({first, sizes[0] + sizes[1] - first});
}

void TCompareForm::Splitter1Moved()
{
    // The order matters: the limit settles the pane sizes, ArrangeShape fits to them and puts the
    // frames at the top left, and PlaceShapeFromScroll then moves them to the scrolled part.
    ClampSplitter(Splitter1, Panel6->height());
    ArrangeShape();
    for (Side& side : sides_)
        PlaceShapeFromScroll(side);
}

void TCompareForm::Splitter2Moved()
{
    ClampSplitter(Splitter2, Panel7->height());
    ArrangeShape();
    for (Side& side : sides_)
        PlaceShapeFromScroll(side);
}

void TCompareForm::Splitter3Moved()
{
    ClampSplitter(Splitter3, width());
    ArrangeShape();
    for (Side& side : sides_)
        PlaceShapeFromScroll(side);
}

// --- Navigator dragging -------------------------------------------------------------------

void TCompareForm::PressShape(Side& side, int x, int y)
{
    side.shape->setCursor(Qt::SizeAllCursor);
    side.dragging = true;
    side.leftAllowed = side.rightAllowed = side.upAllowed = side.downAllowed = true;
    side.press = QPoint(x, y);
}

void TCompareForm::DragShape(Side& side, int x, int y)
{
    if (!side.dragging)
        return;
    const SideLayout& layout = side.layout;
    const OverviewFit& fit = layout.fit;
    if (fit.w <= 0 || fit.h <= 0)
        return;
    TNavigatorShape& shape = *side.shape;
    QScrollBar& horizontal = *side.scroll->horizontalScrollBar();
    QScrollBar& vertical = *side.scroll->verticalScrollBar();
    // The reverse of WatchScroll's scale: a frame 100 pixels into a picture of 4000 fitted to 800
    // scrolls to 500.
    auto scrollX
        = [&] { horizontal.setValue(int(Trunc(static_cast<long double>(shape.x() - fit.ox) * layout.pw / fit.w))); };
    auto scrollY
        = [&] { vertical.setValue(int(Trunc(static_cast<long double>(shape.y() - fit.oy) * layout.ph / fit.h))); };
    // Measured inside the frame: once the frame has moved by dx the pointer is over the pressed
    // point again, so the next event brings just the new movement.
    const int dx = x - side.press.x();
    const int dy = y - side.press.y();
    if (dx < 0 && side.leftAllowed) {
        shape.move(shape.x() + dx, shape.y());
        side.rightAllowed = true;
        // Called before the frame is held to the edge; a position beyond it is limited by the
        // scroll bar's own range.
        scrollX();
        // Past the edge the frame is set back onto it, the pointer is nudged one pixel inwards and
        // this direction is shut until the frame moves the other way or is pressed anew. The
        // return leaves the vertical part to the next event.
        if (shape.x() < fit.ox) {
            shape.move(fit.ox, shape.y());
            MovePointerBy(1, 0);
            side.leftAllowed = false;
            return;
        }
    }
    if (dx > 0 && side.rightAllowed) {
        shape.move(shape.x() + dx, shape.y());
        side.leftAllowed = true;
        scrollX();
        // Reaching the edge already counts here: a frame 160 wide in a picture fitted to 800 stops
        // at 640 from its left.
        if (shape.x() + shape.width() - fit.ox >= fit.w) {
            shape.move(fit.ox + fit.w - shape.width(), shape.y());
            MovePointerBy(-1, 0);
            side.rightAllowed = false;
            return;
        }
    }
    // Reached when the horizontal part did not end at an edge, so a diagonal drag can move the
    // frame both ways in one event.
    if (dy < 0 && side.upAllowed) {
        shape.move(shape.x(), shape.y() + dy);
        side.downAllowed = true;
        scrollY();
        if (shape.y() < fit.oy) {
            shape.move(shape.x(), fit.oy);
            MovePointerBy(0, 1);
            side.upAllowed = false;
            return;
        }
    }
    if (dy > 0 && side.downAllowed) {
        shape.move(shape.x(), shape.y() + dy);
        side.upAllowed = true;
        scrollY();
        if (shape.y() + shape.height() - fit.oy >= fit.h) {
            shape.move(shape.x(), fit.oy + fit.h - shape.height());
            MovePointerBy(0, -1);
            side.downAllowed = false;
        }
    }
}

void TCompareForm::ReleaseShape(Side& side)
{
    side.shape->unsetCursor();
    side.dragging = false;
    side.leftAllowed = side.rightAllowed = side.upAllowed = side.downAllowed = false;
}

void TCompareForm::Shape1MouseDown(int x, int y) { PressShape(sides_[0], x, y); }
void TCompareForm::Shape1MouseMove(int x, int y) { DragShape(sides_[0], x, y); }
void TCompareForm::Shape1MouseUp() { ReleaseShape(sides_[0]); }
void TCompareForm::Shape2MouseDown(int x, int y) { PressShape(sides_[1], x, y); }
void TCompareForm::Shape2MouseMove(int x, int y) { DragShape(sides_[1], x, y); }
void TCompareForm::Shape2MouseUp() { ReleaseShape(sides_[1]); }

// --- Loading progress -------------------------------------------------------------------

void TCompareForm::Progress(int percent)
{
    // repaint draws at once instead of waiting for the event queue. From 96 percent on the panel
    // goes; the next picture's progress brings it back.
    Panel5->show();
    Panel5->raise();
    Panel5->repaint();
    if (percent >= 96)
        Panel5->hide();
}

void TCompareForm::Image1Progress(int, int percent) { Progress(percent); }
void TCompareForm::Image3Progress(int, int percent) { Progress(percent); }
