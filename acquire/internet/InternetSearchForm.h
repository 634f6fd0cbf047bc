#pragma once
// "Search Image in Internet": a small tabbed browser that sends a theme word to
// one of ten image search engines, goes to a typed address or runs a web
// search, and collects every picture copied while it is open (the clipboard's
// change notices) and every capture of the visible page into a "Favorites
// List" of previews. The "Find in Internet..." command (InternetCommand.h)
// shows it modally and saves what was collected.
//
// Files: InternetSearchForm.cpp (the window and its addresses),
// InternetSearchTabs.cpp (tabs, browser events, keys), InternetCollection.cpp
// (the collected pictures and their list), StartPage.cpp (the start page).

#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

struct ChosenFileName;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QProgressBar;
class QTabWidget;
class QToolButton;
class TPanel;
class TRadioGroup;
class TWebbrowser;
class QVBoxLayout;
class QHBoxLayout;
class QPainter;

// One collected picture: the full-size 24-bit picture (the list shows it as
// "Image " + its index).
struct CollectedImage {
    std::unique_ptr<TBitmap> picture;
};
using CollectedImageList = std::vector<CollectedImage>;

// The size of a picture's preview in the list: its longer side 100 pixels,
// the other by the rounding of the platform (halves to even); 800 x 100 gives
// 100 x 12.
QSize PreviewSize(int width, int height);

class TInternetSearchForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TInternetSearchForm(QWidget* parent = nullptr);
    ~TInternetSearchForm() override;

    // The name the command proposes before the window shows, and the file
    // name row's choice it reads after the window closed.
    void ProposeName(const QString& name);
    ChosenFileName ChosenName() const;

    // The controls are made with the window's first show.
    // Top bar.
    TButton* ButtonBack;
    TButton* ButtonForward;
    TButton* RefreshButton;
    TButton* StopButton;
    TButton* GoToButton;
    TRadioGroup* RadioGroup1;  // "Select Search": "Template", "User"
    QComboBox* ComboBox1;      // the engines, one picture each
    QComboBox* ComboBox2;      // the themes
    QLineEdit* Edit1;          // the address ("Enter URL")
    TButton* btnSearch;
    QLineEdit* edSearch;
    // Centre.
    QTabWidget* PageControl;
    TWebbrowser* WebBrowser1;
    QToolButton* SpeedButtonScrollTop;
    QToolButton* SpeedButtonScrollBottom;
    TPanel* Panel4;  // the status text
    QProgressBar* ProgressBar1;
    // Right: the collection.
    QToolButton* ToolButton1;  // "Screenshot Visible Page"
    QToolButton* ToolButton2;  // "Delete Image"
    QToolButton* ToolButton3;  // "Delete All Images"
    QToolButton* ToolButton4;  // "Refresh Clipboard"
    QListWidget* ListBox1;     // "Favorites List"
    QMenu* PopupMenu1;         // the list's menu
    QLabel* Label4;            // the size of a collected picture
    // Bottom.
    QLineEdit* Edit2;      // "File Name:"
    QComboBox* ComboBox3;  // "File Extensions:"
    TButton* SaveButton;   // "Save To...", modal result 10
    TButton* CancelButton;
    // The tab menu.
    QMenu* PopupMenu2;
    QAction* CloseTab1;      // "Close Page"
    QAction* DuplicateTab1;  // "Duplicate Page"

    // The engine pictures (ten, 66 x 18) and the start page's picture (one,
    // 244 x 300), drawn at the first show.
    std::vector<QImage> ImageList1;
    std::vector<QImage> ImageList2;

    // The collection the command made; pictures are added to it while the
    // window is open. None: nothing is collected.
    CollectedImageList* CollectedImages = nullptr;

    // Handlers of the window.
    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void GoToButtonClick();
    void Edit1KeyPress(QChar& key);
    void RadioGroup1Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void btnSearchClick();
    void edSearchKeyPress(QChar& key);
    void ButtonBackClick();
    void ButtonForwardClick();
    void RefreshButtonClick();
    void StopButtonClick();
    void SpeedButtonScrollTopClick();
    void SpeedButtonScrollBottomClick();
    // Tabs.
    void PageControlChanging();
    void PageControlChange();
    void PageControlMouseDown(Qt::MouseButton button, const QPoint& position);
    void CloseTab1Click();
    void DuplicateTab1Click();
    // The browser of the active tab, else the remembered one; none when the
    // active tab is empty.
    TWebbrowser* ActiveBrowser() const;
    // A new tab with caption right after the active one, activated, holding a
    // silent browser that loads address (when not blank) before it returns.
    TWebbrowser* NewBrowserPage(const QString& address, const QString& caption);
    // The program-wide key filter (see InternetSearchTabs.cpp); true: handled.
    bool ApplicationEvents1Message(QObject* receiver, QEvent* event);
    // The collection.
    void ClipboardChanged();
    void ListBox1Click();
    void DeleteImage1Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton1Click();
    // Adds a picture to the collection and to the list.
    void AddPicture(const QImage& picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildContents();
    void buildTopBar(QVBoxLayout* layout);
    void buildCentre(QHBoxLayout* layout);
    void buildCollection(QHBoxLayout* layout);
    void buildBottom(QVBoxLayout* layout);
    void connectBrowser(TWebbrowser* browser, bool navigationEvents);
    TWebbrowser* browserOfPage(QWidget* page) const;
    void showStartPage();
    void joinClipboardChain();
    void leaveClipboardChain();
    void showSizeOf(int row);
    void removeCollected(int row);
    void clearPreviews();
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);

    QPointer<TWebbrowser> rememberedBrowser_;
    QPointer<QWidget> previousPage_;
    bool startPageShown_ = false;
    // The list's previews, as drawn at each paint.
    std::vector<QImage> previews_;
    QMetaObject::Connection clipboardChain_;
};
