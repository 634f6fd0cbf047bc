// Rendering one file into a thumbnail cell, and building a folder's thumbnails
// a file per step, as many steps per tick of the thumbnail timer as fit its
// share of work, with workers decoding the next entries meanwhile.

#include "formats/exif/CameraData.h"
#include "main/catalogue/CachedCells.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/HeaderSizes.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Orientation.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/Shrink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The failure cell: a red ellipse and " B a d  F i l e ! " over the cell.
void DrawBadFile(TBitmap& cell)
{
    TCanvas& canvas = cell.Canvas();
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 3;
    canvas.Ellipse(4, 4, 130, 130);
    canvas.TextOut(35, 60, QStringLiteral(" B a d  F i l e ! "));
}

// Loads a picture file through the registry and returns its size as texts.
void LoadPicture(TPicture& picture, const QString& path, QString& width, QString& height)
{
    picture.LoadFromFile(path);
    width = IntToStr(picture.Width());
    height = IntToStr(picture.Height());
}

bool IsJpegExtension(const QString& extension)
{
    return extension == QStringLiteral(".jpg") || extension == QStringLiteral(".jpeg");
}

// The files whose picture classes keep no state beyond their own objects, so
// that workers may decode them: JPEG and PNG pictures. Every other kind stays
// on the window's thread, among them the files that the Imaging library reads
// by content (".bmp" too), whose readers share one input table.
bool DecodesOnWorker(const QString& path)
{
    const QString extension = ExtractFileExt(path).toLower();
    if (!IsJpegExtension(extension) && extension != QStringLiteral(".png"))
        return false;
    const TGraphicClass* graphicClass = TPicture::FindFileFormat(extension);
    return graphicClass
        && (graphicClass->name == QStringLiteral("TJPEGImage") || graphicClass->name == QStringLiteral("TPNGObject")
            || graphicClass->name == QStringLiteral("TPNGGraphic"));
}

// A photo's embedded thumbnail with the size texts of the photo, when the
// file is a JPEG with a usable one and exif (the embedded thumbnail reader
// while its use is on, else null) reads it. Raises when it cannot.
bool LoadEmbedded(TPicture& picture, const QString& path, const EmbeddedThumbnailReader* exif, QString& width,
                  QString& height)
{
    std::unique_ptr<TGraphic> thumbnail;
    if (!IsJpegExtension(ExtractFileExt(path).toLower()) || !exif || !(*exif)(path, thumbnail))
        return false;
    if (thumbnail)
        picture.SetGraphic(std::move(thumbnail));
    else
        picture.LoadFromFile(path);
    int jpegWidth = 0, jpegHeight = 0;
    ReadJpegSize(path, jpegWidth, jpegHeight);
    width = IntToStr(jpegWidth != 0 ? jpegWidth : picture.Width());
    height = IntToStr(jpegHeight != 0 ? jpegHeight : picture.Height());
    return true;
}

// Loads a picture that is no video with its size texts; exif as for
// LoadEmbedded. Raises when it cannot.
void LoadStill(TPicture& picture, const QString& path, const EmbeddedThumbnailReader* exif, QString& width,
               QString& height)
{
    if (!LoadEmbedded(picture, path, exif, width, height))
        LoadPicture(picture, path, width, height);
}

// A stored picture of width x height stood up as orientation says, fitted,
// framed and centred on the cell, draw painting it stretched over the fitted
// rectangle as stored; a picture of one pixel in either direction leaves the
// cell blank. Only the fitted picture is turned, never the decode.
template <class Draw>
void DrawFittedInCell(TBitmap& cell, int width, int height, const ThumbColours& colours, int orientation,
                      const Draw& draw)
{
    if (width <= 1 || height <= 1)
        return;
    const bool swaps = OrientationSwapsSides(orientation);
    const TPoint fitted = FitThumbnailSize(swaps ? height : width, swaps ? width : height);
    TBitmap work(swaps ? fitted.Y : fitted.X, swaps ? fitted.X : fitted.Y, pf24bit);
    draw(work.Canvas(), Rect(0, 0, work.Width(), work.Height()));
    if (orientation == OrientationNormal || !IsExifOrientation(orientation)) {
        DrawFramedCentred(cell, work, colours);
        return;
    }
    TBitmap upright = ApplyExifOrientation(work, orientation);
    DrawFramedCentred(cell, upright, colours);
}

