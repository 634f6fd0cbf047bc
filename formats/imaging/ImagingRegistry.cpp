/*
 * Keeps the image formats in one registry, finds the one that fits a file or stream by its
 * content, and runs loads and saves through the same steps. A load detects the format, looks it up
 * by extension and lets it read between BeginLoad and FinishLoad; a save calls BeginSave before
 * the format writes. Handles come from the shared CurrentIO, so IOSelectFile or IOSelectStream has
 * to run before anything is opened. Options are int32_t variables reached by id through a shared
 * array of pointers, whose values OptionsPush and OptionsPop save and restore.
 */
#include "formats/imaging/ImagingRegistry.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOptions.h"
#include "formats/imaging/ImagingUtility.h"
#include "platform/core/Streams.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <array>

// Library-wide options, reached by id through Options(). In the two override formats 0 means no
// override.
int32_t ColorReductionMask = 255;
int32_t LoadOverrideFormat = 0;
int32_t SaveOverrideFormat = 0;
int32_t MipMapFilter = 1;

namespace {

std::vector<int32_t*>& Options();

// The formats clear their option slots when they go, so the option array is
// made first and outlives the registry.
std::vector<std::unique_ptr<TImageFileFormat>>& Registry()
{
    // Calling Options() inside the initializer completes that static first, and statics are
    // destroyed in reverse order, so the destructors of the formats still find the array.
    static std::vector<std::unique_ptr<TImageFileFormat>> formats = [] {
        Options();
        return std::vector<std::unique_ptr<TImageFileFormat>>();
    }();
    return formats;
}

std::vector<int32_t*>& Options()
{
    static std::vector<int32_t*> options = [] {
        // Unused ids hold null, which the option functions treat as not registered.
        std::vector<int32_t*> o(256, nullptr);
        o[ImagingColorReductionMask] = &ColorReductionMask;
        o[ImagingLoadOverrideFormat] = &LoadOverrideFormat;
        o[ImagingSaveOverrideFormat] = &SaveOverrideFormat;
        o[ImagingMipMapFilter] = &MipMapFilter;
        return o;
    }();
    return options;
}

// A fixed stack of option values. position is the index of the top copy and -1 when the stack is
// empty, so the eighth push lands at 7 and a ninth is refused.
struct OptionStack {
    std::array<std::vector<int32_t>, 8> copies;
    int32_t position = -1;
};
OptionStack& Stack()
{
    static OptionStack stack;
    return stack;
}

// Closes a handle in every case of a load or save.
struct HandleCloser {
    IOHandle handle = nullptr;
    ~HandleCloser()
    {
        try {
            Close();
        } catch (...) {
            // Closing after a failure: the failure is what gets reported.
        }
    }
    void Close()
    {
        // The member is cleared before closing, so if Close throws, the destructor does not close
        // the same handle again.
        IOHandle h = handle;
        handle = nullptr;
        if (h)
            CurrentIO.Close(h);
    }
};

// Asks a format whether the data is its own, keeping the position whatever the test does.
bool TestContent(TImageFileFormat& format, IOHandle handle)
{
    const int32_t position = CurrentIO.Tell(handle);
    bool own = false;
    try {
        own = format.IsOwnContent(handle);
    } catch (const Exception&) {
        // A test that throws an Exception counts as a no, so a format that fails on foreign data
        // does not end the search for the others.
        own = false;
    }
    CurrentIO.Seek(handle, position, 0);
    return own;
}

}  // namespace

// --- TImageFileFormat ---

TImageFileFormat::TImageFileFormat() : FName(QStringLiteral("Unknown and unsupported format")) {}

TImageFileFormat::~TImageFileFormat()
{
    // A slot is cleared only while it still points to this format's variable. If another format
    // has since registered the same id, its pointer stays.
    std::vector<int32_t*>& options = Options();
    for (const auto& [id, variable] : registeredOptions_)
        if (size_t(id) < options.size() && options[size_t(id)] == variable)
            options[size_t(id)] = nullptr;
}

