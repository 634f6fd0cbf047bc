// Every window of the program, shown offscreen at its default size with the
// default font: each caption of a button, label, radio item, check box or
// group box fits the widget it is drawn in, every control placed by a layout
// lies inside its parent, and no caption is drawn over a laid-out sibling.
#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"
#include "editing/batch/AddCanvasForm.h"
#include "editing/batch/ConvertForm.h"
#include "editing/batch/MessageForm.h"
#include "editing/colour/GistogrammForm.h"
#include "editing/colour/PreparationForm.h"
#include "editing/crop/CropForm.h"
#include "editing/crop/RedEyeForm.h"
#include "editing/crop/SectionForm.h"
#include "editing/filters/ResizeForm.h"
#include "editing/masks/ImgListForm.h"
#include "editing/masks/MaskForm.h"
#include "editing/masks/MeanForm.h"
#include "editing/paint/NewPictureForm.h"
#include "editing/paint/PaintForm.h"
#include "editing/paint/TextForm.h"
#include "formats/exif/window/ExifForm.h"
#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/dialogs/FileNameForm.h"
#include "main/dialogs/FolderPropertiesForm.h"
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "main/find/ChooseDateForm.h"
#include "main/find/FindDialog.h"
#include "main/find/FindForm.h"
#include "main/quicksave/ButManager.h"
#include "main/viewer/CompareForm.h"
#include "main/viewer/ViewForm.h"
#include "main/window/About.h"
#include "main/window/Splash.h"
#include "platform/forms/Controls.h"
#include "tests/main/window/MainDoor.h"
#include "tests/main/window/WindowFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/WindowControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

namespace {

// The caption a widget draws, without its mnemonic marks, and the room its
// widget leaves for it.
struct Caption {
    // For a label without a buddy this keeps its ampersands, as they are drawn there like other
    // characters.
    QString text;
    // Width in pixels. It can come out negative when the widget is narrower than its own
    // decoration, and then a caption with visible text counts as too wide.
    int room = 0;
};

// Turns a caption as set into the one drawn. A doubled ampersand stands for a literal one, so it
// is parked as \x01 before the single marks are removed and restored last: "Cut && &Paste" becomes
// "Cut \x01 &Paste", then "Cut \x01 Paste", then "Cut & Paste". Removing the marks first would
// lose the literal one too.
QString Plain(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Width in the widget's own font, so a caption broken by newlines needs just the room of its
// longest line. An empty text splits into one empty line and gives 0.
int WidestLine(const QWidget& widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

// Gives the caption and its room, or nothing for a widget whose text is not measured by width. The
// order of the casts matters: radio buttons, check boxes and tool buttons are QAbstractButtons as
// well, so they have to be picked out before the general button case, which would subtract a push
// button's frame instead of their indicator or icon.
std::optional<Caption> CaptionOf(const QWidget& widget)
{
    const QStyle& style = *widget.style();
    const int width = widget.width();
    const auto metric = [&](QStyle::PixelMetric which) { return style.pixelMetric(which, nullptr, &widget); };
    if (const auto* radio = qobject_cast<const QRadioButton*>(&widget))
        return Caption{Plain(radio->text()),
                       width - metric(QStyle::PM_ExclusiveIndicatorWidth) - metric(QStyle::PM_RadioButtonLabelSpacing)};
    if (const auto* check = qobject_cast<const QCheckBox*>(&widget))
        return Caption{Plain(check->text()),
                       width - metric(QStyle::PM_IndicatorWidth) - metric(QStyle::PM_CheckBoxLabelSpacing)};
    if (const auto* tool = qobject_cast<const QToolButton*>(&widget)) {
        // An icon-only button that has no icon falls back to drawing its text, so it goes on to be
        // measured.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return std::nullopt;
        // What the button's style adds around its caption (frame, icon, arrow).
        const QString text = Plain(tool->text());
        // The size hint less the text's width is what the style adds, and that is taken from the
        // real width. With a hint of 60 and a text of 40 the extras are 20, so a button 50 wide
        // has room for 30 and the caption is 10 short.
        return Caption{text, width - (tool->sizeHint().width() - WidestLine(widget, text))};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        // The rectangle the style draws a push button's caption in.
        const auto* push = qobject_cast<const QPushButton*>(button);
        // A push button with autoDefault set reserves a border for the default mark even while it
        // is not the default one. Other kinds of button leave push null and get 0.
        const int indicator = push && push->autoDefault() ? metric(QStyle::PM_ButtonDefaultIndicator) : 0;
        // Frame and indicator are taken off on both sides: a width of 80 with a frame of 2 and an
        // indicator of 1 leaves 74.
        int room = width - 2 * (metric(QStyle::PM_DefaultFrameWidth) + indicator);
        // The icon stands beside the text, so its width and a gap of 4 come off the room: 20 px
        // for an icon 16 wide.
        if (!button->icon().isNull())
            room -= button->iconSize().width() + 4;
        return Caption{Plain(button->text()), room};
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // The width of plain lines says nothing about marked-up or wrapped text. Wrapped labels
        // are measured by height in CaptionFaults() instead.
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()) || label->wordWrap())
            return std::nullopt;
        // The margin lies on both sides but the indent on one. An indent that was not set is
        // negative, and without the max it would add room the label does not have.
        const int margin = 2 * label->margin() + std::max(0, label->indent());
        // QLabel treats an ampersand as a mnemonic mark when it has a buddy; without one the
        // ampersand is drawn and has to be counted in the width.
        return Caption{label->buddy() ? Plain(label->text()) : label->text(), label->contentsRect().width() - margin};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return Caption{Plain(group->title()), width - 16};
    return std::nullopt;
}

// The layout holds the widget, directly or in a nested layout.
bool Holds(const QLayout& layout, const QWidget& widget)
{
    // An item is a widget, a nested layout or a spacer, and widget() and layout() are null where
    // they do not apply. The search goes down into nested layouts but not into the layouts of
    // child widgets, whose contents have another parent.
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == &widget || (item->layout() && Holds(*item->layout(), widget)))
            return true;
    }
    return false;
}

