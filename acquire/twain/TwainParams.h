#pragma once
// TIETWainParams: the scanning settings of the I/O component. It lists the
// installed sources, remembers the selected one, holds the capability values
// the application may set, and keeps the source manager loaded and its hidden
// parent window between sessions.

#include "platform/twain/Twain.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QWidget;
struct TWainSession;

// A value list: items, a range, a current value, and which of them were set.
template <typename T>
class TIEList {
public:
    enum : int { ItemsSet = 1, RangeSet = 2, CurrentSet = 4 };

    void Clear()
    {
        items_.clear();
        flags_ = 0;
    }
    void Add(T value)
    {
        items_.push_back(value);
        flags_ |= ItemsSet;
    }
    const std::vector<T>& Items() const { return items_; }
    int Count() const { return int(items_.size()); }
    void SetRange(T min, T max, T step)
    {
        rangeMin_ = min, rangeMax_ = max, rangeStep_ = step;
        flags_ |= RangeSet;
    }
    T RangeMin() const { return rangeMin_; }
    T RangeMax() const { return rangeMax_; }
    T RangeStep() const { return rangeStep_; }
    T CurrentValue() const { return current_; }
    void SetCurrentValue(T value)
    {
        current_ = value;
        flags_ |= CurrentSet;
    }
    int Flags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    bool Untouched() const { return flags_ == 0; }
    // The index of the current value among the items, -1 when absent.
    int IndexOfCurrent() const
    {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] == current_)
                return int(i);
        }
        return -1;
    }

private:
    std::vector<T> items_;
    T rangeMin_{}, rangeMax_{}, rangeStep_{}, current_{};
    int flags_ = 0;
};

using TIEIntegerList = TIEList<int>;
using TIEDoubleList = TIEList<double>;

// What outlives one session: the source manager's entry point and the hidden
// parent window.
struct TWainKeptResources {
    twain::DSMENTRYPROC EntryPoint = nullptr;
    std::unique_ptr<QWidget> ProxyWindow;
    TWainKeptResources();
    ~TWainKeptResources();
};

class TIETWainParams {
public:
    explicit TIETWainParams(QWidget* owner = nullptr);
    ~TIETWainParams();
    TIETWainParams(const TIETWainParams&) = delete;
    TIETWainParams& operator=(const TIETWainParams&) = delete;

    int SourceCount();
    QString SourceName(int index);
    int SelectedSource() const { return selectedSource_; }
    void SetSelectedSource(int index);
    void FillSourceList();
    void FillCapabilities(bool forced = false);
    void ResetTWainParams();

    TWainKeptResources& Kept() { return kept_; }

    // Settings and their defaults.
    bool ShowSourceUI = true;
    bool ShowSettingsOnly = false;
    bool SourcesListed = false, CapabilitiesRead = false;
    TIEDoubleList XResolution, YResolution, XScaling, YScaling;
    TIEIntegerList PixelType, BitDepth;
    double Gamma = 2.2;
    double PhysicalHeight = 0.0, PhysicalWidth = 0.0;
    bool FeederEnabled = false;
    TIEIntegerList Orientation;
    bool ProgressIndicators = true;
    double AcquireFrame[4] = {0, 0, 0, 0};  // left, top, right, bottom
    bool BufferedTransfer = true;
    bool UseMemoryHandle = true;
    bool FileTransfer = false;
    bool DuplexEnabled = false;
    bool AcquireFrameEnabled = false;
    bool FeederLoaded = false, DuplexSupported = false, PaperDetectable = false;
    TIEDoubleList Contrast, Brightness, Threshold, Rotation;
    bool UndefinedImageSize = false;
    TIEIntegerList StandardSize;
    bool AutoFeed = false, AutoDeskew = false, AutoBorderDetection = false, AutoBright = false, AutoRotate = false;
    int AutoDiscardBlankPages = -2;
    int Filter = 0;
    double Highlight = -1.0, Shadow = -1.0;
    QString AppInfo, AppManufacturer, AppProductFamily, AppProductName;
    bool ForceFileTransfer = false;
    int16_t AppLanguage = -1;
    uint16_t AppCountry = 1;
    QByteArray CustomData;
    int LastError = 0;
    QString LastErrorText;
    // Why the last acquisition failed, in the source's words; empty after a
    // picture and after the user's cancel.
    QString FailureText;

private:
    QWidget* owner_;
    int selectedSource_ = 0;
    std::vector<twain::TW_IDENTITY> sources_;
    TWainKeptResources kept_;
};

// The capability container operations; each takes the open session.
namespace twaincaps {
bool GetCapability(TWainSession& s, uint16_t cap, twain::TW_CAPABILITY& result);
bool GetBoolCapability(TWainSession& s, uint16_t cap, bool& value);
bool GetUINT16Capability(TWainSession& s, uint16_t cap, uint16_t& value);
bool GetINT32Capability(TWainSession& s, uint16_t cap, int32_t& value);
bool GetStringCapability(TWainSession& s, uint16_t cap, QString& value);
bool GetOneFIX32asDouble(TWainSession& s, uint16_t cap, double& value);
bool GetFix32asDouble(TWainSession& s, uint16_t cap, TIEDoubleList& list);
bool GetUINT16asInteger(TWainSession& s, uint16_t cap, TIEIntegerList& list);
bool SetIntegerAsUINT16Capability(TWainSession& s, uint16_t cap, const TIEIntegerList& list);
bool SetDoubleAsFIX32Capability(TWainSession& s, uint16_t cap, const TIEDoubleList& list);
bool SetOneDoubleAsFIX32Capability(TWainSession& s, uint16_t cap, double value);
bool SetOneUINT16Capability(TWainSession& s, uint16_t cap, uint16_t value);
bool SetOneINT32Capability(TWainSession& s, uint16_t cap, int32_t value);
bool SetOnBoolCapability(TWainSession& s, uint16_t cap, bool value);
bool GetAcquireFrame(TWainSession& s);
void SetAcquireFrame(TWainSession& s);
}  // namespace twaincaps

// Pushes the settings to the open source before it is enabled.
bool IETW_SetCapabilities(TWainSession& s);