// The cell of a decoded picture whose rows stand as orientation says
// (OrientationNormal: as meant).
void DrawPictureInCell(TBitmap& cell, TGraphic& picture, const ThumbColours& colours,
                       int orientation = OrientationNormal)
{
    DrawFittedInCell(cell, picture.Width(), picture.Height(), colours, orientation,
                     [&](TCanvas& canvas, const TRect& rect) { canvas.StretchDraw(rect, picture); });
}

// The size texts of a photo as it is shown.
void StandSizes(int orientation, QString& width, QString& height)
{
    if (OrientationSwapsSides(orientation))
        std::swap(width, height);
}

// The bytes that the workers' decodes hold at once: a JPEG photo its pixels at
// the reduced scale, any other picture its whole file. Large pictures thus
// take fewer workers than small ones and the memory of a build stays near
// that of one decode; one decode at a time is always let through.
class DecodeBudget {
public:
    static constexpr int64_t Bytes = 24 << 20;

    explicit DecodeBudget(int64_t bytes) : bytes_(bytes)
    {
        Shared& shared = State();
        std::unique_lock lock(shared.mutex);
        shared.freed.wait(lock, [&] { return shared.inUse == 0 || shared.inUse + bytes_ <= Bytes; });
        shared.inUse += bytes_;
    }
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;
    ~DecodeBudget()
    {
        Shared& shared = State();
        {
            const std::lock_guard lock(shared.mutex);
            shared.inUse -= bytes_;
        }
        shared.freed.notify_all();
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable freed;
        int64_t inUse = 0;
    };
    static Shared& State()
    {
        static Shared shared;
        return shared;
    }

    int64_t bytes_;
};

// A JPEG photo drawn as the JPEG picture class draws it into a cell, read
// from its file a buffer at a time: the decode at the reduced scale the cell
// needs is all it holds, and all it counts against the budget.
void DrawJpegFileInCell(TBitmap& cell, const QString& path, const ThumbColours& colours, int orientation,
                        QString& width, QString& height)
{
    TJPEGFileReader file(path);
    width = IntToStr(file.Width());
    height = IntToStr(file.Height());
    DrawFittedInCell(cell, file.Width(), file.Height(), colours, orientation, [&](TCanvas& canvas, const TRect& rect) {
        const DecodeBudget budget(file.CoveringBytes(rect.Width(), rect.Height()));
        TBitmap reduced = file.DecodeCovering(rect.Width(), rect.Height());
        canvas.StretchDraw(rect, reduced);
    });
}

// A worker's thumbnail: what MakeThumbnail makes of a picture that loads and
// draws. A failure is left to the window's thread, which draws its cell.
std::optional<ReadyCell> RenderStill(const QString& path, const ThumbColours& colours,
                                     const EmbeddedThumbnailReader* exif)
{
    ReadyCell ready;
    MakeBlankCell(ready.cell, colours);
    try {
        TPicture picture;
        const int orientation = ReadExifOrientation(path);
        if (LoadEmbedded(picture, path, exif, ready.width, ready.height)) {
            DrawPictureInCell(ready.cell, *picture.Graphic(), colours, orientation);
        } else if (IsJpegExtension(ExtractFileExt(path).toLower())) {
            DrawJpegFileInCell(ready.cell, path, colours, orientation, ready.width, ready.height);
        } else {
            const DecodeBudget budget(QFileInfo(ToNativePath(path)).size());
            LoadPicture(picture, path, ready.width, ready.height);
            DrawPictureInCell(ready.cell, *picture.Graphic(), colours, orientation);
        }
        StandSizes(orientation, ready.width, ready.height);
    } catch (const Exception&) {
        return std::nullopt;
    }
    return ready;
}

// A build that stops early takes its gauge and its "Loading:" text along.
void HideBuildProgress(CatalogueView& view)
{
    view.SetCaption(CatalogueCaption::sPanel3, QString());
    view.SetProgressVisible(false);
    view.SetProgressPosition(0);
}

}  // namespace

void Catalogue::ReadAviFrameSize(const QString& path) { ::ReadAviFrameSize(path, AviFrameWidth, AviFrameHeight); }