bool TImageFileFormat::IsFormatSupported(const TImageData& image) const
{
    // The range is checked before the bit is tested, because Format is a plain number that may lie
    // outside the set.
    const int32_t format = image.Format;
    return format >= 0 && format < int32_t(FSupportedFormats.size()) && SupportedFormats().test(size_t(format));
}

bool TImageFileFormat::IsOwnContent(IOHandle) { return false; }

// The base versions of reading and writing throw, so a format that can load or save has to
// override the matching one.
bool TImageFileFormat::ReadImages(IOHandle, TDynImageDataArray&, bool)
{
    throw EImagingError(QStringLiteral("Image Format \"%1\" does not support loading images.").arg(FName));
}

bool TImageFileFormat::WriteImages(IOHandle, TImageSpan, int32_t)
{
    throw EImagingError(QStringLiteral("Image Format \"%1\" does not support saving images.").arg(FName));
}

void TImageFileFormat::SetMasks(const QString& masks)
{
    FExtensions.clear();
    FMasks.clear();
    for (const QString& part : masks.split(QLatin1Char(','))) {
        const QString mask = part.trimmed();
        FMasks.append(mask);
        const QString ext = FileExtNoDot(mask);
        // Masks are all kept for matching names, but one without a usable extension adds nothing
        // to FExtensions. The first extension kept matters most: detection returns it to stand for
        // the format, and error messages show it.
        if (!ext.isEmpty() && ext != QLatin1String("*"))
            FExtensions.append(ext);
    }
}

void TImageFileFormat::SetUpSingleImageFormat(const QString& name, const QString& masks,
                                              std::initializer_list<DataFormat> supported)
{
    FName = name;
    FCanLoad = true;
    FCanSave = true;
    FIsMultiImage = false;
    // Bits are added to the set, not replaced, so formats set earlier stay supported.
    for (DataFormat format : supported)
        FSupportedFormats.set(size_t(format));
    SetMasks(masks);
}

void TImageFileFormat::RegisterOption(int32_t id, int32_t* variable)
{
    // Remembers just the options that were accepted, since the destructor works through this list
    // to clear their slots.
    if (OptionRegister(id, variable))
        registeredOptions_.emplace_back(id, variable);
}

bool TImageFileFormat::MatchesFileName(const QString& fileName) const
{
    QString name = fileName;
    // Cuts the path at the last separator of either kind. For "C:\a/b.psd" the larger index is 4,
    // so the name starts at 5 and is "b.psd"; with no separator both searches give -1 and the name
    // is kept whole.
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
    for (const QString& mask : FMasks)
        if (MatchFileMask(name, mask, false))
            return true;
    return false;
}

// Empties the array first, so images of an earlier load never mix with the new ones, even when the
// handle is null and the load stops here.
bool TImageFileFormat::BeginLoad(IOHandle handle, TDynImageDataArray& images, bool)
{
    images.clear();
    return handle != nullptr;
}

bool TImageFileFormat::FinishLoad(TDynImageDataArray& images, bool loadResult)
{
    if (!loadResult) {
        images.clear();
        return false;
    }
    if (!ImageArrayIsValid(images))
        return false;
    // The override is applied after reading, so the formats themselves need not know of it.
    if (LoadOverrideFormat != 0)
        for (TImageData& image : images)
            ImageConvert(image, DataFormat(LoadOverrideFormat));
    return true;
}

// Checks the images and settles which are to be written, changing index for the caller. A format
// of single images gets one valid index; a multi-image format also gets the range FFirstIndex to
// FLastIndex, which its WriteImages can follow.
bool TImageFileFormat::BeginSave(IOHandle, TImageSpan images, int32_t& index)
{
    ValidateOptions();
    if (!FCanSave || images.empty())
        return false;
    const auto count = int32_t(images.size());
    if (!FIsMultiImage) {
        if (index < 0 || index >= count)
            index = 0;
        return ImageIsValid(images[size_t(index)]);
    }
    if (index >= count)
        index = 0;
    // A negative index asks for the whole array. With three images, -1 gives the range 0 to 2, 1
    // gives 1 to 1, and 5 was already turned into 0 above, giving 0 to 0.
    if (index < 0) {
        index = 0;
        FFirstIndex = 0;
        FLastIndex = count - 1;
    } else {
        FFirstIndex = FLastIndex = index;
    }
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i)
        if (!ImageIsValid(images[size_t(i)]))
            return false;
    return true;
}

