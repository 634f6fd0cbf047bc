/*
 * Drives a TWAIN source from loading the source manager to the finished picture. State follows the
 * TWAIN states: 1 nothing loaded, 2 manager loaded, 3 manager open, 4 source open, 5 source
 * enabled, 6 transfer ready, 7 transferring. IETW_Acquire climbs to 5, runs a modal loop and then
 * steps down again. Requests pass through one wrapper that leaves its result in LastReturnCode,
 * and notices from the source arrive as counted wakes that IETW_MessageHook turns into actions.
 * The entry point and the proxy window outlive a session in TWainKeptResources.
 */
#include "acquire/twain/TwainSession.h"

#include "platform/core/SysUtils.h"
#include "platform/forms/Forms.h"
#include "platform/twain/Memory.h"
#include "platform/twain/SourceManager.h"

#include <QApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <cstring>

using namespace twain;

namespace {

void CopyText(char (&field)[TwStr32Size], const QString& text)
{
    std::memset(field, 0, TwStr32Size);
    // One byte is held back so that the zero fill leaves a terminator after the longest text.
    const QByteArray bytes = text.toLocal8Bit().left(TwStr32Size - 1);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Returns true only for TWRC_SUCCESS. Codes such as TWRC_ENDOFLIST or TWRC_DSEVENT also give false
// and are noted as LastError, so callers that expect them have to look at LastReturnCode. It
// starts as a failure, which covers a missing entry point.
bool Call(TWainSession& s, TW_IDENTITY* dest, uint32_t dg, uint16_t dat, uint16_t msg, void* data, bool anyException)
{
    s.LastReturnCode = TWRC_FAILURE;
    if (!s.EntryPoint)
        return false;
    try {
        s.LastReturnCode = s.EntryPoint(&s.AppIdentity, dest, dg, dat, msg, data);
    } catch (const Exception&) {
        s.LastReturnCode = TWRC_FAILURE;
    } catch (...) {
        // Exceptions other than the platform's own are swallowed for manager calls and passed on
        // for source calls.
        if (!anyException)
            throw;
        s.LastReturnCode = TWRC_FAILURE;
    }
    if (s.LastReturnCode != TWRC_SUCCESS && s.Params) {
        s.Params->LastError = s.LastReturnCode;
        s.Params->LastErrorText = IETW_ConditionCodeText(s.LastReturnCode);
    }
    return s.LastReturnCode == TWRC_SUCCESS;
}

void EnableWindowsAgain(TWainSession& s)
{
    // The pointers are guarded because a window may have been destroyed during the scan. Clearing
    // the list lets both IETW_DisableSource and the guard in IETW_Acquire call this; the second
    // call finds nothing to do.
    for (const QPointer<QWidget>& window : s.DisabledWindows) {
        if (window)
            window->setEnabled(true);
    }
    s.DisabledWindows.clear();
    s.WindowsDisabled = false;
}

void ActivateSaved(TWainSession& s)
{
    if (s.SavedActiveWindow)
        s.SavedActiveWindow->activateWindow();
}

// Every wake-up of a source is counted and wakes the modal loop, until the
// returned guard goes.
auto WakeOnSourceNotices(TWainSession& s)
{
    // The handler refers to the session, so the guard must go before the session does. The posted
    // event carries no data; it only ends the wait in IETW_ModalEventLoop, which then sees the
    // counter.
    SourceManager::Instance().SetWakeHandler([&s] {
        ++s.PendingWakes;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->postEvent(app, new QEvent(QEvent::User));
    });
    return qScopeGuard([] { SourceManager::Instance().SetWakeHandler({}); });
}
}  // namespace

QString IETW_ConditionCodeText(uint16_t code)
{
    switch (code) {
    case TWCC_SUCCESS: return QStringLiteral("Operation worked.");
    case TWCC_BUMMER: return QStringLiteral("General failure. Unload Source immediately.");
    case TWCC_LOWMEMORY: return QStringLiteral("Not enough memory to complete operation.");
    case TWCC_NODS: return QStringLiteral("Source Manager unable to find the specified Source.");
    case TWCC_MAXCONNECTIONS: return QStringLiteral("Source is connected to maximum supported number of applications.");
    case TWCC_OPERATIONERROR:
        return QStringLiteral("Source or Source Manager reported an error to the user and handled the error; "
                              "no application action required.");
    case TWCC_BADCAP:
        return QStringLiteral("Capability not supported by Source or operation (get,set) is not supported on "
                              "capability, or capability had dependencies on other capabilities and cannot be "
                              "operated upon at this time");
    case TWCC_BADPROTOCOL: return QStringLiteral("Unrecognized operation triplet.");
    case TWCC_BADVALUE: return QStringLiteral("Data parameter out of supported range.");
    case TWCC_SEQERROR: return QStringLiteral("Illegal operation for current Source Manager Source state.");
    case TWCC_BADDEST: return QStringLiteral("Unknown destination in DSM_Entry.");
    case TWCC_CAPUNSUPPORTED: return QStringLiteral("Capability not supported by Source.");
    case TWCC_CAPBADOPERATION: return QStringLiteral("Operation not supported on capability.");
    case TWCC_CAPSEQERROR:
        return QStringLiteral("Capability has dependencies on other capabilities and cannot be operated upon at "
                              "this time.");
    case TWCC_DENIED: return QStringLiteral("File System operation is denied (file is protected).");
    case TWCC_FILEEXISTS: return QStringLiteral("Operation failed because file already exists.");
    case TWCC_FILENOTFOUND: return QStringLiteral("File not found.");
    case TWCC_NOTEMPTY: return QStringLiteral("Operation failed because directory is not empty.");
    case TWCC_PAPERJAM:
    case TWCC_PAPERDOUBLEFEED: return QStringLiteral("Transfer failed because of a feeder error");
    default: return QStringLiteral("Unknown Condition %1").arg(code);
    }
}

// A null destination addresses the source manager itself.
bool IETW_Mgr(TWainSession& s, uint32_t dg, uint16_t dat, uint16_t msg, void* data)
{
    return Call(s, nullptr, dg, dat, msg, data, true);
}

bool IETW_DS(TWainSession& s, uint32_t dg, uint16_t dat, uint16_t msg, void* data)
{
    return Call(s, &s.SourceIdentity, dg, dat, msg, data, false);
}

// Keeps the first failure only. The text is ownText if given, then the source's own words, then
// the standard text for the condition code.
void RecordTransferFailure(TWainSession& s, const QString& ownText)
{
    if (s.Failed)
        return;
    s.Failed = true;
    // The status requests below overwrite the return code, which callers still need, so it is put
    // back at the end.
    const uint16_t kept = s.LastReturnCode;
    const uint16_t condition = IETW_GetConditionCode(s);
    QString text = ownText;
    // The condition code is an input here: the source is asked for the text that belongs to it.
    TW_STATUSUTF8 status{{condition, 0}, 0, nullptr};
    if (text.isEmpty() && s.State >= 4 && IETW_DS(s, DG_CONTROL, DAT_STATUSUTF8, MSG_GET, &status)) {
        OwnedHandle block(status.UTF8string);
        HandleLock lock(block.Get());
        // Neither length is relied on alone. With a block of 64 bytes, a stated size of 20 and a
        // terminator at 12, 12 bytes are converted.
        const size_t size = std::min<size_t>(lock.Size(), status.Size);
        if (lock.Data())
            text = QString::fromUtf8(reinterpret_cast<const char*>(lock.Data()),
                                     qsizetype(strnlen(reinterpret_cast<const char*>(lock.Data()), size)));
    }
    s.LastReturnCode = kept;
    s.FailureText = text.isEmpty() ? IETW_ConditionCodeText(condition) : text;
}

// An error in another window's handler is shown here, so it doesn't unwind the transfer that
// called this.
void LetOthersRun()
{
    try {
        QCoreApplication::processEvents();
    } catch (const std::exception& error) {
        Application->ShowException(error);
    }
}

// Must come before the other fields of a session are filled, as it resets the identity and the
// first error. It also remembers the active window for ActivateSaved.
void IETW_InitSession(TWainSession& s)
{
    s.SavedActiveWindow = QApplication::activeWindow();
    s.State = 1;
    s.Done = s.Acquired = s.StopAfterTransfer = s.InTransfer = s.InvertMono = s.Failed = false;
    s.FailureText.clear();
    s.FirstError = {};
    s.DisabledWindows.clear();
    s.AppIdentity = {};
    s.AppIdentity.Version.MajorNum = 1;
    s.AppIdentity.Version.MinorNum = 0;
    s.AppIdentity.Version.Language = TW_UINT16(TWLG_USERLOCALE);
    s.AppIdentity.Version.Country = TWCY_USA;
    s.AppIdentity.ProtocolMajor = 1;
    s.AppIdentity.ProtocolMinor = 9;
    s.AppIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    // Placeholder names for the sessions that list sources or read capabilities; IETW_Acquire
    // replaces them through IETW_FillAppIdentity.
    for (auto* field : {&s.AppIdentity.Version.Info, &s.AppIdentity.Manufacturer, &s.AppIdentity.ProductFamily,
                        &s.AppIdentity.ProductName})
        CopyText(*field, QStringLiteral(" "));
}

// Needs s.Params, and belongs between IETW_InitSession, which would wipe the identity, and opening
// the manager, which receives it.
void IETW_FillAppIdentity(TWainSession& s)
{
    const TIETWainParams& p = *s.Params;
    // The default of -1 becomes 65535 as an unsigned value, TWAIN's code for the user's locale.
    s.AppIdentity.Version.Language = TW_UINT16(p.AppLanguage);
    s.AppIdentity.Version.Country = p.AppCountry;
    CopyText(s.AppIdentity.Version.Info, p.AppInfo);
    CopyText(s.AppIdentity.Manufacturer, p.AppManufacturer);
    CopyText(s.AppIdentity.ProductFamily, p.AppProductFamily);
    CopyText(s.AppIdentity.ProductName, p.AppProductName);
}

bool IETW_LoadSourceManager(TWainSession& s, TWainKeptResources& kept)
{
    // An entry point kept from an earlier session is reused instead of loading again. The maximum
    // below keeps a session that is already further on from being set back to 2.
    if (s.State >= 2 || kept.EntryPoint) {
        s.EntryPoint = kept.EntryPoint ? kept.EntryPoint : s.EntryPoint;
        s.State = std::max(s.State, 2);
        return true;
    }
    kept.EntryPoint = SourceManager::Instance().Load();
    if (!kept.EntryPoint)
        return false;
    s.EntryPoint = kept.EntryPoint;
    s.State = 2;
    return true;
}

// Without force only this session forgets the entry point, and only in state 2; the kept copy
// makes the next load immediate. Force drops the kept copy as well.
void IETW_UnloadSourceManager(TWainSession& s, TWainKeptResources& kept, bool force)
{
    if (force && kept.EntryPoint) {
        kept.EntryPoint = nullptr;
        s.EntryPoint = nullptr;
        s.State = 1;
    } else if (!force && s.State == 2) {
        s.EntryPoint = nullptr;
        s.State = 1;
    }
}

void CreateProxyWindow(TWainSession& s, TWainKeptResources& kept)
{
    // Created once and then reused, because the manager needs a parent window each time it is
    // opened.
    if (!kept.ProxyWindow) {
        kept.ProxyWindow = std::make_unique<QWidget>(s.OwnerWindow, Qt::Popup);
        kept.ProxyWindow->setWindowTitle(QStringLiteral("Acquire Proxy"));
        QCoreApplication::processEvents();
    }
    s.ProxyWindow = kept.ProxyWindow.get();
}

// Without force the window stays, and the session is merely pointed at it again.
void DestroyProxyWindow(TWainSession& s, TWainKeptResources& kept, bool force)
{
    if (force)
        kept.ProxyWindow.reset();
    s.ProxyWindow = kept.ProxyWindow.get();
}

bool IETW_OpenSourceManager(TWainSession& s)
{
    // The manager expects the address of the window handle, not the handle itself, both when
    // opening and when closing.
    void* parent = s.ProxyWindow;
    if (!IETW_Mgr(s, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent))
        return false;
    s.State = 3;
    return true;
}

// Sends the close only from state 3. The result tells whether the manager is closed now, so a
// session that never opened it also gets true, while one with a source still open gets false.
bool IETW_CloseSourceManager(TWainSession& s)
{
    IETW_EmptyMessageQueue(s);
    s.LastReturnCode = 0;
    void* parent = s.ProxyWindow;
    if (s.State == 3 && IETW_Mgr(s, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent))
        s.State = 2;
    return s.State <= 2;
}

// Finds the selected source again by name in the manager's list and opens it with the full record
// found there.
bool IETW_OpenSource(TWainSession& s)
{
    if (s.State != 3)
        return false;
    const QString name = s.Params ? s.Params->SourceName(s.Params->SelectedSource()) : QString();
    // A blank identity makes the manager open its default source. That happens when no name is
    // known or the named source is no longer listed.
    s.SourceIdentity = {};
    if (!name.isEmpty()) {
        const QByteArray wanted = name.toLocal8Bit();
        TW_IDENTITY record{};
        bool found = false;
        IETW_Mgr(s, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &record);
        while (s.LastReturnCode != TWRC_ENDOFLIST && s.LastReturnCode == TWRC_SUCCESS) {
            if (std::strncmp(record.ProductName, wanted.constData(), TwStr32Size) == 0) {
                found = true;
                break;
            }
            // Cleared so that nothing of the previous record shows through in the next one.
            record = {};
            IETW_Mgr(s, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &record);
        }
        if (found)
            s.SourceIdentity = record;
    }
    if (!IETW_Mgr(s, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &s.SourceIdentity)) {
        IETW_RecordError(s, 4);
        return false;
    }
    s.State = 4;
    // Custom data can only be set while the source is open but not enabled, so this is the moment
    // for it.
    IETW_SetCustomDSData(s);
    return true;
}

void IETW_SetCustomDSData(TWainSession& s)
{
    if (!s.Params || s.Params->CustomData.isEmpty())
        return;
    OwnedHandle block(MemAlloc(size_t(s.Params->CustomData.size())));
    if (!block.Get())
        return;
    std::memcpy(HandleLock(block.Get()).Data(), s.Params->CustomData.constData(), block.Size());
    TW_CUSTOMDSDATA data{TW_UINT32(block.Size()), block.Get()};
    IETW_DS(s, DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data);
}

void IETW_GetCustomDSData(TWainSession& s)
{
    TW_CUSTOMDSDATA data{0, nullptr};
    const bool ok = IETW_DS(s, DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data);
    // Takes over the block even when the request failed, so whatever the source allocated is
    // released.
    OwnedHandle block(data.hData);
    // The stated length must fit in the block actually received before it is copied. The copy in
    // CustomData is what IETW_SetCustomDSData sends at the next opening.
    if (ok && data.InfoLength > 0 && block.Size() >= data.InfoLength && s.Params) {
        HandleLock lock(block.Get());
        s.Params->CustomData = QByteArray(reinterpret_cast<const char*>(lock.Data()), int(data.InfoLength));
    }
}

bool IETW_EnableSource(TWainSession& s)
{
    if (s.State != 4)
        return false;
    s.UserInterface.ShowUI = s.HideUI ? 0 : TwTrue;
    s.UserInterface.ModalUI = s.ModalUI ? TwTrue : 0;
    s.UserInterface.hParent = s.ProxyWindow;
    // The window the acquisition runs for stays enabled, so that it can stop
    // the transfer; it keeps its own controls from starting another.
    const QWidget* owner = s.OwnerWindow ? s.OwnerWindow->window() : nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only windows that were enabled are noted, so one the application had disabled itself
        // stays disabled afterwards.
        if (window != s.ProxyWindow && window != owner && window->isEnabled()) {
            window->setEnabled(false);
            s.DisabledWindows.emplace_back(window);
        }
    }
    s.WindowsDisabled = true;
    IETW_DS(s, DG_CONTROL, DAT_USERINTERFACE, s.SettingsOnly ? MSG_ENABLEDSUIONLY : MSG_ENABLEDS, &s.UserInterface);
    // The return code is tested instead of the call's result because TWRC_CHECKSTATUS also means
    // the source is enabled, though not quite as asked. On this path the disabled windows are
    // restored by the guard in IETW_Acquire.
    if (s.LastReturnCode == TWRC_FAILURE || s.LastReturnCode == TWRC_CANCEL) {
        if (s.LastReturnCode == TWRC_FAILURE)
            RecordTransferFailure(s);
        IETW_RecordError(s, 5);
        return false;
    }
    s.State = 5;
    return true;
}