void Catalogue::MakeThumbnail(const QString& path, TBitmap& cell)
{
    TPicture picture;
    QString width, height;
    int orientation = OrientationNormal;
    try {
        if (ExtractFileExt(path).toLower() == QStringLiteral(".avi")) {
            auto video = std::make_unique<TBitmap>();
            view_.GetVideoPicture(*video);
            picture.SetGraphic(std::move(video));
            view_.DeactivateVideo();
            ReadAviFrameSize(path);
            width = IntToStr(AviFrameWidth);
            height = IntToStr(AviFrameHeight);
        } else {
            const bool useExif = view_.UseThumbnailsChecked() && ExifThumbnail;
            LoadStill(picture, path, useExif ? &ExifThumbnail : nullptr, width, height);
            orientation = ReadExifOrientation(path);
            StandSizes(orientation, width, height);
        }
    } catch (const Exception&) {
        DrawBadFile(cell);
        width = height = IntToStr(ThumbCellSize);
        picture.SetGraphic(std::make_unique<TBitmap>(cell));
    }
    lists_->slImageWidth.Add(width);
    lists_->slImageHeight.Add(height);

    try {
        DrawPictureInCell(cell, *picture.Graphic(), Colours, orientation);
    } catch (const Exception&) {
        // A picture that loads but cannot be drawn: the failure cell as well.
        MakeBlankCell(cell, Colours);
        DrawBadFile(cell);
        TBitmap failure(cell);
        DrawPictureInCell(cell, failure, Colours);
    }
}

namespace {

// A PNG file that holds no transparency: its chunks before the pixels have no tRNS.
bool OpaquePngFile(const QString& path)
{
    QFile file(ToNativePath(path));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(8))
        return false;
    for (;;) {
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            return false;
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT")
            return true;
        if (type == "tRNS")
            return false;
        const quint32 length = quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16
            | quint32(uchar(head[2])) << 8 | quint32(uchar(head[3]));
        if (!file.seek(file.pos() + qint64(length) + 4))
            return false;
    }
}

// Files whose visit draws their picture as a bitmap is drawn: a Windows
// bitmap and a TIFF. (A PNG's picture class draws its pixels its own way.)
bool DrawnAsBitmap(const QString& extension)
{
    return extension == QStringLiteral(".bmp") || extension == QStringLiteral(".tif")
        || extension == QStringLiteral(".tiff");
}

}  // namespace

bool HoldsPictureAsGiven(const QString& path)
{
    const QString extension = ExtractFileExt(path).toLower();
    return DrawnAsBitmap(extension) || (extension == QStringLiteral(".png") && OpaquePngFile(path));
}

std::optional<ReadyCell> Catalogue::WrittenPictureCell(const QString& path, const TBitmap& picture) const
{
    const QString extension = ExtractFileExt(path).toLower();
    const TGraphicClass* graphicClass = TPicture::FindFileFormat(extension);
    const bool jpeg = IsJpegExtension(extension) && graphicClass && graphicClass->name == QStringLiteral("TJPEGImage");
    if ((!jpeg && !DrawnAsBitmap(extension)) || picture.PixelFormat() != pf24bit || picture.Empty())
        return std::nullopt;
    ReadyCell ready;
    MakeBlankCell(ready.cell, Colours);
    ready.width = IntToStr(picture.Width());
    ready.height = IntToStr(picture.Height());
    const int width = picture.Width(), height = picture.Height();
    DrawFittedInCell(ready.cell, width, height, Colours, OrientationNormal, [&](TCanvas& canvas, const TRect& rect) {
        const int reduction = jpeg ? JpegCoveringDenominator(width, height, rect.Width(), rect.Height()) : 1;
        if (reduction == 1) {
            canvas.DrawBitmap(rect, picture);
            return;
        }
        const TBitmap reduced
            = ShrinkBitmap(picture, (width + reduction - 1) / reduction, (height + reduction - 1) / reduction);
        canvas.DrawBitmap(rect, reduced);
    });
    return ready;
}

Catalogue::CellLook Catalogue::CurrentLook() const
{
    return {view_.UseThumbnailsChecked() && bool(ExifThumbnail), Colours};
}

int Catalogue::WorkerCount() const { return ThumbWorkers >= 0 ? ThumbWorkers : DecodeAhead::DefaultWorkers(); }

QString Catalogue::WorkerPath(const QString& path) { return DecodesOnWorker(path) ? path : QString(); }

void Catalogue::StartWorkers(Workers& workers, QStringList paths, int first)
{
    workers.look = CurrentLook();
    const int count = WorkerCount();
    workers.pool.Start(std::move(paths), first, count, DecodeAheadLead * count,
                       [colours = Colours, exif = workers.look.exif ? ExifThumbnail : EmbeddedThumbnailReader()](
                           const QString& path) { return RenderStill(path, colours, exif ? &exif : nullptr); });
}

