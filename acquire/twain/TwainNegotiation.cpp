// The capability pushes before an acquisition and the capability reading
// session of the settings.
#include "acquire/twain/TwainSession.h"

using namespace twain;
using namespace twaincaps;

namespace {

// Resolutions, physical sizes and frames are counted in the source's current unit, so this has to
// run before any of them is read or pushed. A source already on inches, or one that doesn't
// answer, is left alone, and a refused change isn't reported.
void UnitsToInches(TWainSession& s)
{
    TIEIntegerList units;
    if (GetUINT16asInteger(s, ICAP_UNITS, units) && units.CurrentValue() != TWUN_INCHES) {
        units.SetCurrentValue(TWUN_INCHES);
        SetIntegerAsUINT16Capability(s, ICAP_UNITS, units);
    }
}

// Settles TransferMode, where 0 is native, 1 buffered and 2 file. Buffered survives only when the
// pixel type was accepted and the source lists memory transfer, accepts it and then reports it as
// current. Any failed step falls back to 0. Mode 2 passes through unchanged.
void NegotiateTransferMechanism(TWainSession& s, bool pixelTypeAccepted)
{
    if (s.TransferMode == 1 && pixelTypeAccepted) {
        TIEIntegerList mechanisms;
        GetUINT16asInteger(s, ICAP_XFERMECH, mechanisms);
        const auto& items = mechanisms.Items();
        if (std::find(items.begin(), items.end(), int(TWSX_MEMORY)) == items.end()
            || !SetOneUINT16Capability(s, ICAP_XFERMECH, TWSX_MEMORY)) {
            s.TransferMode = 0;
        } else {
            TIEIntegerList again;
            // Reads the mechanism back because an accepted set doesn't prove that the source
            // switched to memory transfer.
            if (!GetUINT16asInteger(s, ICAP_XFERMECH, again) || again.CurrentValue() != TWSX_MEMORY)
                s.TransferMode = 0;
        }
    } else if (s.TransferMode != 2) {
        // Buffered without an accepted pixel type, or native asked for.
        s.TransferMode = 0;
    }
}

}  // namespace

