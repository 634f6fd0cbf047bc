/*
 * Builds the search window and carries its browser pages through each opening. The widgets are
 * made by BuildContents, apart from the window itself, and are kept between openings. FormShow
 * resets the browser state, installs the key filter and joins the clipboard; FormActivate then
 * loads the start page once; FormCloseQuery clears pages and entries, and FormClose removes the
 * filter and the clipboard connection. Template and typed addresses meet in GoToButtonClick, while
 * the navigation buttons act on whatever ActiveBrowser returns. The collected pictures belong to
 * the code that opens the window, which reads the chosen name after it has closed.
 */
#include "acquire/internet/InternetSearchForm.h"

#include "acquire/internet/SearchTemplates.h"
#include "acquire/internet/StartPage.h"
#include "acquire/internet/WebBrowser.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/NameKeyFilter.h"
#include "main/newpicture/NewPicture.h"
#include "platform/core/Paths.h"
#include "platform/forms/Controls.h"
#include "platform/forms/RadioGroup.h"
#include "platform/forms/StandardIcon.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace {

const QString WindowCaption = QStringLiteral("Search Image in Internet");

TButton* BarButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = Named(new TButton(caption, parent), name);
    // In a dialog Qt lets an auto-default button answer Enter. Enter in the edit fields has its
    // own handlers here, so it must not press a button as well.
    button->setAutoDefault(false);
    return button;
}

// The hint is both text and tooltip; buildCollection reads the tooltip back as the caption of the
// matching menu entry.
QToolButton* ToolButton(const char* name, const QString& hint, QWidget* parent)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(hint);
    button->setToolTip(hint);
    return button;
}

}  // namespace

// Sets up only the window itself and gives the base class BuildContents to call later. Until that
// has run, the widget members must not be used.
TInternetSearchForm::TInternetSearchForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("InternetSearchForm"));
    setWindowTitle(WindowCaption);
    setSizeGripEnabled(true);
    setMinimumSize(720, 600);
    resize(723, 677);
}

void TInternetSearchForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    buildTopBar(layout);
    auto* middle = new QHBoxLayout;
    buildCentre(middle);
    buildCollection(middle);
    layout->addLayout(middle, 1);
    buildBottom(layout);
    // Applies the first Template or User state. It has to follow buildTopBar, which creates the
    // three fields it enables or disables.
    RadioGroup1Click();
}

// Covers a window destroyed while still open; Qt ignores the removal of a filter that is not
// installed.
TInternetSearchForm::~TInternetSearchForm() { qApp->removeEventFilter(this); }