Catalogue::BuildStrip::BuildStrip(const QString& cacheFolder, int cellCount)
{
    for (QString folder = QDir::cleanPath(ToNativePath(cacheFolder)); !QFileInfo::exists(folder);) {
        madeFolders << folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    if (ForceDirectories(cacheFolder))
        strip.emplace(cacheFolder + CacheFiles::Strip, cellCount);
}

Catalogue::BuildStrip::~BuildStrip()
{
    strip.reset();  // its temporary file goes first
    if (!keepFolders)
        for (const QString& folder : madeFolders)
            QDir().rmdir(folder);  // only an empty one
}

void Catalogue::StopBuildAhead()
{
    build_.pool.Stop();
    buildStrip_.reset();
}

void Catalogue::StopDecodingAhead()
{
    StopBuildAhead();
    DropLandedFiles();
}

void Catalogue::EnterCell(const QString& path, std::optional<ReadyCell> ready, TBitmap& cell)
{
    if (ready) {
        cell = std::move(ready->cell);
        lists_->slImageWidth.Add(ready->width);
        lists_->slImageHeight.Add(ready->height);
        return;
    }
    MakeBlankCell(cell, Colours);
    MakeThumbnail(path, cell);
}

void Catalogue::RenderEntry(int index, TBitmap& cell)
{
    const QString path = CurrentFolder() + lists_->slBitMap[index];
    if (WorkerCount() == 0) {
        EnterCell(path, std::nullopt, cell);
        return;
    }
    // A run started for another folder (a renamed one), another preference or
    // other colours starts again from here.
    if (!build_.pool.Running() || build_.pool.PathOf(index) != WorkerPath(path) || !(build_.look == CurrentLook())) {
        QStringList paths;
        paths.reserve(Count());
        for (int i = 0; i < Count(); ++i)
            paths << WorkerPath(CurrentFolder() + lists_->slBitMap[i]);
        StartWorkers(build_, std::move(paths), index);
    }
    EnterCell(path, build_.pool.Take(index), cell);
}

void Catalogue::ExpectLanding(const QStringList& sources)
{
    std::map<QString, QStringList> names;
    for (const QString& source : sources)
        names[ExtractFilePath(source)] << ExtractFileName(source);
    for (const auto& [folder, inFolder] : names)
        landedSources_[folder] = std::make_unique<CachedCells>(CacheFolderOf(folder), inFolder);
}

void Catalogue::FileLanded(const QString& path, const QString& source)
{
    landed_ << path;
    std::optional<ReadyCell> cached;
    if (const auto cells = landedSources_.find(ExtractFilePath(source)); cells != landedSources_.end())
        cached = cells->second->Find(source);
    const bool decode = !cached;
    landedCells_.push_back(std::move(cached));
    if (WorkerCount() == 0)
        return;  // entered by the window's thread alone
    if (!landing_.pool.Running())
        StartWorkers(landing_, {}, 0);
    landing_.pool.Append(decode ? WorkerPath(path) : QString());
}

std::optional<ReadyCell> Catalogue::TakeLandedCell()
{
    std::optional<ReadyCell> cell = landing_.pool.Take(landedEntered_);
    if (!(landing_.look == CurrentLook()))
        cell.reset();  // made with other colours or another preference
    if (std::optional<ReadyCell>& cached = landedCells_[size_t(landedEntered_)]) {
        ReframeCell(cached->cell, Colours);
        cell = std::move(cached);
    }
    return cell;
}

void Catalogue::EnterLandedFiles(Landed which)
{
    // An entry with a cell from its source's cache is made: the workers never start it.
    const auto due = [&] {
        switch (which) {
        case Landed::Made: return landedCells_[size_t(landedEntered_)] || landing_.pool.Made(landedEntered_);
        case Landed::Ready: return landing_.pool.Ready(landedEntered_);
        case Landed::All: break;
        }
        return true;
    };
    while (LandingLeft() && due()) {
        std::optional<ReadyCell> cell = TakeLandedCell();
        AddMarkedEntry(landed_[landedEntered_++], QStringLiteral("0"), QString(), std::move(cell));
    }
}

bool Catalogue::BuildLandedFiles(const QStringList& select)
{
    if (!LandingLeft()) {
        DropLandedFiles();
        return false;
    }
    // The entries so far have their cells and rows: the build goes on after them.
    ThumbLoadIndex = Count();
    landedSelection_ = select;
    // The build's end writes the whole catalogue; a save now would be written again then.
    pendingShownCache_.clear();
    buildGeneration_ = generation_;
    StopBuildAhead();
    view_.SetTimer1Enabled(true);
    view_.Timer1TickSoon();
    return true;
}

void Catalogue::DropLandedFiles()
{
    landing_.pool.Stop();
    landed_.clear();
    landedCells_.clear();
    landedSources_.clear();
    landedEntered_ = 0;
    landedSelection_.reset();
}

void Catalogue::SelectRowsNamed(const QStringList& names)
{
    // The first row of each name, found in one pass over the list.
    QHash<QString, int> firstRow;
    for (int row = view_.RowCount() - 1; row >= 0; --row)
        firstRow.insert(view_.RowText(row), row);
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        const auto found = firstRow.constFind(*name);
        if (found != firstRow.constEnd()) {
            view_.SetItemIndex(*found);
            view_.SetRowSelected(*found, true);
        }
    }
}