// Placed by its parent's layout, not laid over other controls on purpose (a
// date over its picture).
bool LaidOut(const QWidget& widget)
{
    // A top-level window and a child positioned by hand both give false, which exempts them from
    // the checks on position and overlap.
    const QWidget* parent = widget.parentWidget();
    return parent && parent->layout() && Holds(*parent->layout(), widget);
}

// What is wrong with the captions of a shown window, one line per fault.
QStringList CaptionFaults(const QWidget& window)
{
    QStringList faults;
    const QString name = window.metaObject()->className();
    // Covers descendants at any depth, not just direct children; the window itself is not among
    // them.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Leaves out what is hidden inside the window, such as the pages of a tab widget that are
        // not current. Those are seen only when a look brings them to the front.
        if (!widget->isVisibleTo(&window))
            continue;
        // CaptionOf() returns nothing for a wrapped label, so its check comes here, ahead of the
        // early continue: the lines it breaks into at its present width must fit its height.
        const auto* wrapped = qobject_cast<const QLabel*>(widget);
        if (wrapped && wrapped->wordWrap() && wrapped->heightForWidth(wrapped->width()) > wrapped->height())
            faults << QStringLiteral("%1 QLabel \"%2\" needs %3 px of height, has %4")
                          .arg(name, wrapped->text())
                          .arg(wrapped->heightForWidth(wrapped->width()))
                          .arg(wrapped->height());
        // The geometry is in the parent's coordinates, so it can be compared with the parent's
        // rect() directly. This check also covers widgets that have no caption.
        const QWidget* parent = widget->parentWidget();
        if (parent && LaidOut(*widget) && !parent->rect().contains(widget->geometry()))
            faults << QStringLiteral("%1 %2 %3 lies outside its parent")
                          .arg(name, widget->metaObject()->className(), widget->objectName());
        const std::optional<Caption> caption = CaptionOf(*widget);
        // From here on a caption is needed. A widget without one is not tested as the covered
        // party below, though it can still be found as the sibling lying over a caption.
        if (!caption || caption->text.trimmed().isEmpty())
            continue;
        const int need = WidestLine(*widget, caption->text);
        const QString what = QStringLiteral("%1 %2 \"%3\"").arg(name, widget->metaObject()->className(), caption->text);
        // A caption that fills its room exactly still fits.
        if (need > caption->room)
            faults << QStringLiteral("%1 needs %2 px, has %3").arg(what).arg(need).arg(caption->room);
        // Geometries are compared among children of one parent, since they share its coordinates.
        // A child that is a window of its own is left out because its geometry is in screen
        // coordinates. Neighbours that merely touch do not intersect, while two captioned siblings
        // that overlap are reported once from either side.
        for (const QObject* object : parent ? parent->children() : QObjectList()) {
            const auto* sibling = qobject_cast<const QWidget*>(object);
            if (sibling && sibling != widget && sibling->isVisibleTo(&window) && !sibling->isWindow()
                && LaidOut(*widget) && LaidOut(*sibling) && sibling->geometry().intersects(widget->geometry()))
                faults << QStringLiteral("%1 is drawn over %2 %3")
                              .arg(what, sibling->metaObject()->className(), sibling->objectName());
        }
    }
    return faults;
}