void TInternetSearchForm::buildTopBar(QVBoxLayout* layout)
{
    // Two rows: the buttons and the web search, then the choice of address.
    auto* bar = new QHBoxLayout;
    auto* choice = new QHBoxLayout;
    ButtonBack = BarButton("ButtonBack", QStringLiteral("Back"), this);
    ButtonForward = BarButton("ButtonForward", QStringLiteral("Forward"), this);
    RefreshButton = BarButton("RefreshButton", QStringLiteral("Refresh"), this);
    StopButton = BarButton("StopButton", QStringLiteral("Stop"), this);
    GoToButton = BarButton("GoToButton", QStringLiteral("Go!"), this);
    for (TButton* button : {ButtonBack, ButtonForward, RefreshButton, StopButton, GoToButton})
        bar->addWidget(button);
    connect(ButtonBack, &QPushButton::clicked, this, [this] { ButtonBackClick(); });
    connect(ButtonForward, &QPushButton::clicked, this, [this] { ButtonForwardClick(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshButtonClick(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
    connect(GoToButton, &QPushButton::clicked, this, [this] { GoToButtonClick(); });

    RadioGroup1 = Named(
        new TRadioGroup(QStringLiteral("Select Search"), {QStringLiteral("Template"), QStringLiteral("User")}, this),
        "RadioGroup1");
    // Set before OnClick is assigned, because the handler touches Edit1 and the two combo boxes,
    // which do not exist yet at this point.
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
    choice->addWidget(RadioGroup1);

    auto* templateBox = Named(new QGroupBox(QStringLiteral("Template"), this), "GroupBox1");
    auto* templateGrid = new QGridLayout(templateBox);
    templateGrid->addWidget(new QLabel(QStringLiteral("Search Engine"), templateBox), 0, 0);
    ComboBox1 = Named(new QComboBox(templateBox), "ComboBox1");
    ComboBox1->setIconSize(QSize(66, 18));
    ComboBox1->setMinimumWidth(110);
    ComboBox1->setItemDelegate(new DrawItemDelegate(
        22,
        [this](QPainter& painter, int index, const QRect& rect, bool selected) {
            if (selected)
                painter.fillRect(rect, palette().highlight());
            // The row number is the index into ImageList1, which stays empty until the first
            // FormShow, hence the range check. The picture is 18 pixels high: in a rect 22 high it
            // starts 2 pixels down.
            if (index >= 0 && index < int(ImageList1.size()))
                painter.drawImage(rect.topLeft() + QPoint(2, (rect.height() - 18) / 2), ImageList1[index]);
        },
        ComboBox1));
    templateGrid->addWidget(ComboBox1, 1, 0);
    templateGrid->addWidget(new QLabel(QStringLiteral("Themes"), templateBox), 0, 1);
    ComboBox2 = Named(new QComboBox(templateBox), "ComboBox2");
    ComboBox2->addItems(SearchThemes());
    ComboBox2->setMinimumWidth(150);
    templateGrid->addWidget(ComboBox2, 1, 1);
    // activated comes only from the user's choice, also when the same entry is picked again. The
    // setCurrentIndex calls in FormShow and FormCloseQuery therefore start no search.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    choice->addWidget(templateBox);

    auto* userBox = Named(new QGroupBox(QStringLiteral("User"), this), "GroupBox2");
    auto* userLayout = new QVBoxLayout(userBox);
    userLayout->addWidget(new QLabel(QStringLiteral("Enter URL"), userBox));
    Edit1 = Named(new QLineEdit(userBox), "Edit1");
    Edit1->setMinimumWidth(180);
    userLayout->addWidget(Edit1);
    // Enter arrives as a signal without a character, so one is made up for the key handler, which
    // expects a key it can change.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        QChar enter('\r');
        Edit1KeyPress(enter);
    });
    choice->addWidget(userBox, 1);

    auto* searchBox = Named(new QGroupBox(QStringLiteral("Search:"), this), "GroupBox3");
    auto* searchLayout = new QHBoxLayout(searchBox);
    btnSearch = BarButton("btnSearch", QStringLiteral("Search"), searchBox);
    btnSearch->setToolTip(QStringLiteral("Search the web with Google"));
    edSearch = Named(new QLineEdit(searchBox), "edSearch");
    edSearch->setMinimumWidth(150);
    searchLayout->addWidget(btnSearch);
    searchLayout->addWidget(edSearch);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] {
        QChar enter('\r');
        edSearchKeyPress(enter);
    });
    bar->addWidget(searchBox, 1);
    layout->addLayout(bar);
    layout->addLayout(choice);
}

void TInternetSearchForm::buildCentre(QHBoxLayout* layout)
{
    auto* centre = new QVBoxLayout;
    PageControl = Named(new QTabWidget(this), "PageControl");
    auto* firstPage = Named(new QWidget(PageControl), "TabSheet1");
    auto* firstLayout = new QVBoxLayout(firstPage);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = Named(new TWebbrowser(firstPage), "WebBrowser1");
    firstLayout->addWidget(WebBrowser1);
    PageControl->addTab(firstPage, QStringLiteral("Web Browser"));
    connectBrowser(WebBrowser1, true);
    // Set before currentChanged is connected. Adding the first tab already changes the current
    // page, and neither handler should run for that.
    previousPage_ = firstPage;
    // Qt reports the change after it has happened, so PageControlChanging already finds the new
    // page current, and both handlers run one after the other.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        PageControlChanging();
        PageControlChange();
    });
    // Makes the tab bar send a signal for a context menu request instead of handling it itself;
    // the position is in the tab bar's coordinates.
    PageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { PageControlMouseDown(Qt::RightButton, position); });
    centre->addWidget(PageControl, 1);

    auto* scrollBar = new QHBoxLayout;
    SpeedButtonScrollTop = ToolButton("SpeedButtonScrollTop", QStringLiteral("Scroll to Top"), this);
    SpeedButtonScrollBottom = ToolButton("SpeedButtonScrollBottom", QStringLiteral("Scroll to Bottom"), this);
    connect(SpeedButtonScrollTop, &QToolButton::clicked, this, [this] { SpeedButtonScrollTopClick(); });
    connect(SpeedButtonScrollBottom, &QToolButton::clicked, this, [this] { SpeedButtonScrollBottomClick(); });
    scrollBar->addWidget(SpeedButtonScrollTop);
    scrollBar->addWidget(SpeedButtonScrollBottom);
    scrollBar->addStretch(1);
    centre->addLayout(scrollBar);

    auto* statusBar = new QHBoxLayout;
    Panel4 = Named(new TPanel(QString(), this), "Panel4");
    Panel4->setMinimumHeight(20);
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setVisible(false);
    statusBar->addWidget(Panel4, 1);
    statusBar->addWidget(ProgressBar1);
    centre->addLayout(statusBar);

    PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
    CloseTab1 = PopupMenu2->addAction(QStringLiteral("Close Page"));
    CloseTab1->setObjectName(QStringLiteral("CloseTab1"));
    PopupMenu2->setDefaultAction(CloseTab1);
    DuplicateTab1 = PopupMenu2->addAction(QStringLiteral("Duplicate Page"));
    DuplicateTab1->setObjectName(QStringLiteral("DuplicateTab1"));
    connect(CloseTab1, &QAction::triggered, this, [this] { CloseTab1Click(); });
    connect(DuplicateTab1, &QAction::triggered, this, [this] { DuplicateTab1Click(); });
    layout->addLayout(centre, 1);
}