const FormatInfo& TImageFileFormat::FormatInfoOf(DataFormat format)
{
    const FormatInfo* info = FindFormatInfo(format);
    ImagingCheck(info != nullptr, "unknown data format");
    return *info;
}

// Offers the image in a format the writer supports. An image that already fits is shared through a
// pointer without copying, so it must outlive compatible; otherwise a converted clone is used and
// the caller's image stays as it is. Both members are reset first, so one object can serve several
// images in turn.
bool TImageFileFormat::MakeSaveable(const TImageData& image, TSaveableImage& compatible)
{
    compatible.shared_ = nullptr;
    ImageRelease(compatible.converted_);
    if (SaveOverrideFormat == 0 && IsFormatSupported(image)) {
        compatible.shared_ = &image;
        return ImageIsValid(image);
    }
    TImageData& converted = compatible.converted_;
    ImageClone(image, converted);
    if (SaveOverrideFormat != 0)
        ImageConvert(converted, DataFormat(SaveOverrideFormat));
    // The override may itself name a format this writer lacks, so support is tested after it, and
    // once more after MakeSupported, which may not have found a match.
    if (!IsFormatSupported(converted)) {
        MakeSupported(converted, FormatInfoOf(converted.Format));
        if (!IsFormatSupported(converted))
            return false;
    }
    return ImageIsValid(converted);
}

bool TImageFileFormat::LoadImagesFromFile(const QString& fileName, TDynImageDataArray& images, bool onlyFirstLevel)
{
    if (!FCanLoad)
        return false;
    IOSelectFile();
    HandleCloser closer;
    // Whatever the failure, the images read so far go.
    auto release = qScopeGuard([&images] { images.clear(); });
    try {
        QString name = fileName;
        closer.handle = CurrentIO.OpenRead(&name);
        if (!IsOwnContent(closer.handle))
            throw EImagingError(
                QStringLiteral("File \"%1\" is not valid image in \"%2\" format.").arg(fileName, FName));
        bool result
            = BeginLoad(closer.handle, images, onlyFirstLevel) && ReadImages(closer.handle, images, onlyFirstLevel);
        result = FinishLoad(images, result);
        // Closing here, inside the try, reports a failed close as a load error. The guard is
        // dismissed only afterwards, so in that case the images are still cleared.
        closer.Close();
        release.dismiss();
        return result;
    } catch (const Exception&) {
        RaiseImagingError(QStringLiteral("Error while loading images from file \"%1\" (file format: %2).")
                              .arg(fileName, FExtensions.value(0)));
    }
}

bool TImageFileFormat::LoadImagesFromStream(TStream& stream, TDynImageDataArray& images, bool onlyFirstLevel)
{
    // Taken before anything is read, so that a load ending in an exception can put the stream back
    // where the caller had it. A load that merely returns false does not move it back.
    const int64_t position = stream.Position();
    if (!FCanLoad)
        return false;
    IOSelectStream();
    auto release = qScopeGuard([&images] { images.clear(); });
    try {
        IOHandle handle = CurrentIO.OpenRead(&stream);
        if (!IsOwnContent(handle))
            throw EImagingError(QStringLiteral("Stream %1 does not contain valid image in \"%2\" format.")
                                    .arg(PointerText(&stream), FName));
        bool result = BeginLoad(handle, images, onlyFirstLevel) && ReadImages(handle, images, onlyFirstLevel);
        result = FinishLoad(images, result);
        CurrentIO.Close(handle);
        release.dismiss();
        return result;
    } catch (const Exception&) {
        stream.Seek(position, soBeginning);
        RaiseImagingError(QStringLiteral("Error while loading images from stream %1 (file format: %2).")
                              .arg(PointerText(&stream), FExtensions.value(0)));
    }
}