// A window and the states it is looked at in (none: as it opens).
struct WindowCase {
    const char* name;
    // Makes the window without showing it; the caller owns the result.
    std::function<std::unique_ptr<QWidget>()> create;
    // Applied in order to the same window with no reset between them, so a later look builds on
    // the state the earlier ones left.
    std::vector<std::function<void(QWidget&)>> looks;
};

// Checks the window as it stands and again after each look. Events are processed before measuring
// so that pending layout work and resizes have taken effect. A fault that persists is listed once
// per state: with two looks, up to three times.
QStringList FaultsIn(QWidget& window, const std::vector<std::function<void(QWidget&)>>& looks)
{
    QApplication::processEvents();
    QStringList faults = CaptionFaults(window);
    for (const auto& look : looks) {
        look(window);
        QApplication::processEvents();
        faults << CaptionFaults(window);
    }
    return faults;
}

class CaptionsTest : public WindowFixture {
protected:
    // A window made and given the main window's facets it uses, as the program does.
    template <class Window>
    WindowCase Case(const char* name, std::vector<std::function<void(Window&)>> looks = {})
    {
        // The factory captures the fixture and reads form when it is called, so a case must not
        // outlive the test that made it.
        WindowCase made{name,
                        [this] {
                            auto window = std::make_unique<Window>();
                            UseMainWindow(*window, *form);
                            return std::unique_ptr<QWidget>(std::move(window));
                        },
                        {}};
        // Wraps a look written for the real window type into one that takes a QWidget. The
        // static_cast is unchecked and holds because the factory above creates exactly this type;
        // a look must not be run on another case's window.
        for (auto& look : looks)
            made.looks.push_back([look](QWidget& window) { look(static_cast<Window&>(window)); });
        return made;
    }
};