void TInternetSearchForm::buildCollection(QHBoxLayout* layout)
{
    auto* side = new QVBoxLayout;
    auto* hint = Named(
        new QLabel(QStringLiteral("Choose \"Copy\" from image popup menu to copy it into Favorites list"), this),
        "Label1");
    hint->setWordWrap(true);
    hint->setFixedWidth(150);
    side->addWidget(hint);
    auto* tools = new QHBoxLayout;
    ToolButton1 = ToolButton("ToolButton1", QStringLiteral("Screenshot Visible Page"), this);
    ToolButton2 = ToolButton("ToolButton2", QStringLiteral("Delete Image"), this);
    ToolButton3 = ToolButton("ToolButton3", QStringLiteral("Delete All Images"), this);
    ToolButton4 = ToolButton("ToolButton4", QStringLiteral("Refresh Clipboard"), this);
    // One table feeds both the tool buttons and the list's context menu, so an action added here
    // appears in both with the same handler.
    const std::vector<std::pair<QToolButton*, std::function<void()>>> handlers = {
        {ToolButton1, [this] { ToolButton1Click(); }},
        {ToolButton2, [this] { DeleteImage1Click(); }},
        {ToolButton3, [this] { ToolButton3Click(); }},
        {ToolButton4, [this] { ToolButton4Click(); }},
    };
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    for (const auto& [button, handler] : handlers) {
        button->setIcon(StandardIcon(button == ToolButton1       ? QStyle::SP_DesktopIcon
                                         : button == ToolButton4 ? QStyle::SP_BrowserReload
                                                                 : QStyle::SP_TrashIcon));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // connect keeps its own copy of the handler, so the table may go away when this method
        // returns.
        connect(button, &QToolButton::clicked, this, handler);
        connect(PopupMenu1->addAction(button->toolTip()), &QAction::triggered, this, handler);
        tools->addWidget(button);
    }
    side->addLayout(tools);
    side->addWidget(Named(new QLabel(QStringLiteral("Favorites List"), this), "Label3"));
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    ListBox1->setFixedWidth(150);
    ListBox1->setItemDelegate(new DrawItemDelegate(
        110,
        [this](QPainter& painter, int index, const QRect& rect, bool selected) {
            ListBox1DrawItem(painter, index, rect, selected);
        },
        ListBox1));
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling widget such as the list Qt gives the position relative to the viewport, so
    // the viewport has to map it to the screen.
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(position)); });
    // Selecting a row from code does not send itemClicked, so AddPicture and DeleteImage1Click set
    // the size label themselves.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    side->addWidget(ListBox1, 1);
    Label4 = Named(new QLabel(this), "Label4");
    side->addWidget(Label4);
    layout->addLayout(side);
}

