/*
 * Holds the scan settings and fills them on demand through short TWAIN sessions. SourcesListed and
 * CapabilitiesRead guard the two queries, so each runs once until its flag is cleared. Selecting
 * another source clears the second flag and reads again at once, while a reset clears both.
 */
#include "acquire/twain/TwainParams.h"

#include "acquire/twain/TwainSession.h"

#include <QWidget>

TWainKeptResources::TWainKeptResources() = default;
TWainKeptResources::~TWainKeptResources() = default;

TIETWainParams::TIETWainParams(QWidget* owner) : owner_(owner) { ResetTWainParams(); }

TIETWainParams::~TIETWainParams()
{
    IETW_FreeResources(kept_, owner_);
    ResetTWainParams();
}

void TIETWainParams::FillSourceList()
{
    if (SourcesListed)
        return;
    sources_.clear();
    IETW_GetSourceList(sources_, kept_, owner_);
    // Set even when no source was found, so an empty list isn't queried again until a reset.
    SourcesListed = true;
}

int TIETWainParams::SourceCount()
{
    FillSourceList();
    return int(sources_.size());
}

QString TIETWainParams::SourceName(int index)
{
    FillSourceList();
    if (index < 0 || index >= int(sources_.size()))
        return QString();
    const char* name = sources_[size_t(index)].ProductName;
    // The name is a fixed-size field; the bounded length keeps the read inside it even without a
    // terminator.
    return QString::fromLocal8Bit(name, int(qstrnlen(name, twain::TwStr32Size)));
}

void TIETWainParams::SetSelectedSource(int index)
{
    if (index == selectedSource_)
        return;
    // The index isn't checked here. One out of range gives an empty name, with which
    // IETW_OpenSource asks for the default source.
    selectedSource_ = index;
    CapabilitiesRead = false;
    FillCapabilities();
}

void TIETWainParams::FillCapabilities(bool forced)
{
    if (CapabilitiesRead && !forced)
        return;
    IETW_GetCapabilities(*this, owner_, kept_);
    // Also set after a failed session; forced repeats the attempt.
    CapabilitiesRead = true;
}

void TIETWainParams::ResetTWainParams()
{
    sources_.clear();
    ShowSourceUI = true;
    ShowSettingsOnly = false;
    selectedSource_ = 0;
    SourcesListed = CapabilitiesRead = false;
    // Clear() drops items and flags but keeps the range and the current value.
    for (TIEDoubleList* list :
         {&XResolution, &YResolution, &XScaling, &YScaling, &Contrast, &Brightness, &Threshold, &Rotation})
        list->Clear();
    for (TIEIntegerList* list : {&PixelType, &BitDepth, &Orientation, &StandardSize})
        list->Clear();
    Gamma = 2.2;
    PhysicalHeight = PhysicalWidth = 0.0;
    FeederEnabled = false;
    ProgressIndicators = true;
    std::fill(std::begin(AcquireFrame), std::end(AcquireFrame), 0.0);
    BufferedTransfer = UseMemoryHandle = true;
    FileTransfer = DuplexEnabled = AcquireFrameEnabled = false;
    FeederLoaded = DuplexSupported = PaperDetectable = false;
    UndefinedImageSize = false;
    AutoFeed = AutoDeskew = AutoBorderDetection = AutoBright = AutoRotate = false;
    AutoDiscardBlankPages = -2;
    Filter = 0;
    Highlight = Shadow = -1.0;
    AppInfo.clear();
    AppManufacturer.clear();
    AppProductFamily.clear();
    AppProductName.clear();
    ForceFileTransfer = false;
    AppLanguage = -1;
    AppCountry = 1;
    CustomData.clear();
    LastError = 0;
    LastErrorText.clear();
}