bool Catalogue::ThumbnailBuildRunning() const { return view_.Timer1Enabled(); }

void Catalogue::StartThumbnailBuild()
{
    ThumbLoadIndex = 0;
    buildGeneration_ = generation_;
    StopBuildAhead();
    view_.SetTimer1Enabled(true);
    Timer1Timer();
    // The rest follows once the window has shown the list, as after any tick
    // that leaves work, not a whole interval later.
    if (view_.Timer1Enabled() && buildGeneration_ == generation_)
        view_.Timer1TickSoon();
}

void Catalogue::Timer1Timer()
{
    if (buildGeneration_ && generation_ != *buildGeneration_) {
        // Another catalogue replaced the one being built (a folder change): the
        // build is stale. A renamed folder keeps its catalogue and its build.
        buildGeneration_.reset();
        StopBuildAhead();
        view_.SetTimer1Enabled(false);
        HideBuildProgress(view_);
        return;
    }
    if (Count() == 0 && !LandingLeft()) {
        view_.SetCaption(CatalogueCaption::Panel2, QStringLiteral("No supported files in the selected folder"));
        view_.SetTimer1Enabled(false);
        HideBuildProgress(view_);
        return;
    }
    if (ThumbLoadIndex < Count()) {
        view_.SetProgressVisible(true);
        view_.SetProgressMax(Count());
        view_.SetListVisible(true);
        // With workers, the strip is written while they decode.
        if (ThumbLoadIndex == 0 && WorkerCount() > 0)
            buildStrip_ = std::make_unique<BuildStrip>(CacheFolderOf(CurrentFolder()), Count());
        {
            view_.BeginUpdate();
            const auto release = qScopeGuard([this] { view_.EndUpdate(); });  // however the step ends
            TBitmap cell;
            RenderEntry(ThumbLoadIndex, cell);
            const QString name = lists_->slBitMap[ThumbLoadIndex];
            // The catalogue takes the cell's pixels over, without a copy.
            auto shared = std::make_shared<TBitmap>(std::move(cell));
            if (buildStrip_ && buildStrip_->strip)
                buildStrip_->strip->Add(shared);
            lists_->slBitMap.SetObject(ThumbLoadIndex, std::move(shared));
            view_.AddRow(name);
        }
        // The gauge repaints at once, and the window with it: the list is let
        // go first, so that paint shows its rows, not the ground under them.
        view_.SetCaption(CatalogueCaption::sPanel3,
                         QStringLiteral(" Loading: ") + IntToStr(ThumbLoadIndex + 1) + QStringLiteral(" file(s)"));
        view_.SetProgressPosition(ThumbLoadIndex);
        ++ThumbLoadIndex;
        return;
    }
    if (LandingLeft()) {
        view_.SetProgressVisible(true);
        view_.SetProgressMax(int(landed_.size()));
        const int landed = landedEntered_;
        std::optional<ReadyCell> cell = TakeLandedCell();
        AppendMarkedEntry(landed_[landedEntered_++], QStringLiteral("0"), QString(), std::move(cell));
        ThumbLoadIndex = Count();
        view_.SetCaption(CatalogueCaption::sPanel3,
                         QStringLiteral(" Loading: ") + IntToStr(landed + 1) + QStringLiteral(" file(s)"));
        view_.SetProgressPosition(landed);
        return;
    }

    view_.SetTimer1Enabled(false);
    buildGeneration_.reset();
    build_.pool.Stop();
    const std::optional<QStringList> landedSelection = std::exchange(landedSelection_, std::nullopt);
    if (landedSelection)
        DropLandedFiles();  // every landed file is entered: the landing ends with its build
    view_.SetCaption(CatalogueCaption::sPanel3, QString());
    const QString cache = CacheFolderOf(CurrentFolder());
    if (buildStrip_ && buildStrip_->strip && buildStrip_->strip->FileName() == cache + CacheFiles::Strip)
        buildStrip_->keepFolders = true;  // the save makes them anyway
    try {
        ForceDirectories(cache);
        SaveCatalogue(cache);
    } catch (const Exception& error) {
        // The thumbnails stay shown; the folder is built again on its next visit.
        view_.ShowMessage(error.Message());
    }
    buildStrip_.reset();
    view_.SetListVisible(true);
    const unsigned generation = generation_;
    SortCatalogue(SortType);
    if (generation != generation_)
        return;  // a folder change during the sort started another build
    if (landedSelection) {
        // The files that landed are selected, as at the end of a paste that waited for them.
        for (int row = 0; row < view_.RowCount(); ++row)
            view_.SetRowSelected(row, false);
        SelectRowsNamed(*landedSelection);
    } else {
        SelectAfterLoad(true);
    }
    view_.ThumbListViewClick();
    view_.SetProgressVisible(false);
    view_.SetProgressPosition(0);
    view_.ProcessMessages();
}