void TInternetSearchForm::buildBottom(QVBoxLayout* layout)
{
    // Centred horizontally whatever the window's width.
    auto* row = new QHBoxLayout;
    auto* box = Named(new QGroupBox(QStringLiteral("Enter Images File Name"), this), "GroupBox4");
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->addWidget(new QLabel(QStringLiteral("File Name:"), box));
    Edit2 = Named(new QLineEdit(box), "Edit2");
    InstallKeyPressHandler(Edit2, NameKeyPress);
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        QChar enter('\r');
        Edit1KeyPress(enter);
    });
    boxLayout->addWidget(Edit2);
    boxLayout->addWidget(new QLabel(QStringLiteral("File Extensions:"), box));
    ComboBox3 = Named(new QComboBox(box), "ComboBox3");
    QStringList captions = FileExtensionCaptions();
    // Rewords three captions in place without moving them. FileExtensionCaptions must return at
    // least eight entries for these indexes to exist.
    captions[5] = QStringLiteral("TARGA Images (*.tga)");
    captions[6] = QStringLiteral("TIFF Images (*.tif)");
    captions[7] = QStringLiteral("Photoshop Images (*.psd)");
    ComboBox3->addItems(captions);
    boxLayout->addWidget(ComboBox3);
    SaveButton = BarButton("SaveButton", QStringLiteral("Save To..."), box);
    SaveButton->ModalResult = 10;
    CancelButton = BarButton("CancelButton", QStringLiteral("Cancel"), box);
    // InternetButtonClick saves into a chosen folder only when ShowModal returns mrSaveTo.
    // Cancelling with pictures collected takes its other branch, which saves none of them.
    CancelButton->ModalResult = mrCancel;
    boxLayout->addWidget(SaveButton);
    boxLayout->addWidget(CancelButton);
    row->addStretch(1);
    row->addWidget(box);
    row->addStretch(1);
    layout->addLayout(row);
}

void TInternetSearchForm::FormShow()
{
    TFirstShowForm::FormShow();
    // Centres the window on the part of the screen that task bars leave free. With an area of 1920
    // x 1040 at the origin and a window of 723 x 677, it moves to 959 - 361 = 598 and 519 - 338 =
    // 181.
    move(screen()->availableGeometry().center() - rect().center());
    // Drawn at the first show: the window is made at program start.
    if (ImageList1.empty()) {
        // Keeps the order of SearchEngines, so that a row of ComboBox1 is also the engine's
        // number, which GoToButtonClick passes to SearchAddress.
        for (const SearchEngine& engine : SearchEngines())
            ImageList1.push_back(EnginePicture(engine.name));
        // Filled together with ImageList1, so the one test above covers both; showStartPage takes
        // the front of this list and needs it not to be empty.
        ImageList2.push_back(StartPicture());
    }
    // The key filter acts only while the window is the active one, so it
    // watches the program's events only while the window is open.
    qApp->installEventFilter(this);
    // WebBrowser1 outlives each opening, so what it and the window remember from the last one is
    // reset here.
    rememberedBrowser_ = WebBrowser1;
    WebBrowser1->CanGoBack = false;
    WebBrowser1->CanGoForward = false;
    WebBrowser1->ForgetCommandStates();
    WebBrowser1->ShortTitle.clear();
    ComboBox1->clear();
    for (int i = 0; i < int(ImageList1.size()); ++i)
        ComboBox1->addItem(QIcon(QPixmap::fromImage(ImageList1[i])), QString());
    ComboBox1->setCurrentIndex(0);
    // Lets the next FormActivate load the start page again.
    startPageShown_ = false;
    // The collection: the clipboard emptied first, then its notices followed.
    joinClipboardChain();
}

void TInternetSearchForm::FormActivate()
{
    // Once per opening: a later activation (after a message box, or coming
    // back from another program) keeps the user's page.
    if (startPageShown_)
        return;
    // Set before the page is loaded, so that an activation arriving meanwhile does not load it a
    // second time.
    startPageShown_ = true;
    showStartPage();
}

void TInternetSearchForm::showStartPage()
{
    const QString page = EnsureStartPage(ImageList2.front());
    // An empty path from EnsureStartPage loads nothing and leaves the browser as it is.
    if (!page.isEmpty())
        WebBrowser1->Navigate(QUrl::fromLocalFile(ToNativePath(page)).toString());
}

// Returns the window to its opening state for the next use. canClose is not touched, so this
// method never refuses the closing. Edit2 and ComboBox3 are left alone, because ChosenName reads
// them afterwards.
void TInternetSearchForm::FormCloseQuery(bool& canClose)
{
    // Runs from the last page down, so that removing one does not shift those still to be visited,
    // and stops before page 0, which holds WebBrowser1.
    for (int i = PageControl->count() - 1; i > 0; --i) {
        QWidget* page = PageControl->widget(i);
        if (browserOfPage(page)) {
            // removeTab only detaches the page, so it is deleted separately. Detaching comes
            // first: if it changes the current page, the handlers run while this page still
            // exists.
            PageControl->removeTab(i);
            delete page;
        }
    }
    // Cleared so that it cannot go on pointing to the browser of a page just deleted.
    rememberedBrowser_ = nullptr;
    WebBrowser1->Stop();
    // Replaces the last page, so that it does not stay loaded in the hidden window.
    WebBrowser1->Navigate(QStringLiteral("about:blank"));
    PageControl->setTabText(0, QStringLiteral("Web Browser"));
    Edit1->clear();
    edSearch->clear();
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    RadioGroup1->SetItemIndex(0);
    for (TButton* button : {ButtonBack, ButtonForward, RefreshButton, StopButton})
        button->setEnabled(true);
    setWindowTitle(WindowCaption);
    clearPreviews();
    Label4->clear();
}

