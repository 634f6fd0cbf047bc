#pragma once
// The source manager: the application reaches every source through its single
// entry point DSM_Entry. It lists the installed sources, opens and closes them
// and passes every other triplet to the open source it is addressed to.
// A source with news (an image ready, its dialog closed) wakes the
// application, which then offers it MSG_PROCESSEVENT.

#include "platform/twain/Twain.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace twain {

class Source {
public:
    virtual ~Source() = default;
    // The source's identity (Id is assigned by the manager).
    virtual TW_IDENTITY Identity() const = 0;
    // One triplet addressed to this open source (DAT_STATUS included).
    virtual TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) = 0;
};

// What every source keeps: the condition code of its last failure, answered
// by DAT_STATUS, and the messages it has for the application, handed out one
// per MSG_PROCESSEVENT.
class SourceBase : public Source {
protected:
    TW_UINT16 Fail(TW_UINT16 condition);
    TW_UINT16 Status(TW_MEMREF data);
    // DAT_STATUSUTF8: the text given (empty when the source has none).
    static TW_UINT16 StatusText(TW_MEMREF data, const std::string& text);
    // Queues a message and wakes the application.
    void Post(TW_UINT16 message);
    TW_UINT16 NextEvent(TW_MEMREF data);

private:
    TW_UINT16 condition_ = TWCC_SUCCESS;
    std::vector<TW_UINT16> events_;
};

using SourceList = std::vector<std::unique_ptr<Source>>;

// What a source's own dialog offers and, once closed with "Scan", what the
// user chose. Modes are the pixel types: 0 black and white, 1 grey, 2 colour.
struct SourceDialogChoices {
    QString caption;
    int mode = TWPT_RGB;
    std::vector<int> depths;
    int depth = 8;
    std::vector<int> resolutions;
    int resolution = 75;
};
// Shows a source's dialog modally; true when the user chose "Scan".
using SourceDialog = std::function<bool(SourceDialogChoices&)>;

// A source's own progress window while a picture arrives, shown when the
// application asks for indicators (CAP_INDICATORS); it goes when deleted.
class SourceIndicator {
public:
    virtual ~SourceIndicator() = default;
    // How much of the picture has arrived, 0 to 100.
    virtual void Progress(int percent) = 0;
    // The user pressed its Cancel.
    virtual bool Cancelled() const = 0;
};
// Shows an indicator captioned with the source's name.
using SourceIndicatorWindow = std::function<std::unique_ptr<SourceIndicator>(const QString& caption)>;

class SourceManager {
public:
    static SourceManager& Instance();

    // The entry point, or nullptr when the source manager is not installed.
    DSMENTRYPROC Load() const;
    // Tests switch the source manager off (it then stands for a missing library).
    void SetInstalled(bool installed) { installed_ = installed; }

    // Where the installed sources come from; asked on each MSG_OPENDSM.
    void SetSourceProvider(std::function<SourceList()> provider);
    // Called by a source with news; the application sets what wakes it.
    void SetWakeHandler(std::function<void()> wake) { wake_ = std::move(wake); }
    void Wake() const;
    // The window that shows a source's own dialog. Without one a source that
    // is asked to show its dialog scans at once with its current settings.
    void SetSourceDialog(SourceDialog dialog) { dialog_ = std::move(dialog); }
    bool ShowSourceDialog(SourceDialogChoices& choices) const { return !dialog_ || dialog_(choices); }
    // The window of a source's progress indicator; without one no indicator
    // is shown (nullptr).
    void SetSourceIndicator(SourceIndicatorWindow window) { indicator_ = std::move(window); }
    std::unique_ptr<SourceIndicator> ShowSourceIndicator(const QString& caption) const
    {
        return indicator_ ? indicator_(caption) : nullptr;
    }

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

private:
    SourceManager();
    TW_UINT16 ManagerEntry(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 Fail(TW_UINT16 condition);
    TW_UINT16 NextIdentity(TW_IDENTITY* into);
    TW_UINT16 OpenSource(TW_IDENTITY* identity);
    Source* OpenSourceFor(const TW_IDENTITY* dest) const;

    bool installed_ = true;
    bool open_ = false;
    std::function<SourceList()> provider_;
    std::function<void()> wake_;
    SourceDialog dialog_;
    SourceIndicatorWindow indicator_;
    SourceList sources_;
    std::vector<TW_UINT32> openIds_;
    size_t nextListed_ = 0;
    TW_UINT16 condition_ = TWCC_SUCCESS;
};

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

}  // namespace twain