bool TImageFileFormat::SaveImagesToStream(TStream& stream, TImageSpan images, bool onlyFirstLevel)
{
    const int64_t position = stream.Position();
    if (!FCanSave || !ImageArrayIsValid(images))
        return false;
    IOSelectStream();
    try {
        IOHandle handle = CurrentIO.OpenWrite(&stream);
        bool result;
        if (onlyFirstLevel || FIsMultiImage) {
            // An index of -1 makes BeginSave choose the whole array, which WriteImages then
            // handles in one call.
            int32_t index = onlyFirstLevel ? 0 : -1;
            result = BeginSave(handle, images, index) && WriteImages(handle, images, index);
        } else {
            // A format of single images writes the array one image after another into the same
            // stream, stopping at the first that fails.
            result = true;
            for (int32_t i = 0; i < int32_t(images.size()) && result; ++i) {
                // BeginSave takes the index by reference and may change it, so it gets a copy and
                // the loop counter stays untouched.
                int32_t index = i;
                result = BeginSave(handle, images, index) && WriteImages(handle, images, index);
            }
        }
        CurrentIO.Close(handle);
        return result;
    } catch (const Exception&) {
        stream.Seek(position, soBeginning);
        RaiseImagingError(QStringLiteral("Error while saving images to stream %1 (file format: %2).")
                              .arg(PointerText(&stream), FExtensions.value(0)));
    }
}

// --- registry ---

void FormatRegistryAdd(std::unique_ptr<TImageFileFormat> format)
{
    ImagingCheck(format != nullptr, "format must not be null");
    Registry().push_back(std::move(format));
}

TImageFileFormat* FormatRegistryFindByExt(const QString& extension)
{
    const auto& formats = Registry();
    // Searches from the latest registration back, so a later format takes over an extension from
    // an earlier one. The load functions pass the extension found by detection through here, so a
    // format's first extension must not also belong to a later format.
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if ((*it)->Extensions().contains(extension, Qt::CaseInsensitive))
            return it->get();
    return nullptr;
}

int32_t FormatRegistryCount() { return int32_t(Registry().size()); }

// The registry keeps ownership. The pointer stays valid while formats are added, because growing
// the vector moves the owning pointers and not the formats.
TImageFileFormat* FormatRegistryAt(int32_t index)
{
    const auto& formats = Registry();
    return index >= 0 && index < int32_t(formats.size()) ? formats[size_t(index)].get() : nullptr;
}

// --- detection ---

QString DetectFileFormat(const QString& fileName)
{
    ImagingCheck(!fileName.isEmpty(), "file name must not be empty");
    IOSelectFile();
    try {
        HandleCloser closer;
        QString name = fileName;
        closer.handle = CurrentIO.OpenRead(&name);
        // Formats whose masks match the name are asked first, which settles cases where several
        // would accept the content. If none of them accepts it, the second pass asks every format,
        // so a file with a wrong extension is still recognized.
        for (const auto& format : Registry())
            if (format->MatchesFileName(fileName) && TestContent(*format, closer.handle))
                return format->Extensions().value(0);
        for (const auto& format : Registry())
            if (TestContent(*format, closer.handle))
                return format->Extensions().value(0);
    } catch (const Exception&) {}
    return QString();
}

QString DetectStreamFormat(TStream& stream)
{
    IOSelectStream();
    try {
        IOHandle handle = CurrentIO.OpenRead(&stream);
        // A stream has no name to go by, so the registration order alone decides between formats
        // that would accept the same data.
        for (const auto& format : Registry())
            if (TestContent(*format, handle))
                return format->Extensions().value(0);
    } catch (const Exception&) {}
    return QString();
}

// --- one image ---

namespace {
bool TakeFirst(TDynImageDataArray& images, bool result, TImageData& image)
{
    if (!result || images.empty())
        return false;
    image = images.Take(0);
    return true;
}
}  // namespace

