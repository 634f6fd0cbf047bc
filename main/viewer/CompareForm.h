#pragma once
// TCompareForm, "Compare Images": two selected pictures side by side over the
// whole screen. Each side shows an overview (the whole picture fitted into its
// pane, the file name and a lime navigator frame) above a detail pane (the
// picture at full size in a scroll box). Dragging a navigator scrolls its
// detail pane; scrolling the detail pane moves the navigator.

#include "platform/forms/Controls.h"
#include "platform/forms/FirstShow.h"
#include "platform/forms/FirstShowForm.h"

#include <QMetaObject>
#include <QPoint>
#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class ShownFolderDoor;

// Where a picture of pw x ph goes in an overview pane of W x H: fitted with its
// proportions kept and centred on the spare axis.
struct OverviewFit {
    int w = 0, h = 0, ox = 0, oy = 0;
};
OverviewFit FitInPane(int W, int H, int pw, int ph);

// The navigator frame: a lime rectangle without fill that reports presses,
// moves and releases in its own coordinates.
class TNavigatorShape : public QWidget {
    Q_OBJECT
public:
    explicit TNavigatorShape(QWidget* parent = nullptr);
    std::function<void(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void()> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TCompareForm : public TFirstShowForm {
    Q_OBJECT
public:
    // The window compares the two last selected entries of the shown folder.
    explicit TCompareForm(ShownFolderDoor& folder, QWidget* parent = nullptr);
    ~TCompareForm() override;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyDown(int key);
    void Exit1Click();
    void ViewNavigators1Click();

    // Loads the two highest selected entries of the main list: the highest on
    // the right, the next on the left. Raises the picture registry's error.
    void LoadImages();
    void ArrangePanels();
    void ArrangeShape();

    // The navigators; (x, y) in the frame's own coordinates.
    void Shape1MouseDown(int x, int y);
    void Shape1MouseMove(int x, int y);
    void Shape1MouseUp();
    void Shape2MouseDown(int x, int y);
    void Shape2MouseMove(int x, int y);
    void Shape2MouseUp();
    void Splitter1Moved();
    void Splitter2Moved();
    void Splitter3Moved();
    void Image1Progress(int stage, int percent);
    void Image3Progress(int stage, int percent);

    // --- Controls (named as the window names them), made with the first show ---------------------
    QSplitter* Splitter3;  // between the sides
    QWidget* Panel6;       // left side: Splitter1 between Panel1 and Panel2
    QWidget* Panel7;       // right side: Splitter2 between Panel3 and Panel4
    QSplitter* Splitter1;
    QSplitter* Splitter2;
    QWidget* Panel1;
    QWidget* Panel3;
    TImage* Image1;
    TImage* Image3;
    QLabel* Label1;
    QLabel* Label2;
    TNavigatorShape* Shape1;
    TNavigatorShape* Shape2;
    QWidget* Panel2;
    QWidget* Panel4;
    QScrollArea* ScrollBox2;
    QScrollArea* ScrollBox4;
    TImage* Image2;
    TImage* Image4;
    TPanel* Panel5;  // "Processing..."
    QMenu* PopupMenu1;
    QAction* ViewNavigators1;
    QAction* Exit1;

    static constexpr int SplitterBound = 200;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A side's picture size and where its overview shows it.
    struct SideLayout {
        int pw = 0, ph = 0;
        OverviewFit fit;
    };
    // One side's controls, layout and navigator drag.
    struct Side {
        QWidget* overview;
        TImage* image;
        QWidget* detailPane;
        QScrollArea* scroll;
        TImage* detail;
        TNavigatorShape* shape;
        bool truncates;  // the scroll watcher's rounding: trunc (right side) or round
        SideLayout layout;
        int detailHeight = 0;  // the detail pane's height while hidden
        bool dragging = false;
        QPoint press;
        bool leftAllowed = false, rightAllowed = false, upAllowed = false, downAllowed = false;
        std::vector<QMetaObject::Connection> watchers;
    };
    void BuildContents();
    QWidget* BuildSide(Side& side, const char* panel, const char* overview, const char* image, const char* label,
                       const char* shape, const char* detailPane, const char* scroll, const char* detail,
                       QLabel*& labelOut);
    void ShowNavigators();
    void PressShape(Side& side, int x, int y);
    void DragShape(Side& side, int x, int y);
    void ReleaseShape(Side& side);
    void ArrangeSide(Side& side);
    // The scroll watcher: the navigator follows its detail pane's scroll.
    void WatchScroll(Side& side, Qt::Orientation orientation, int position);
    void PlaceShapeFromScroll(Side& side);
    void ClampSplitter(QSplitter* splitter, int total);
    void Progress(int percent);

    ShownFolderDoor& folder_;
    std::array<Side, 2> sides_;
    // The splitters' lime handles, drawn from the first show on.
    FirstShowContents limeHandles_;
};