// Undoes what FormShow set up. Otherwise the closed window would go on receiving the program's
// events and clipboard notices.
void TInternetSearchForm::FormClose()
{
    qApp->removeEventFilter(this);
    leaveClipboardChain();
}

void TInternetSearchForm::GoToButtonClick()
{
    // Item 0 builds the address from the chosen engine and theme; otherwise the typed text is used
    // as it stands.
    const QString address = RadioGroup1->ItemIndex() == 0
        ? SearchAddress(ComboBox1->currentIndex(), ComboBox2->currentText())
        : Edit1->text();
    TWebbrowser* browser = ActiveBrowser();
    if (address.isEmpty() || !browser)
        return;
    browser->NavigateAndWait(address);
    // Another page may be active by the time the wait ends. The pointers are compared first, so
    // browser is used only while it is still the active one.
    if (ActiveBrowser() == browser)
        browser->FocusDocument();
}

// Acts on Enter alone and clears it to mark it as used; other keys pass through unchanged.
void TInternetSearchForm::Edit1KeyPress(QChar& key)
{
    if (key != QChar('\r'))
        return;
    key = QChar();
    GoToButtonClick();
}

// Enables just the fields that GoToButtonClick will read, so the item numbers in both methods must
// agree: 0 for the template, 1 for the user's address.
void TInternetSearchForm::RadioGroup1Click()
{
    const bool user = RadioGroup1->ItemIndex() == 1;
    Edit1->setEnabled(user);
    ComboBox1->setEnabled(!user);
    ComboBox2->setEnabled(!user);
}

// Choosing an engine searches at once with the current theme, with no need to press the Go button.
void TInternetSearchForm::ComboBox1Change() { GoToButtonClick(); }

void TInternetSearchForm::ComboBox2Change() { GoToButtonClick(); }

// Works the same whether Template or User is selected, and passes the text on without checking for
// an empty one.
void TInternetSearchForm::btnSearchClick()
{
    if (TWebbrowser* browser = ActiveBrowser())
        browser->NavigateAndWait(WebSearchAddress(edSearch->text()));
}

void TInternetSearchForm::edSearchKeyPress(QChar& key)
{
    if (key != QChar('\r'))
        return;
    key = QChar();
    btnSearchClick();
}

// ActiveBrowser can return null, so this and the handlers below then do nothing.
void TInternetSearchForm::ButtonBackClick()
{
    if (TWebbrowser* browser = ActiveBrowser())
        browser->GoBack();
}

void TInternetSearchForm::ButtonForwardClick()
{
    if (TWebbrowser* browser = ActiveBrowser())
        browser->GoForward();
}

void TInternetSearchForm::RefreshButtonClick()
{
    TWebbrowser* browser = ActiveBrowser();
    if (!browser)
        return;
    StopButton->setEnabled(true);
    // The state of the Ctrl key is read at the moment of the click and passed on to the browser.
    browser->Refresh(QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

void TInternetSearchForm::StopButtonClick()
{
    if (TWebbrowser* browser = ActiveBrowser())
        browser->Stop();
}

void TInternetSearchForm::SpeedButtonScrollTopClick()
{
    if (TWebbrowser* browser = ActiveBrowser())
        browser->ScrollToTop();
}

void TInternetSearchForm::SpeedButtonScrollBottomClick()
{
    if (TWebbrowser* browser = ActiveBrowser())
        browser->ScrollToBottom();
}

// Called before ShowModal, when the widgets may not have been made yet; without EnsureContents
// Edit2 might not exist. The name replaces whatever the last opening left in the box.
void TInternetSearchForm::ProposeName(const QString& name)
{
    EnsureContents();
    Edit2->setText(name);
}

// Meant to be read after the window has closed: the widgets still exist then and hold the user's
// last entries.
ChosenFileName TInternetSearchForm::ChosenName() const { return ChosenFileNameOf(Edit2, ComboBox3); }