// Setting Done ends the modal loop. The windows come back even if the source refuses to be
// disabled, and the result tells whether state 4 or lower was reached.
bool IETW_DisableSource(TWainSession& s)
{
    s.Done = true;
    if (s.State == 5 && IETW_DS(s, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &s.UserInterface))
        s.State = 4;
    EnableWindowsAgain(s);
    IETW_EmptyMessageQueue(s);
    return s.State <= 4;
}

// Steps down from 5 through 4 to 3, each step only if the one before succeeded. A session without
// an open source gets true.
bool IETW_CloseSource(TWainSession& s)
{
    s.Done = true;
    s.LastReturnCode = 0;
    if (s.State == 5)
        IETW_DisableSource(s);
    if (s.State == 4 && IETW_Mgr(s, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s.SourceIdentity))
        s.State = 3;
    return s.State <= 3;
}

bool IETW_AbortAllPendingXfers(TWainSession& s)
{
    s.Done = true;
    if (s.State == 7 && IETW_DS(s, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &s.PendingXfers))
        s.State = s.PendingXfers.Count != 0 ? 6 : 5;
    if (s.State == 6 && IETW_DS(s, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &s.PendingXfers))
        s.State = 5;
    IETW_EmptyMessageQueue(s);
    return s.State <= 5;
}

