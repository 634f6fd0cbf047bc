#pragma once
// The format registry of the Imaging library: the base class of every file
// format, detection by content, load and save entry points, numbered options
// and the option stack.

#include "formats/imaging/ImagingIO.h"
#include "formats/imaging/ImagingTypes.h"

#include <QString>
#include <QStringList>
#include <bitset>
#include <initializer_list>
#include <memory>
#include <vector>

class TStream;

using TDataFormatSet = std::bitset<232>;

class TImageFileFormat {
public:
    TImageFileFormat();
    virtual ~TImageFileFormat();
    TImageFileFormat(const TImageFileFormat&) = delete;
    TImageFileFormat& operator=(const TImageFileFormat&) = delete;

    const QString& Name() const { return FName; }
    const QStringList& Extensions() const { return FExtensions; }

    virtual TDataFormatSet SupportedFormats() const { return FSupportedFormats; }
    virtual bool IsFormatSupported(const TImageData& image) const;
    // Must leave the handle's position where it found it.
    virtual bool IsOwnContent(IOHandle handle);
    virtual void ValidateOptions() {}

    bool MatchesFileName(const QString& fileName) const;
    bool LoadImagesFromFile(const QString& fileName, TDynImageDataArray& images, bool onlyFirstLevel);
    bool LoadImagesFromStream(TStream& stream, TDynImageDataArray& images, bool onlyFirstLevel);
    bool SaveImagesToStream(TStream& stream, TImageSpan images, bool onlyFirstLevel);

protected:
    virtual bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel);
    virtual bool WriteImages(IOHandle handle, TImageSpan images, int32_t index);
    virtual void MakeSupported(TImageData& image, const FormatInfo& info) {}

    void SetMasks(const QString& masks);
    // The common set-up of a format that reads and writes one image a file:
    // name, masks and the data formats its writer takes as they are.
    void SetUpSingleImageFormat(const QString& name, const QString& masks, std::initializer_list<DataFormat> supported);
    // Registers one of the format's option variables; the slot is cleared again
    // when the format object goes away.
    void RegisterOption(int32_t id, int32_t* variable);

    bool BeginLoad(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel);
    bool FinishLoad(TDynImageDataArray& images, bool loadResult);
    bool BeginSave(IOHandle handle, TImageSpan images, int32_t& index);
    static const FormatInfo& FormatInfoOf(DataFormat format);

    // The image a writer writes: the caller's image itself when its format is
    // supported, which the writer only reads and never frees; else a converted
    // copy that this object owns.
    class TSaveableImage {
    public:
        const TImageData& Image() const { return shared_ ? *shared_ : converted_; }

    private:
        friend class TImageFileFormat;
        const TImageData* shared_ = nullptr;
        TImageData converted_;
    };
    bool MakeSaveable(const TImageData& image, TSaveableImage& compatible);

    QStringList FExtensions;
    QStringList FMasks;
    QString FName;
    bool FCanLoad = false;
    bool FCanSave = false;
    bool FIsMultiImage = false;
    TDataFormatSet FSupportedFormats;
    int32_t FFirstIndex = 0;
    int32_t FLastIndex = 0;

private:
    std::vector<std::pair<int32_t, int32_t*>> registeredOptions_;
};

// Registry (in registration order, which is also the order of detection).
void FormatRegistryAdd(std::unique_ptr<TImageFileFormat> format);
TImageFileFormat* FormatRegistryFindByExt(const QString& extension);
int32_t FormatRegistryCount();
TImageFileFormat* FormatRegistryAt(int32_t index);
template <class T>
T* FormatRegistryFindByClass()
{
    for (int32_t i = 0; i < FormatRegistryCount(); ++i)
        if (auto* format = dynamic_cast<T*>(FormatRegistryAt(i)))
            return format;
    return nullptr;
}

// Detection by content: the first extension of the format found, or "".
QString DetectFileFormat(const QString& fileName);
QString DetectStreamFormat(TStream& stream);

// One image by content. False when no format recognises the data (the record
// is then untouched) or when the reader reports failure.
bool ImageLoadFromFile(const QString& fileName, TImageData& image);
bool ImageLoadFromStream(TStream& stream, TImageData& image);
bool ImageSaveToStream(const QString& extension, TStream& stream, const TImageData& image);

// Numbered options.
constexpr int32_t InvalidOption = int32_t(0x80000001u);
bool OptionRegister(int32_t id, int32_t* variable);
bool OptionSet(int32_t id, int32_t value);
int32_t OptionGet(int32_t id);
bool OptionsPush();
bool OptionsPop();