// Expects an open, not yet enabled source and a filled s.Params. A refused setting doesn't stop
// the others, and the result is true on both paths. Only the answers for pixel type and planar
// layout are carried on, since they decide whether buffered transfer is possible.
bool IETW_SetCapabilities(TWainSession& s)
{
    TIETWainParams& p = *s.Params;
    // Forced file transfer pushes no capability at all; the source keeps its own settings.
    if (p.ForceFileTransfer) {
        s.TransferMode = 2;
        return true;
    }
    // Types above RGB are lowered to RGB: a palette request, 3 in TWAIN, becomes 2. The change is
    // made in the settings object itself, so it outlasts this session.
    if (p.PixelType.CurrentValue() > TWPT_RGB)
        p.PixelType.SetCurrentValue(TWPT_RGB);
    bool pixelTypeAccepted = SetIntegerAsUINT16Capability(s, ICAP_PIXELTYPE, p.PixelType);
    // Bit depth comes after pixel type because the depths a source offers depend on the current
    // pixel type. An untouched list was only read, not changed by the application, and is skipped.
    if (!p.BitDepth.Untouched())
        SetIntegerAsUINT16Capability(s, ICAP_BITDEPTH, p.BitDepth);
    UnitsToInches(s);
    if (p.AutoBright)
        SetOnBoolCapability(s, ICAP_AUTOBRIGHT, true);
    if (!p.Brightness.Untouched())
        SetDoubleAsFIX32Capability(s, ICAP_BRIGHTNESS, p.Brightness);
    if (p.UndefinedImageSize)
        SetOnBoolCapability(s, ICAP_UNDEFINEDIMAGESIZE, true);
    if (!p.Contrast.Untouched())
        SetDoubleAsFIX32Capability(s, ICAP_CONTRAST, p.Contrast);
    // Filter is stored one higher than the TWAIN value so that 0 can mean no filter chosen: 1
    // pushes 0, 3 pushes 2.
    if (p.Filter != 0)
        SetOneUINT16Capability(s, ICAP_FILTER, uint16_t(p.Filter - 1));
    if (!p.Threshold.Untouched())
        SetDoubleAsFIX32Capability(s, ICAP_THRESHOLD, p.Threshold);
    if (!p.Rotation.Untouched())
        SetDoubleAsFIX32Capability(s, ICAP_ROTATION, p.Rotation);
    // Chocolate means that 0 is black. A source may refuse it, so the flavor is read back; if it
    // is still vanilla, InvertMono makes IETW_Acquire invert a one-bit picture afterwards.
    SetOneUINT16Capability(s, ICAP_PIXELFLAVOR, TWPF_CHOCOLATE);
    TIEIntegerList flavor;
    s.InvertMono = GetUINT16asInteger(s, ICAP_PIXELFLAVOR, flavor) && flavor.CurrentValue() == TWPF_VANILLA;
    SetOneUINT16Capability(s, ICAP_COMPRESSION, TWCP_NONE);
    const std::pair<uint16_t, TIEDoubleList*> sizes[] = {{ICAP_XRESOLUTION, &p.XResolution},
                                                         {ICAP_YRESOLUTION, &p.YResolution},
                                                         {ICAP_XSCALING, &p.XScaling},
                                                         {ICAP_YSCALING, &p.YScaling}};
    for (const auto& [cap, list] : sizes) {
        if (!list->Untouched())
            SetDoubleAsFIX32Capability(s, cap, *list);
    }
    TIEIntegerList planar;
    // Only RGB has separate colour planes. A source that refuses to deliver chunky pixels clears
    // pixelTypeAccepted, which turns a buffered transfer into a native one in the next call.
    if (GetUINT16asInteger(s, ICAP_PLANARCHUNKY, planar) && planar.CurrentValue() != TWPC_CHUNKY && pixelTypeAccepted
        && p.PixelType.CurrentValue() == TWPT_RGB)
        pixelTypeAccepted = SetOneUINT16Capability(s, ICAP_PLANARCHUNKY, TWPC_CHUNKY);
    NegotiateTransferMechanism(s, pixelTypeAccepted);
    // The feeder switch is pushed both on and off, and before automatic feeding, which needs an
    // enabled feeder. The automatic features below are pushed only when on, so a false leaves the
    // source's own setting in place.
    SetOnBoolCapability(s, CAP_FEEDERENABLED, p.FeederEnabled);
    const std::pair<uint16_t, bool> automatic[] = {{CAP_AUTOFEED, p.AutoFeed},
                                                   {ICAP_AUTOMATICDESKEW, p.AutoDeskew},
                                                   {ICAP_AUTOMATICBORDERDETECTION, p.AutoBorderDetection},
                                                   {ICAP_AUTOMATICROTATE, p.AutoRotate}};
    for (const auto& [cap, on] : automatic) {
        if (on)
            SetOnBoolCapability(s, cap, true);
    }
    // -2 stands for not set here, and -1.0 does the same for highlight and shadow below. Those are
    // assigned constants, not computed values, so the exact comparison holds.
    if (p.AutoDiscardBlankPages != -2)
        SetOneINT32Capability(s, ICAP_AUTODISCARDBLANKPAGES, p.AutoDiscardBlankPages);
    if (p.Highlight != -1.0)
        SetOneDoubleAsFIX32Capability(s, ICAP_HIGHLIGHT, p.Highlight);
    if (p.Shadow != -1.0)
        SetOneDoubleAsFIX32Capability(s, ICAP_SHADOW, p.Shadow);
    if (!p.StandardSize.Untouched())
        SetIntegerAsUINT16Capability(s, ICAP_SUPPORTEDSIZES, p.StandardSize);
    if (!p.Orientation.Untouched())
        SetIntegerAsUINT16Capability(s, ICAP_ORIENTATION, p.Orientation);
    SetOnBoolCapability(s, CAP_INDICATORS, p.ProgressIndicators);
    SetOnBoolCapability(s, CAP_DUPLEXENABLED, p.DuplexEnabled);
    if (p.AcquireFrameEnabled)
        SetAcquireFrame(s);
    return true;
}