TEST_F(CaptionsTest, EveryCaptionFitsItsWidgetAtTheDefaultSize)
{
    ShowPictures({{"a.bmp", 64, 48, Qt::red}, {"b.bmp", 40, 30, Qt::blue}});
    Select({QStringLiteral("a.bmp")});
    form->ThumbListViewClick();
    // The scan dialog lists its sources when it is activated: SANE's test
    // device alone, not the backends of this machine.
    qputenv("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane")).toLocal8Bit());
    // This only describes the windows. Each is constructed when its create() is called in the loop
    // below, after the selection and the SANE directory have been set up.
    const std::vector<WindowCase> windows = {
        Case<TMeanForm>("TMeanForm"),
        Case<TMaskForm>("TMaskForm"),
        Case<TPaintForm>("TPaintForm", {[](TPaintForm& f) {
                             // Fills the labels that change while painting with long values in a
                             // single look, so that they are measured side by side.
                             f.Label11->setText(QStringLiteral(" Undo Balance: 20"));
                             f.Label9->setText(QStringLiteral(" W: 10000"));
                             f.Label10->setText(QStringLiteral(" H: 10000"));
                             f.Label7->setText(QStringLiteral(" X:10000"));
                             f.Label8->setText(QStringLiteral(" Y:10000"));
                         }}),
        Case<TNewPictureForm>("TNewPictureForm"),
        Case<TSectionForm>("TSectionForm"),
        Case<TImgListForm>("TImgListForm"),
        Case<TDirectoryDialogForm>("TDirectoryDialogForm"),
        Case<TSaveUserForm>("TSaveUserForm"),
        Case<TOpenUserForm>("TOpenUserForm"),
        Case<TFileNameForm>("TFileNameForm"),
        Case<TCreateFolderForm>("TCreateFolderForm"),
        // The quick-save manager edits the main window's album menus.
        WindowCase{"TButManager",
                   [this] { return std::unique_ptr<QWidget>(std::make_unique<TButManager>(*form, *form)); },
                   {}},
        WindowCase{"TPreferencesForm",
                   [this] { return std::unique_ptr<QWidget>(std::make_unique<TPreferencesForm>(form.get())); },
                   {}},
        Case<TExifForm>("TExifForm"),
        Case<TCropForm>("TCropForm"),
        WindowCase{
            "TCompareForm", [this] { return std::unique_ptr<QWidget>(std::make_unique<TCompareForm>(*form)); }, {}},
        Case<TMessageForm>("TMessageForm"),
        Case<TResizeForm>("TResizeForm"),
        Case<TAboutBox>("TAboutBox"),
        Case<TConvertForm>("TConvertForm"),
        Case<TPreparationForm>("TPreparationForm"),
        Case<TGistogrammForm>("TGistogrammForm"),
        Case<TRedEyeForm>("TRedEyeForm"),
        Case<TAddCanvasForm>("TAddCanvasForm"),
        Case<TChooseDateForm>("TChooseDateForm"),
        // With "Add Text..." ticked, then "Add Date..." as well.
        Case<TTextForm>("TTextForm",
                        {[](TTextForm& f) { f.CheckBox1->click(); }, [](TTextForm& f) { f.CheckBox2->click(); }}),
        Case<TFindForm>("TFindForm"),
        Case<TFindDialog>("TFindDialog"),
        Case<TColorDialog>("TColorDialog"),
        Case<TFontDialog>("TFontDialog"),
        Case<TFolderPropertiesForm>("TFolderPropertiesForm"),
        Case<TSplashForm>("TSplashForm"),
        Case<TPasteClipboardForm>("TPasteClipboardForm"),
        Case<TScanForm>("TScanForm"),
        Case<TGetDeskTopForm>("TGetDeskTopForm"),
    };
    for (const WindowCase& window : windows) {
        SCOPED_TRACE(window.name);
        // Owned by the loop body, so one window is destroyed before the next is made.
        std::unique_ptr<QWidget> shown = window.create();
        shown->show();
        // Comparing with an empty list prints the faults themselves on failure, and EXPECT lets
        // the loop go on, so one run reports on all the windows.
        EXPECT_EQ(FaultsIn(*shown, window.looks), QStringList());
        shown->hide();
    }
    // The main window on each ribbon page, with the widest order text.
    std::vector<std::function<void(QWidget&)>> pages;
    // The page is captured by value because the look runs after this loop has ended.
    for (int page = 0; page < Control<QTabWidget>(*form, "PageControl21")->count(); ++page)
        pages.push_back([this, page](QWidget&) { Control<QTabWidget>(*form, "PageControl21")->setCurrentIndex(page); });
    // Added last, so the sort order changes while the last ribbon page is still current.
    pages.push_back(
        [this](QWidget&) { Door(*form).ShownCatalogue().SortCatalogue(QStringLiteral("byImageHeightDesc")); });
    // The main window belongs to the fixture and is neither made nor shown here. It is measured
    // first on the page it happens to be on, then on each page in turn.
    EXPECT_EQ(FaultsIn(*form, pages), QStringList());
}

}  // namespace