bool ImageLoadFromFile(const QString& fileName, TImageData& image)
{
    ImagingCheck(!fileName.isEmpty(), "file name must not be empty");
    TImageFileFormat* format = FormatRegistryFindByExt(DetectFileFormat(fileName));
    if (!format)
        return false;
    // The old image is released only once a format is known, so an unrecognized file leaves it
    // untouched, while a load that fails later leaves it released.
    ImageRelease(image);
    TDynImageDataArray images;
    // The load runs while the arguments are evaluated, so images is already filled when TakeFirst
    // looks at it.
    return TakeFirst(images, format->LoadImagesFromFile(fileName, images, true), image);
}

bool ImageLoadFromStream(TStream& stream, TImageData& image)
{
    // An exhausted stream raises an error instead of returning false, which is left for data that
    // no format recognizes.
    if (stream.Position() >= stream.Size())
        throw EImagingError(QStringLiteral("Input stream has no data. Check Position property."));
    TImageFileFormat* format = FormatRegistryFindByExt(DetectStreamFormat(stream));
    if (!format)
        return false;
    ImageRelease(image);
    TDynImageDataArray images;
    return TakeFirst(images, format->LoadImagesFromStream(stream, images, true), image);
}

bool ImageSaveToStream(const QString& extension, TStream& stream, const TImageData& image)
{
    ImagingCheck(!extension.isEmpty(), "extension must not be empty");
    TImageFileFormat* format = FormatRegistryFindByExt(extension);
    if (!format)
        return false;
    // A span over the caller's single image, without a copy; passing true for onlyFirstLevel then
    // selects index 0.
    const TImageSpan images(&image, 1);
    return format->SaveImagesToStream(stream, images, true);
}

// --- options ---

bool OptionRegister(int32_t id, int32_t* variable)
{
    ImagingCheck(variable != nullptr, "option variable must not be null");
    if (id < 0)
        return false;
    std::vector<int32_t*>& options = Options();
    // Grows 256 slots beyond the id, so id 300 gives 556 slots and nearby ids need no further
    // growth. Registering an id again replaces its variable.
    if (size_t(id) >= options.size())
        options.resize(size_t(id) + 256, nullptr);
    options[size_t(id)] = variable;
    return true;
}

bool OptionSet(int32_t id, int32_t value)
{
    std::vector<int32_t*>& options = Options();
    if (id < 0 || size_t(id) >= options.size() || !options[size_t(id)])
        return false;
    // Values of the library's own options are brought into range before they are stored: a mipmap
    // filter of 12 becomes 9, and an invalid override format becomes 0, which turns the override
    // off. Other options are stored as given.
    switch (id) {
    case ImagingColorReductionMask: value = LimitToByte(value); break;
    case ImagingLoadOverrideFormat:
    case ImagingSaveOverrideFormat: value = DataFormatIsValid(value) ? value : 0; break;
    case ImagingMipMapFilter: value = LimitInt(value, 0, 9); break;
    default: break;
    }
    *options[size_t(id)] = value;
    return true;
}

int32_t OptionGet(int32_t id)
{
    const std::vector<int32_t*>& options = Options();
    if (id < 0 || size_t(id) >= options.size() || !options[size_t(id)])
        return InvalidOption;
    return *options[size_t(id)];
}

bool OptionsPush()
{
    OptionStack& stack = Stack();
    if (stack.position >= int32_t(stack.copies.size()) - 1)
        return false;
    const std::vector<int32_t*>& options = Options();
    std::vector<int32_t>& copy = stack.copies[size_t(++stack.position)];
    // The copy is as long as the option array, with 0 in the places of unregistered ids.
    copy.assign(options.size(), 0);
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i])
            copy[i] = *options[i];
    return true;
}

bool OptionsPop()
{
    OptionStack& stack = Stack();
    if (stack.position < 0)
        return false;
    std::vector<int32_t*>& options = Options();
    std::vector<int32_t>& copy = stack.copies[size_t(stack.position--)];
    options.resize(copy.size(), nullptr);
    // Values go straight back to the variables without the limits of OptionSet, being what the
    // variables held at the push.
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i])
            *options[i] = copy[i];
    copy.clear();
    return true;
}
