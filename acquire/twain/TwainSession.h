#pragma once
// One scanning session: the application side of the protocol, from loading the
// source manager to closing it again, with the modal loop that lets the source
// show its dialog and hand over one image.

#include "acquire/container/IEBitmap.h"
#include "acquire/container/IOParams.h"
#include "acquire/twain/TwainParams.h"
#include "platform/twain/Twain.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

struct TWainSession {
    int State = 1;
    twain::DSMENTRYPROC EntryPoint = nullptr;
    QWidget* ProxyWindow = nullptr;
    uint16_t LastReturnCode = 0;
    twain::TW_IDENTITY AppIdentity{};
    twain::TW_IDENTITY SourceIdentity{};
    twain::TW_USERINTERFACE UserInterface{};
    twain::TW_PENDINGXFERS PendingXfers{};
    bool HideUI = false, SettingsOnly = false, ModalUI = true;
    bool Done = false, Acquired = false, StopAfterTransfer = false, InTransfer = false;
    bool InvertMono = false, NativeFormat = false;
    int TransferMode = 1;  // 0 native, 1 buffered memory, 2 file
    struct {
        int State = 0;
        uint16_t ReturnCode = 0, ConditionCode = 0;
    } FirstError;
    QPointer<QWidget> SavedActiveWindow;
    std::vector<QPointer<QWidget>> DisabledWindows;
    bool WindowsDisabled = false;
    int PendingWakes = 0;
    QWidget* OwnerWindow = nullptr;
    TIETWainParams* Params = nullptr;
    TIOParamsVals* IOParams = nullptr;
    TIEBitmap* Bitmap = nullptr;
    TProgressRec* Progress = nullptr;
    TWainKeptResources* Kept = nullptr;
    // The source's words for the failure that ended the transfer; set once.
    QString FailureText;
    bool Failed = false;
};

// Condition code to its text.
QString IETW_ConditionCodeText(uint16_t code);

bool IETW_Acquire(TIEBitmap& bitmap, bool multi, TIETWainParams& params, bool nativeFormat, QWidget* owner,
                  TProgressRec* progress, TIOParamsVals& ioParams);
void IETW_GetSourceList(std::vector<twain::TW_IDENTITY>& list, TWainKeptResources& kept, QWidget* owner);
bool IETW_GetCapabilities(TIETWainParams& params, QWidget* owner, TWainKeptResources& kept);
void IETW_FreeResources(TWainKeptResources& kept, QWidget* owner);

// The steps, each on the session record.
void IETW_InitSession(TWainSession& s);
void IETW_FillAppIdentity(TWainSession& s);
bool IETW_LoadSourceManager(TWainSession& s, TWainKeptResources& kept);
void IETW_UnloadSourceManager(TWainSession& s, TWainKeptResources& kept, bool force);
void CreateProxyWindow(TWainSession& s, TWainKeptResources& kept);
void DestroyProxyWindow(TWainSession& s, TWainKeptResources& kept, bool force);
bool IETW_OpenSourceManager(TWainSession& s);
bool IETW_CloseSourceManager(TWainSession& s);
bool IETW_OpenSource(TWainSession& s);
bool IETW_EnableSource(TWainSession& s);
bool IETW_DisableSource(TWainSession& s);
bool IETW_CloseSource(TWainSession& s);
bool IETW_AbortAllPendingXfers(TWainSession& s);
bool IETW_MessageHook(TWainSession& s);
void IETW_EmptyMessageQueue(TWainSession& s);
void IETW_ModalEventLoop(TWainSession& s);
void IETW_GetCustomDSData(TWainSession& s);
void IETW_SetCustomDSData(TWainSession& s);
uint16_t IETW_GetConditionCode(TWainSession& s);
void IETW_RecordError(TWainSession& s, int state);
bool IETW_Mgr(TWainSession& s, uint32_t dg, uint16_t dat, uint16_t msg, void* data);
bool IETW_DS(TWainSession& s, uint32_t dg, uint16_t dat, uint16_t msg, void* data);
// Keeps the failure that ends a transfer in the source's own words (the
// condition's text when it has none); only the first one counts.
void RecordTransferFailure(TWainSession& s, const QString& ownText = QString());
// Lets the application's other work run once (repaints, timers, clipboard
// requests) between two strips; an error of a window's handler goes to the
// default handler.
void LetOthersRun();

// The transfer of one image.
void IETW_XferReady(TWainSession& s);
bool IETW_XferReadyImageInfo(TWainSession& s, twain::TW_IMAGEINFO& info, bool& deferred);
void CopyBuffer(TWainSession& s, TIEBitmap& bitmap, const twain::TW_IMAGEINFO& info, bool handle,
                const twain::TW_IMAGEMEMXFER& xfer);
// Unpacks a device-independent bitmap of size bytes into the container and
// returns its bit count (0 when nothing was written). A YUV frame (its
// compression one of the codes of acquire/container/YuvFrames.h) is decoded from pixels
// only, pixelSize bytes, which replace the pixels after the header.
int CopyDIBToBitmap(const unsigned char* dib, size_t size, TIEBitmap& bitmap, const unsigned char* pixels = nullptr,
                    size_t pixelSize = 0);
// True when the bitmap's compression names a YUV frame.
bool IsYuvFrame(const unsigned char* dib, size_t size);
void CopyBitRun(unsigned char* target, const unsigned char* source, int targetBit, int sourceByteLimit, int count,
                int sourceBit);
void CopyRGBSwapped(unsigned char* target, const unsigned char* source, int count);
void InvertMonoBitmap(TIEBitmap& bitmap);