void Catalogue::Timer1Tick()
{
    QElapsedTimer work;
    work.start();
    const unsigned generation = generation_;
    do {
        Timer1Timer();
    } while (view_.Timer1Enabled() && generation == generation_ && (ThumbLoadIndex < Count() || LandingLeft())
             && work.elapsed() < ThumbTickWork);
    // The window's messages have had their turn between two ticks; waiting out
    // the rest of the interval as well would leave the build idle.
    if (view_.Timer1Enabled() && generation == generation_)
        view_.Timer1TickSoon();
}

void Catalogue::SelectAfterLoad(bool lookForFile)
{
    const int rows = view_.RowCount();
    if (rows == 0)
        return;
    if (lookForFile && OpenFileRequest) {
        OpenFileRequest = false;
        view_.SetItemIndex(-1);
        for (int row = 0; row < rows; ++row)
            view_.SetRowSelected(row, false);
        const QString name = ExtractFileName(CommandLineFile);
        for (int row = 0; row < rows; ++row) {
            if (view_.RowText(row).compare(name, Qt::CaseInsensitive) == 0) {
                view_.SetItemIndex(row);
                view_.SetRowSelected(row, true);
                return;
            }
        }
    }
    view_.SetItemIndex(0);
    view_.SetRowSelected(0, true);
}

void Catalogue::RefreshButtonClick()
{
    if (view_.SelectedRows().empty())
        return;
    // A folder that cannot be read keeps its catalogue and its cache.
    if (const QString cause = FolderReadError(CurrentFolder()); !cause.isEmpty()) {
        view_.ShowMessage(CannotReadFolderText(CurrentFolder(), cause));
        return;
    }
    RebuildFromFolder();
}

void Catalogue::RebuildFromFolder()
{
    ThumbLoadIndex = 0;
    view_.ClearPreview();
    view_.ClearRows();
    const std::unique_ptr<FolderCatalogue> old = ClearCatalogue();
    FillCatalogueFromFolder(CurrentFolder());
    if (Count() == 0) {
        DeleteCacheFolder(CacheFolderOf(CurrentFolder()));
    } else {
        // The files still there keep their ticks and comments; a file gone takes its own along.
        if (old)
            CarryOverMarks(*old);
        StartThumbnailBuild();
    }
    view_.SetCaption(CatalogueCaption::sPanel3, QString());
}

void Catalogue::StripFoundDamaged(unsigned generation)
{
    // Not inside the paint or the command that read the cell.
    QTimer::singleShot(0, laterContext_.get(), [this, generation] {
        if (generation != generation_ || !lists_->strip)
            return;
        // A folder that cannot be read keeps its catalogue; its cells stay blank.
        if (FolderReadError(CurrentFolder()).isEmpty())
            RebuildFromFolder();
    });
}