uint16_t IETW_GetConditionCode(TWainSession& s)
{
    // Below state 3 nobody is there to answer. In state 3 the manager is asked, above that the
    // source.
    if (s.State < 3)
        return TWCC_SEQERROR;
    TW_STATUS status{};
    const uint16_t kept = s.LastReturnCode;
    const bool ok = s.State == 3 ? IETW_Mgr(s, DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                                 : IETW_DS(s, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    s.LastReturnCode = kept;
    return ok ? status.ConditionCode : uint16_t(TWCC_BUMMER);
}

void IETW_RecordError(TWainSession& s, int state)
{
    // A nonzero state marks the slot as taken, so later errors, which often follow from the first,
    // don't replace it.
    if (s.FirstError.State != 0)
        return;
    s.FirstError.State = state;
    if (state >= 2 && state <= 5) {
        s.FirstError.ReturnCode = s.LastReturnCode;
        s.FirstError.ConditionCode = IETW_GetConditionCode(s);
    }
}

bool IETW_MessageHook(TWainSession& s)
{
    if (s.State < 5)
        return false;
    // There is no window message to pass on, so the event goes out empty and the source fills in
    // TWMessage with its notice.
    TW_EVENT event{nullptr, MSG_NULL};
    IETW_DS(s, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    const bool taken = s.LastReturnCode == TWRC_DSEVENT;
    switch (event.TWMessage) {
    case MSG_XFERREADY:
        // Events can be handled while a transfer runs, so a second ready notice arriving meanwhile
        // must not start another one inside it.
        if (!s.InTransfer) {
            s.InTransfer = true;
            s.State = 6;
            IETW_XferReady(s);
            if (s.StopAfterTransfer)
                IETW_DisableSource(s);
            s.InTransfer = false;
        }
        break;
    case MSG_CLOSEDSREQ: IETW_DisableSource(s); break;
    case MSG_CLOSEDSOK:
        // Disabling comes first because the custom data can be read only once the source is back
        // in state 4.
        IETW_DisableSource(s);
        IETW_GetCustomDSData(s);
        break;
    default: break;
    }
    return taken;
}

void IETW_EmptyMessageQueue(TWainSession& s)
{
    while (s.PendingWakes > 0) {
        // Counted down before the hook runs, since the hook may disable the source and so come
        // back here; the nested call then works on what is left and both loops end.
        --s.PendingWakes;
        IETW_MessageHook(s);
    }
}

// Runs until a picture is acquired, Done is set or the source leaves the enabled states. Counted
// wakes are handled before waiting, so a notice that came while the source was being enabled isn't
// missed.
void IETW_ModalEventLoop(TWainSession& s)
{
    s.Done = false;
    QEventLoop loop;
    while (s.State > 4 && !s.Acquired && !s.Done) {
        if (s.PendingWakes > 0) {
            --s.PendingWakes;
            IETW_MessageHook(s);
        } else {
            // An error of another window's handler goes to the default
            // handler; the session waits on for its source.
            try {
                loop.processEvents(QEventLoop::WaitForMoreEvents);
            } catch (const std::exception& error) {
                Application->ShowException(error);
            }
        }
    }
    s.Done = false;
}

// Performs one acquisition and returns whether a picture arrived. Each early return undoes the
// steps taken so far in reverse order.
bool IETW_Acquire(TIEBitmap& bitmap, bool, TIETWainParams& params, bool nativeFormat, QWidget* owner,
                  TProgressRec* progress, TIOParamsVals& ioParams)
{
    // The sources are listed before this session opens the source manager.
    params.FillSourceList();
    // Reading the capabilities opens and closes a session of its own, so it has to finish before
    // this one starts.
    if (!params.CapabilitiesRead)
        params.FillCapabilities(true);
    params.FailureText.clear();
    TWainSession s;
    // Declared after the session, so it is destroyed first and the handler never outlives what it
    // refers to.
    const auto wake = WakeOnSourceNotices(s);
    IETW_InitSession(s);
    TWainKeptResources& kept = params.Kept();
    s.NativeFormat = nativeFormat;
    s.OwnerWindow = owner;
    s.Kept = &kept;
    s.Params = &params;
    s.IOParams = &ioParams;
    s.Bitmap = &bitmap;
    s.Progress = progress;
    s.ModalUI = true;
    s.HideUI = !params.ShowSourceUI;
    s.SettingsOnly = params.ShowSettingsOnly;
    // File transfer wins over buffered, and native is used when neither is set.
    // NegotiateTransferMechanism may still lower buffered to native.
    s.TransferMode = params.FileTransfer ? 2 : params.BufferedTransfer ? 1 : 0;
    IETW_FillAppIdentity(s);
    s.FirstError = {};
    // Covers every way out from here on, exceptions included.
    const auto restore = qScopeGuard([&s] {
        EnableWindowsAgain(s);
        ActivateSaved(s);
    });
    CreateProxyWindow(s, kept);
    if (!IETW_LoadSourceManager(s, kept))
        return false;
    if (!IETW_OpenSourceManager(s)) {
        IETW_UnloadSourceManager(s, kept, false);
        return false;
    }
    if (!IETW_OpenSource(s)) {
        IETW_CloseSourceManager(s);
        IETW_UnloadSourceManager(s, kept, false);
        return false;
    }
    // The result isn't consulted: a setting the source refuses doesn't stop the scan.
    IETW_SetCapabilities(s);
    if (!IETW_EnableSource(s)) {
        IETW_CloseSource(s);
        IETW_CloseSourceManager(s);
        IETW_UnloadSourceManager(s, kept, false);
        return false;
    }
    s.ProxyWindow->setEnabled(false);
    try {
        IETW_ModalEventLoop(s);
    } catch (...) {
        // Undone on this path too, because the proxy window is kept and the next session will use
        // it.
        s.ProxyWindow->setEnabled(true);
        throw;
    }
    s.ProxyWindow->setEnabled(true);
    IETW_DisableSource(s);
    IETW_CloseSource(s);
    IETW_CloseSourceManager(s);
    IETW_UnloadSourceManager(s, kept, false);
    DestroyProxyWindow(s, kept, false);
    // Done after the transfer, for a source that kept the vanilla flavor in IETW_SetCapabilities.
    // Pictures in other formats are left as they are.
    if (bitmap.PixelFormat() == ie1g && s.InvertMono)
        InvertMonoBitmap(bitmap);
    if (!s.Acquired)
        params.FailureText = s.FailureText;
    return s.Acquired;
}

void IETW_GetSourceList(std::vector<TW_IDENTITY>& list, TWainKeptResources& kept, QWidget* owner)
{
    list.clear();
    TWainSession s;
    IETW_InitSession(s);
    s.OwnerWindow = owner;
    CreateProxyWindow(s, kept);
    if (IETW_LoadSourceManager(s, kept) && IETW_OpenSourceManager(s)) {
        TW_IDENTITY record{};
        IETW_Mgr(s, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &record);
        // Ends at the end of the list and equally at an error; the sources found until then are
        // kept. Their order here is what SelectedSource indexes.
        while (s.LastReturnCode == TWRC_SUCCESS) {
            if (record.ProductName[0] != '\0')
                list.push_back(record);
            record = {};
            IETW_Mgr(s, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &record);
        }
        IETW_CloseSourceManager(s);
        IETW_UnloadSourceManager(s, kept, false);
    }
    DestroyProxyWindow(s, kept, false);
    ActivateSaved(s);
}

// The session exists only because the two helpers need one; no TWAIN request is sent.
void IETW_FreeResources(TWainKeptResources& kept, QWidget* owner)
{
    TWainSession s;
    s.OwnerWindow = owner;
    DestroyProxyWindow(s, kept, true);
    IETW_UnloadSourceManager(s, kept, true);
}
