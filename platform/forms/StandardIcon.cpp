#include "platform/forms/StandardIcon.h"

#include "platform/forms/ThemeIcon.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QSize>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// What an icon made on first use draws from: the icon holding the picture for
// a size in device pixels and a state, the size it paints at and the sizes it
// has.
class IconPictures {
public:
    virtual ~IconPictures() = default;
    virtual const QIcon& For(QSize pixels, QIcon::State state) = 0;
    virtual QSize ActualSize(QSize size, QIcon::Mode mode, QIcon::State state) = 0;
    virtual QList<QSize> Sizes(QIcon::Mode mode, QIcon::State state) = 0;
    // Draws into the place the icon's actual size gave.
    virtual void Paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) = 0;
};

// An icon made whole by one call on its first use.
class ReadOnUse : public IconPictures {
public:
    explicit ReadOnUse(std::function<const QIcon&()> read) : read_(std::move(read)) {}
    const QIcon& For(QSize, QIcon::State) override { return read_(); }
    void Paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        read_().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize ActualSize(QSize size, QIcon::Mode mode, QIcon::State state) override
    {
        return read_().actualSize(size, mode, state);
    }
    QList<QSize> Sizes(QIcon::Mode mode, QIcon::State state) override { return read_().availableSizes(mode, state); }

private:
    std::function<const QIcon&()> read_;
};

// The pictures of one of the style's standard icons, from the style's own
// picture files, each read when a size first needs it: the style's icon reads
// every size of every icon when it is made (the largest, 128 pixels, too), and
// its reading without a named format loads every image-format plugin, Qt SVG
// among them, to ask each whether it reads the file.
// A size is painted from the same file as the style's icon paints it: the
// smallest picture at least as large, or else the largest, by the size the
// style gives each file.
class StylePictures : public IconPictures {
public:
    struct File {
        QString path;
        QSize size;
        QIcon::State state;
    };

    explicit StylePictures(std::vector<File> files) : files_(std::move(files)), read_(files_.size()) {}

    const QIcon& For(QSize pixels, QIcon::State state) override
    {
        const size_t best = Best(pixels, state);
        if (read_[best].isNull()) {
            QImageReader reader(files_[best].path, "png");
            reader.setAutoDetectImageFormat(false);
            read_[best].addPixmap(QPixmap::fromImage(reader.read()), QIcon::Normal, files_[best].state);
        }
        return read_[best];
    }

    // The picture of the size, stretched over the place as an icon of
    // pictures draws it: the place has the size the style gives the file.
    void Paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize pixels = rect.size() * painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, For(pixels, state).pixmap(pixels, mode, state));
    }

    QSize ActualSize(QSize size, QIcon::Mode, QIcon::State state) override
    {
        QSize actual = files_[Best(size, state)].size;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QList<QSize> Sizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        for (const File& file : files_)
            if (mode == QIcon::Normal && file.state == state)
                sizes.append(file.size);
        return sizes;
    }

private:
    // The file of the state asked for, or of the other state when it has none.
    size_t Best(QSize pixels, QIcon::State state) const
    {
        const bool any
            = std::any_of(files_.begin(), files_.end(), [state](const File& file) { return file.state == state; });
        const auto area = [](QSize size) { return qint64(size.width()) * size.height(); };
        const qint64 wanted = area(pixels);
        size_t best = files_.size();
        for (size_t i = 0; i < files_.size(); ++i) {
            if (any && files_[i].state != state)
                continue;
            if (best == files_.size()) {
                best = i;
                continue;
            }
            const qint64 a = area(files_[best].size);
            const qint64 b = area(files_[i].size);
            if (a != b && (std::min(a, b) >= wanted ? b < a : b > a))
                best = i;
        }
        return best;
    }

    std::vector<File> files_;
    std::vector<QIcon> read_;  // each file's picture once read
};

// The style's picture files of a standard icon: <name>-<width>.png in its
// resources at the sizes the style gives them, and the open folder's files
// for the icon's On state.
struct StyleFiles {
    QStyle::StandardPixmap which;
    const char* name;
    int sizes[3];  // the widths, 0 where the icon has fewer
    const char* open;
    // The height over the width of the style's sizes, for the pictures that are
    // not square.
    int tall = 1;
    int wide = 1;
};