// Runs a complete session of its own, up to an open but never enabled source, and copies the
// capabilities into p. It returns false when the manager or the source can't be opened.
bool IETW_GetCapabilities(TIETWainParams& p, QWidget* owner, TWainKeptResources& kept)
{
    // The sources are listed before this session opens the source manager.
    p.FillSourceList();
    TWainSession s;
    IETW_InitSession(s);
    s.Params = &p;
    s.OwnerWindow = owner;
    s.TransferMode = p.FileTransfer ? 2 : p.BufferedTransfer ? 1 : 0;
    CreateProxyWindow(s, kept);
    if (!IETW_LoadSourceManager(s, kept) || !IETW_OpenSourceManager(s))
        return false;
    if (!IETW_OpenSource(s)) {
        IETW_CloseSourceManager(s);
        return false;
    }
    if (!p.ForceFileTransfer)
        UnitsToInches(s);
    GetFix32asDouble(s, ICAP_XRESOLUTION, p.XResolution);
    GetFix32asDouble(s, ICAP_YRESOLUTION, p.YResolution);
    // With forced file transfer only the two resolutions are read, in whatever unit the source
    // uses.
    if (!p.ForceFileTransfer) {
        for (auto [cap, list] : {std::pair{ICAP_XSCALING, &p.XScaling}, std::pair{ICAP_YSCALING, &p.YScaling}}) {
            if (!GetFix32asDouble(s, cap, *list))
                list->Add(1.0);
        }
        for (auto [cap, list] : {std::pair{ICAP_CONTRAST, &p.Contrast}, std::pair{ICAP_BRIGHTNESS, &p.Brightness},
                                 std::pair{ICAP_THRESHOLD, &p.Threshold}, std::pair{ICAP_ROTATION, &p.Rotation}})
            GetFix32asDouble(s, cap, *list);
        GetUINT16asInteger(s, ICAP_PIXELTYPE, p.PixelType);
        GetUINT16asInteger(s, ICAP_BITDEPTH, p.BitDepth);
        if (!GetOneFIX32asDouble(s, ICAP_GAMMA, p.Gamma))
            p.Gamma = 2.2;
        if (!GetOneFIX32asDouble(s, ICAP_PHYSICALHEIGHT, p.PhysicalHeight))
            p.PhysicalHeight = 0.0;
        if (!GetOneFIX32asDouble(s, ICAP_PHYSICALWIDTH, p.PhysicalWidth))
            p.PhysicalWidth = 0.0;
        const std::pair<uint16_t, bool*> flags[]
            = {{CAP_FEEDERENABLED, &p.FeederEnabled}, {CAP_AUTOFEED, &p.AutoFeed},
               {ICAP_AUTOMATICDESKEW, &p.AutoDeskew}, {ICAP_AUTOMATICBORDERDETECTION, &p.AutoBorderDetection},
               {ICAP_AUTOBRIGHT, &p.AutoBright},      {ICAP_AUTOMATICROTATE, &p.AutoRotate}};
        for (const auto& [cap, flag] : flags) {
            // Cleared on failure so that a value from a previously selected source can't remain.
            if (!GetBoolCapability(s, cap, *flag))
                *flag = false;
        }
        int32_t discard = -2;
        p.AutoDiscardBlankPages = GetINT32Capability(s, ICAP_AUTODISCARDBLANKPAGES, discard) ? discard : -2;
        uint16_t filter = 0;
        // The counterpart of the push: a reported filter 0 is stored as 1, and a source without
        // the capability gives 0.
        p.Filter = GetUINT16Capability(s, ICAP_FILTER, filter) ? filter + 1 : 0;
        if (!GetOneFIX32asDouble(s, ICAP_HIGHLIGHT, p.Highlight))
            p.Highlight = -1.0;
        if (!GetOneFIX32asDouble(s, ICAP_SHADOW, p.Shadow))
            p.Shadow = -1.0;
        const std::pair<uint16_t, bool*> more[] = {{CAP_FEEDERLOADED, &p.FeederLoaded},
                                                   {CAP_PAPERDETECTABLE, &p.PaperDetectable},
                                                   {CAP_DUPLEXENABLED, &p.DuplexEnabled},
                                                   {CAP_DUPLEX, &p.DuplexSupported}};
        for (const auto& [cap, flag] : more) {
            if (!GetBoolCapability(s, cap, *flag))
                *flag = false;
        }
        if (!GetUINT16asInteger(s, ICAP_ORIENTATION, p.Orientation))
            p.Orientation.Add(0);
        GetUINT16asInteger(s, ICAP_SUPPORTEDSIZES, p.StandardSize);
        if (!GetBoolCapability(s, CAP_INDICATORS, p.ProgressIndicators))
            p.ProgressIndicators = true;
        if (p.AcquireFrameEnabled)
            GetAcquireFrame(s);
    }
    // What was read is shown but not pushed back.
    for (TIEDoubleList* list : {&p.XResolution, &p.YResolution, &p.XScaling, &p.YScaling, &p.Contrast, &p.Brightness,
                                &p.Threshold, &p.Rotation})
        list->SetFlags(0);
    // With no flags left, Untouched() holds until the application sets something, and that is what
    // IETW_SetCapabilities tests.
    for (TIEIntegerList* list : {&p.PixelType, &p.BitDepth, &p.Orientation, &p.StandardSize})
        list->SetFlags(0);
    // The source has to close before the manager. The entry point and the proxy window stay in
    // kept for the next session.
    IETW_CloseSource(s);
    IETW_CloseSourceManager(s);
    return true;
}