const StyleFiles* FilesOf(QStyle::StandardPixmap which)
{
    using SP = QStyle::StandardPixmap;
    static const StyleFiles table[] = {
        {SP::SP_TrashIcon, "trash", {16, 32, 128}, nullptr},
        {SP::SP_DirIcon, "dirclosed", {16, 32, 128}, "diropen"},
        {SP::SP_DirOpenIcon, "diropen", {16}, nullptr},
        {SP::SP_FileIcon, "file", {16, 32, 128}, nullptr},
        {SP::SP_FileLinkIcon, "filelink", {16, 32, 128}, nullptr},
        {SP::SP_DriveHDIcon, "harddrive", {16}, nullptr},
        {SP::SP_DriveFDIcon, "floppy", {16}, nullptr},
        {SP::SP_DriveNetIcon, "networkdrive", {16}, nullptr},
        {SP::SP_DriveCDIcon, "cdr", {16, 32, 128}, nullptr},
        {SP::SP_DesktopIcon, "desktop", {16}, nullptr},
        {SP::SP_ComputerIcon, "computer", {16}, nullptr},
        {SP::SP_FileDialogNewFolder, "newdirectory", {16, 32, 128}, nullptr},
        {SP::SP_FileDialogInfoView, "fileinfo", {16, 32, 128}, nullptr},
        {SP::SP_FileDialogDetailedView, "viewdetailed", {16, 32, 128}, nullptr},
        {SP::SP_FileDialogContentsView, "filecontents", {16, 32, 128}, nullptr},
        {SP::SP_FileDialogListView, "viewlist", {16, 32, 128}, nullptr},
        {SP::SP_BrowserReload, "refresh", {24, 32}, nullptr},
        {SP::SP_BrowserStop, "stop", {24, 32}, nullptr},
        {SP::SP_ArrowUp, "up", {16, 32, 128}, nullptr},
        {SP::SP_ArrowDown, "down", {16, 32, 128}, nullptr},
        {SP::SP_ArrowLeft, "left", {16, 32, 128}, nullptr},
        {SP::SP_ArrowRight, "right", {16, 32, 128}, nullptr},
        {SP::SP_ArrowForward, "right", {16, 32, 128}, nullptr},
        {SP::SP_DialogOpenButton, "standardbutton-open", {16, 32, 128}, nullptr},
        {SP::SP_DialogSaveButton, "standardbutton-save", {16, 32, 128}, nullptr},
        {SP::SP_DialogApplyButton, "standardbutton-apply", {16, 32, 128}, nullptr},
        {SP::SP_DialogCloseButton, "standardbutton-close", {16, 32, 128}, nullptr},
        {SP::SP_DialogResetButton, "standardbutton-clear", {16, 32, 128}, nullptr},
        {SP::SP_DialogDiscardButton, "standardbutton-delete", {16, 32, 128}, nullptr},
        {SP::SP_DialogHelpButton, "standardbutton-help", {16, 32, 128}, nullptr},
        {SP::SP_DialogYesButton, "standardbutton-yes", {16, 32, 128}, nullptr},
        {SP::SP_DialogNoButton, "standardbutton-no", {16, 32, 128}, nullptr},
        {SP::SP_MediaPlay, "media-play", {16, 32}, nullptr},
        {SP::SP_MediaPause, "media-pause", {16, 32}, nullptr},
        {SP::SP_MediaStop, "media-stop", {16, 32}, nullptr},
        {SP::SP_MediaSeekForward, "media-seek-forward", {16, 32}, nullptr},
        {SP::SP_MediaSeekBackward, "media-seek-backward", {16, 32}, nullptr},
        {SP::SP_MediaSkipForward, "media-skip-forward", {16, 32}, nullptr},
        {SP::SP_MediaSkipBackward, "media-skip-backward", {16, 32}, nullptr},
        {SP::SP_MediaVolume, "media-volume", {16}, nullptr},
        {SP::SP_TitleBarMaxButton, "titlebar-max", {16, 32, 48}, nullptr},
        {SP::SP_TitleBarShadeButton, "titlebar-shade", {16, 32, 48}, nullptr},
        {SP::SP_TitleBarContextHelpButton, "titlebar-contexthelp", {16, 32, 48}, nullptr},
        {SP::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h", {8, 16, 32}, nullptr, 5, 8},
        {SP::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v", {5, 10, 20}, nullptr, 8, 5},
    };
    for (const StyleFiles& files : table)
        if (files.which == which)
            return &files;
    return nullptr;
}

// The pictures of a standard icon from the style's files, or null where the
// style takes the icon elsewhere: from an icon theme the platform names (the
// style prefers the theme's icons), or from pictures it draws itself.
std::shared_ptr<IconPictures> FromStyleFiles(QStyle::StandardPixmap which)
{
    const StyleFiles* files = FilesOf(which);
    if (!files || !DesktopNamesNoIconTheme())
        return nullptr;
    const auto path = [](const char* name, int size) {
        return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
            .arg(QLatin1String(name))
            .arg(size);
    };
    std::vector<StylePictures::File> found;
    for (const int width : files->sizes) {
        if (width == 0)
            continue;
        const QSize size(width, width * files->tall / files->wide);
        found.push_back({path(files->name, width), size, QIcon::Off});
        if (files->open)
            found.push_back({path(files->open, width), size, QIcon::On});
    }
    for (const StylePictures::File& file : found)
        if (!QFile::exists(file.path))
            return nullptr;
    return std::make_shared<StylePictures>(std::move(found));
}

// The application's style, which hands out the shared icons, over the style
// it was made with.
class SharedIconsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        // The style's files are drawn for text that runs from left to right.
        const Qt::LayoutDirection direction = option ? option->direction
            : widget                                 ? widget->layoutDirection()
                                                     : QGuiApplication::layoutDirection();
        if (direction == Qt::LeftToRight && FilesOf(which))
            return StandardIcon(which);
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

// The style under the one that hands out the shared icons: the icons it does
// not read from files come from there, whatever style (a style sheet's) the
// application puts over it.
QPointer<QStyle>& SharedIconsBase()
{
    static QPointer<QStyle> base;
    return base;
}

// The style's icon, read on the first call. The icons stay until the program
// ends: pictures must not outlive the application object, as a destroyed
// static would.
const QIcon& ReadIcon(QStyle::StandardPixmap which)
{
    static auto* const icons = new QHash<int, QIcon>;
    auto found = icons->find(int(which));
    if (found == icons->end()) {
        QStyle* style = SharedIconsBase() ? SharedIconsBase().data() : QApplication::style();
        found = icons->insert(int(which), style->standardIcon(which));
    }
    return *found;
}

// The pictures of each standard icon, shared by every window, kept until the
// program ends for the same reason.
std::shared_ptr<IconPictures> StandardPictures(QStyle::StandardPixmap which)
{
    static auto* const made = new QHash<int, std::shared_ptr<IconPictures>>;
    auto found = made->find(int(which));
    if (found == made->end()) {
        std::shared_ptr<IconPictures> pictures = FromStyleFiles(which);
        if (!pictures)
            pictures = std::make_shared<ReadOnUse>([which]() -> const QIcon& { return ReadIcon(which); });
        found = made->insert(int(which), std::move(pictures));
    }
    return *found;
}

// Hands every request to the pictures, which read what it needs on first use.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::shared_ptr<IconPictures> pictures, QString name = QString())
        : pictures_(std::move(pictures)), name_(std::move(name))
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        pictures_->Paint(painter, rect, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pictures_->For(size, state).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return pictures_->For(size * scale, state).pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pictures_->ActualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return pictures_->Sizes(mode, state); }
    // Every icon made this way has a picture; a button asks this while it is
    // laid out, long before the icon is drawn.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(pictures_, name_); }
    QString iconName() override { return name_; }

private:
    std::shared_ptr<IconPictures> pictures_;
    QString name_;
};

// The pictures of files found on the icon's first use; none found draws nothing.
class FoundPictures : public IconPictures {
public:
    explicit FoundPictures(std::function<std::vector<IconFile>()> find) : find_(std::move(find)) {}
    const QIcon& For(QSize pixels, QIcon::State state) override
    {
        return Found() ? Found()->For(pixels, state) : empty_;
    }
    void Paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (Found())
            Found()->Paint(painter, rect, mode, state);
    }
    QSize ActualSize(QSize size, QIcon::Mode mode, QIcon::State state) override
    {
        return Found() ? Found()->ActualSize(size, mode, state) : QSize();
    }
    QList<QSize> Sizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Found() ? Found()->Sizes(mode, state) : QList<QSize>();
    }

private:
    StylePictures* Found()
    {
        if (find_) {
            std::vector<StylePictures::File> files;
            for (const IconFile& file : find_())
                files.push_back({file.path, file.size, QIcon::Off});
            if (!files.empty())
                found_ = std::make_unique<StylePictures>(std::move(files));
            find_ = nullptr;
        }
        return found_.get();
    }

    std::function<std::vector<IconFile>()> find_;
    std::unique_ptr<StylePictures> found_;
    QIcon empty_;
};

}  // namespace

QIcon DeferredIcon(std::function<const QIcon&()> read)
{
    return QIcon(new DeferredIconEngine(std::make_shared<ReadOnUse>(std::move(read))));
}

QIcon StandardIcon(QStyle::StandardPixmap which) { return QIcon(new DeferredIconEngine(StandardPictures(which))); }

QIcon PngFilesIcon(const QString& name, std::function<std::vector<IconFile>()> find)
{
    return QIcon(new DeferredIconEngine(std::make_shared<FoundPictures>(std::move(find)), name));
}

void ShareStandardIcons()
{
    auto* style = new SharedIconsStyle(QStyleFactory::create(QApplication::style()->name()));
    SharedIconsBase() = style->baseStyle();
    QApplication::setStyle(style);
}
