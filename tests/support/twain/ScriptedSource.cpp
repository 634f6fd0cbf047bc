/*
 * Plays a TWAIN data source from a Script so that tests can check both the answers a caller gets
 * and the triplets it sent. ScopedSources plugs a provider into the global SourceManager, and the
 * provider builds a ScriptedSource per script. Entry takes each triplet, logs it to the shared log
 * and hands it to a handler. The source's copy of the script is also its state: a capability SET
 * or a last strip changes what later calls answer. Enabling the source sets the pending image
 * count and posts the scripted events, while memory strips are used up one by one through an
 * index.
 */
#include "tests/support/twain/ScriptedSource.h"

#include "platform/twain/Memory.h"
#include "platform/twain/SaneSource.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace twain::test {

namespace {

const std::map<TW_UINT16, const char*>& DatNames()
{
    static const std::map<TW_UINT16, const char*> names = {{DAT_CAPABILITY, "CAPABILITY"},
                                                           {DAT_EVENT, "EVENT"},
                                                           {DAT_IDENTITY, "IDENTITY"},
                                                           {DAT_PARENT, "PARENT"},
                                                           {DAT_PENDINGXFERS, "PENDINGXFERS"},
                                                           {DAT_SETUPMEMXFER, "SETUPMEMXFER"},
                                                           {DAT_STATUS, "STATUS"},
                                                           {DAT_STATUSUTF8, "STATUSUTF8"},
                                                           {DAT_USERINTERFACE, "USERINTERFACE"},
                                                           {DAT_CUSTOMDSDATA, "CUSTOMDSDATA"},
                                                           {DAT_IMAGEINFO, "IMAGEINFO"},
                                                           {DAT_IMAGELAYOUT, "IMAGELAYOUT"},
                                                           {DAT_IMAGEMEMXFER, "IMAGEMEMXFER"},
                                                           {DAT_IMAGENATIVEXFER, "IMAGENATIVEXFER"}};
    return names;
}

const std::map<TW_UINT16, const char*>& MsgNames()
{
    static const std::map<TW_UINT16, const char*> names = {{MSG_GET, "GET"},
                                                           {MSG_SET, "SET"},
                                                           {MSG_RESET, "RESET"},
                                                           {MSG_GETFIRST, "GETFIRST"},
                                                           {MSG_GETNEXT, "GETNEXT"},
                                                           {MSG_OPENDSM, "OPENDSM"},
                                                           {MSG_CLOSEDSM, "CLOSEDSM"},
                                                           {MSG_OPENDS, "OPENDS"},
                                                           {MSG_CLOSEDS, "CLOSEDS"},
                                                           {MSG_DISABLEDS, "DISABLEDS"},
                                                           {MSG_ENABLEDS, "ENABLEDS"},
                                                           {MSG_ENABLEDSUIONLY, "ENABLEDSUIONLY"},
                                                           {MSG_PROCESSEVENT, "PROCESSEVENT"},
                                                           {MSG_ENDXFER, "ENDXFER"},
                                                           {MSG_XFERREADY, "XFERREADY"},
                                                           {MSG_CLOSEDSREQ, "CLOSEDSREQ"},
                                                           {MSG_CLOSEDSOK, "CLOSEDSOK"}};
    return names;
}

const std::map<TW_UINT16, const char*>& CapNames()
{
    static const std::map<TW_UINT16, const char*> names
        = {{ICAP_COMPRESSION, "ICAP_COMPRESSION"},
           {ICAP_PIXELTYPE, "ICAP_PIXELTYPE"},
           {ICAP_UNITS, "ICAP_UNITS"},
           {ICAP_XFERMECH, "ICAP_XFERMECH"},
           {CAP_CAPTION, "CAP_CAPTION"},
           {CAP_FEEDERENABLED, "CAP_FEEDERENABLED"},
           {CAP_FEEDERLOADED, "CAP_FEEDERLOADED"},
           {CAP_AUTOFEED, "CAP_AUTOFEED"},
           {CAP_INDICATORS, "CAP_INDICATORS"},
           {CAP_PAPERDETECTABLE, "CAP_PAPERDETECTABLE"},
           {CAP_DUPLEX, "CAP_DUPLEX"},
           {CAP_DUPLEXENABLED, "CAP_DUPLEXENABLED"},
           {ICAP_AUTOBRIGHT, "ICAP_AUTOBRIGHT"},
           {ICAP_BRIGHTNESS, "ICAP_BRIGHTNESS"},
           {ICAP_CONTRAST, "ICAP_CONTRAST"},
           {ICAP_FILTER, "ICAP_FILTER"},
           {ICAP_GAMMA, "ICAP_GAMMA"},
           {ICAP_HIGHLIGHT, "ICAP_HIGHLIGHT"},
           {ICAP_ORIENTATION, "ICAP_ORIENTATION"},
           {ICAP_PHYSICALWIDTH, "ICAP_PHYSICALWIDTH"},
           {ICAP_PHYSICALHEIGHT, "ICAP_PHYSICALHEIGHT"},
           {ICAP_SHADOW, "ICAP_SHADOW"},
           {ICAP_XRESOLUTION, "ICAP_XRESOLUTION"},
           {ICAP_YRESOLUTION, "ICAP_YRESOLUTION"},
           {ICAP_PIXELFLAVOR, "ICAP_PIXELFLAVOR"},
           {ICAP_PLANARCHUNKY, "ICAP_PLANARCHUNKY"},
           {ICAP_ROTATION, "ICAP_ROTATION"},
           {ICAP_SUPPORTEDSIZES, "ICAP_SUPPORTEDSIZES"},
           {ICAP_THRESHOLD, "ICAP_THRESHOLD"},
           {ICAP_XSCALING, "ICAP_XSCALING"},
           {ICAP_YSCALING, "ICAP_YSCALING"},
           {ICAP_BITDEPTH, "ICAP_BITDEPTH"},
           {ICAP_UNDEFINEDIMAGESIZE, "ICAP_UNDEFINEDIMAGESIZE"},
           {ICAP_AUTODISCARDBLANKPAGES, "ICAP_AUTODISCARDBLANKPAGES"},
           {ICAP_AUTOMATICBORDERDETECTION, "ICAP_AUTOMATICBORDERDETECTION"},
           {ICAP_AUTOMATICDESKEW, "ICAP_AUTOMATICDESKEW"},
           {ICAP_AUTOMATICROTATE, "ICAP_AUTOMATICROTATE"}};
    return names;
}

std::string Named(const std::map<TW_UINT16, const char*>& names, TW_UINT16 value)
{
    // A value missing from the table is logged as its decimal number, so an unlisted constant
    // still gives a readable line.
    auto it = names.find(value);
    return it != names.end() ? it->second : std::to_string(value);
}

const char* ItemTypeName(TW_UINT16 type)
{
    // The position in this table is the TWTY value itself, so the order must follow the constants.
    // Thirteen names cover 0 to 12, and 13 or above gives "?".
    static const char* names[] = {"INT8",  "INT16", "INT32", "UINT8", "UINT16", "UINT32", "BOOL",
                                  "FIX32", "FRAME", "STR32", "STR64", "STR128", "STR255"};
    return type < std::size(names) ? names[type] : "?";
}

// One item at p as text.
std::string Item(TW_UINT16 type, const unsigned char* p)
{
    std::ostringstream out;
    // FIX32 has to be tested before the size, since it is four bytes wide too and would otherwise
    // print as a raw integer.
    if (type == TWTY_FIX32) {
        TW_FIX32 fix;
        std::memcpy(&fix, p, sizeof fix);
        out << FromFix32(fix);
    } else if (ItemSize(type) == 2) {
        // Copied out rather than read through a cast pointer, because an item may sit at an
        // unaligned address such as offset 2 of a one value block.
        TW_UINT16 v;
        std::memcpy(&v, p, 2);
        // The bits 0xFFFF print as -1 for INT16 and as 65535 for the other two-byte types.
        out << (type == TWTY_INT16 ? int(int16_t(v)) : int(v));
    } else if (ItemSize(type) == 4) {
        TW_UINT32 v;
        std::memcpy(&v, p, 4);
        if (type == TWTY_INT32)
            out << int32_t(v);
        else
            out << v;
    } else {
        // Other sizes show only their first byte as a number, so a string item starting with "A"
        // is logged as 65.
        out << int(*p);
    }
    return out.str();
}

}  // namespace

std::string TripletName(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg)
{
    // Every group other than DG_IMAGE reads as CONTROL.
    return std::string(dg == DG_IMAGE ? "IMAGE " : "CONTROL ") + Named(DatNames(), dat) + " " + Named(MsgNames(), msg);
}

std::string CapabilityName(TW_UINT16 cap) { return Named(CapNames(), cap); }

std::string DescribeContainer(TW_UINT16 conType, TW_HANDLE container)
{
    HandleLock lock(container);
    const unsigned char* p = lock.Data();
    const size_t size = lock.Size();
    // The item type takes the first two bytes, so a shorter block, or one that gives no data,
    // can't be described.
    if (!p || size < 2)
        return "(none)";
    TW_UINT16 type;
    std::memcpy(&type, p, 2);
    const auto itemSize = size_t(ItemSize(type));
    std::string out;
    // Stops before the first item that would run past the block, whatever count the header claims.
    // Two-byte items at offset 2 in a 6-byte block end after two, as the third would need 8 bytes.
    // An item size of 0 prints nothing.
    auto items = [&](size_t offset, TW_UINT32 count) {
        for (TW_UINT32 i = 0; i < count && itemSize && offset + (i + 1) * itemSize <= size; ++i)
            out += " " + Item(type, p + offset + i * itemSize);
    };
    if (conType == TWON_ONEVALUE) {
        out = std::string("ONEVALUE ") + ItemTypeName(type);
        items(2, 1);
    } else if (conType == TWON_RANGE && size >= sizeof(TW_RANGE)) {
        out = std::string("RANGE ") + ItemTypeName(type);
        // Range fields are four bytes apart whatever the item type. A narrower type reads just the
        // first bytes of its field, which on a little-endian machine are the low ones.
        for (int i = 0; i < 5; ++i) {
            TW_UINT32 field;
            std::memcpy(&field, p + 2 + 4 * i, 4);
            out += " " + Item(type, reinterpret_cast<const unsigned char*>(&field));
        }
    } else if (conType == TWON_ENUMERATION && size >= sizeof(TW_ENUMERATION)) {
        TW_ENUMERATION head;
        std::memcpy(&head, p, sizeof head);
        // The index is shown signed, so 0xFFFFFFFF appears as -1. The pixel types of ThreeStrips
        // come out as "ENUMERATION UINT16 current 2: 0 1 2".
        out = std::string("ENUMERATION ") + ItemTypeName(type) + " current "
            + std::to_string(int32_t(head.CurrentIndex)) + ":";
        items(sizeof head, head.NumItems);
    } else {
        // Arrays end up here as well, as do ranges and enumerations too short for their header;
        // only the container number is shown.
        out = "container " + std::to_string(conType);
    }
    return out;
}

TW_HANDLE MakeContainer(const ScriptedCapability& capability)
{
    // At least 1, so that the size and offset sums below also work for a type whose ItemSize is 0.
    const auto itemSize = size_t(std::max(ItemSize(capability.itemType), 1));
    const auto count = TW_UINT32(capability.items.size());
    // Writes only as many bytes as the item type has, at most the four of the value. UINT16 items
    // thus lie two bytes apart, and a write never spills into the next item.
    auto put = [&](unsigned char* p, TW_UINT32 value) { std::memcpy(p, &value, std::min<size_t>(itemSize, 4)); };
    // Text takes precedence over conType and items: the block is laid out as a one value, which is
    // why Capability reports TWON_ONEVALUE for it.
    if (!capability.text.empty()) {
        TW_HANDLE handle = MemAlloc(2 + itemSize);
        HandleLock lock(handle);
        std::memcpy(lock.Data(), &capability.itemType, 2);
        // Copies at most itemSize - 1 bytes, so longer text is cut and the last byte of the field
        // is never overwritten.
        std::memcpy(lock.Data() + 2, capability.text.data(), std::min(capability.text.size(), itemSize - 1));
        return handle;
    }
    switch (capability.conType) {
    case TWON_RANGE: {
        TW_HANDLE handle = MemAlloc(sizeof(TW_RANGE));
        HandleLock lock(handle);
        std::memcpy(lock.Data(), &capability.itemType, 2);
        for (size_t i = 0; i < 5 && i < capability.items.size(); ++i)
            std::memcpy(lock.Data() + 2 + 4 * i, &capability.items[i], 4);
        return handle;
    }
    case TWON_ENUMERATION:
    case TWON_ARRAY: {
        const size_t head = capability.conType == TWON_ARRAY ? sizeof(TW_ARRAY) : sizeof(TW_ENUMERATION);
        TW_HANDLE handle = MemAlloc(head + count * itemSize);
        HandleLock lock(handle);
        // One header serves both kinds. An array begins with the same type and count, so copying
        // only sizeof(TW_ARRAY) bytes leaves the indexes out. The default index is always 0.
        TW_ENUMERATION e{capability.itemType, count, capability.currentIndex, 0};
        std::memcpy(lock.Data(), &e, head);
        for (TW_UINT32 i = 0; i < count; ++i)
            put(lock.Data() + head + i * itemSize, capability.items[i]);
        return handle;
    }
    default: {
        // Item starts as 0, so an empty items list gives the value 0 and a two-byte value leaves
        // the other half of the field zero.
        TW_ONEVALUE one{capability.itemType, 0};
        TW_HANDLE handle = MemAlloc(sizeof one);
        HandleLock lock(handle);
        std::memcpy(lock.Data(), &one, sizeof one);
        if (count > 0)
            put(lock.Data() + 2, capability.items[0]);
        return handle;
    }
    }
}

ScriptedSource::ScriptedSource(Script script, std::shared_ptr<std::vector<std::string>> log)
    : script_(std::move(script)), log_(std::move(log))
{}

TW_IDENTITY ScriptedSource::Identity() const
{
    TW_IDENTITY identity{};
    identity.Version.MajorNum = 1;
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 9;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    // Copies one byte less than the field holds; the zeroed identity then supplies the final NUL
    // even when the name is cut.
    std::strncpy(identity.ProductName, script_.productName.c_str(), TwStr32Size - 1);
    return identity;
}

// The log is used without a check, so the pointer given to the constructor must not be null.
void ScriptedSource::Log(std::string line) { log_->push_back(std::move(line)); }

TW_UINT16 ScriptedSource::Entry(TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // The line is built before the call is handled, so a SET shows the container as it arrived,
    // even if the source then refuses it.
    std::string line = TripletName(dg, dat, msg);
    if (dat == DAT_CAPABILITY && data) {
        auto* capability = static_cast<TW_CAPABILITY*>(data);
        line += " " + CapabilityName(capability->Cap);
        if (msg == MSG_SET)
            line += " " + DescribeContainer(capability->ConType, capability->hContainer);
    }
    // Event calls are logged further down, and only when they deliver something; otherwise every
    // poll would add a line.
    if (dat != DAT_EVENT)
        Log(line);
    // The choice rests on dat alone; dg matters only for the name in the log.
    switch (dat) {
    case DAT_STATUS: return Status(data);
    case DAT_STATUSUTF8:
        return script_.statusText.empty() ? TW_UINT16(TWRC_FAILURE) : StatusText(data, script_.statusText);
    case DAT_CAPABILITY: return Capability(msg, static_cast<TW_CAPABILITY*>(data));
    case DAT_USERINTERFACE:
        if (msg == MSG_ENABLEDS || msg == MSG_ENABLEDSUIONLY) {
            // A refused enable leaves before the count is set or an event is posted, so no
            // transfer is announced.
            if (script_.enableResult != TWRC_SUCCESS)
                return script_.enableResult;
            // Each successful enable restores the image count, but the strip index stays where it
            // is: strips already delivered don't come again.
            pending_ = script_.pendingImages;
            for (TW_UINT16 event : script_.eventsAfterEnable)
                Post(event);
        }
        return TWRC_SUCCESS;
    case DAT_EVENT: {
        const TW_UINT16 rc = NextEvent(data);
        // An event is logged with its message, e.g. "CONTROL EVENT PROCESSEVENT -> XFERREADY".
        if (rc == TWRC_DSEVENT)
            Log(line + " -> " + Named(MsgNames(), static_cast<TW_EVENT*>(data)->TWMessage));
        return rc;
    }
    case DAT_IMAGEINFO:
        if (!script_.imageInfoAvailable)
            return Fail(TWCC_SEQERROR);
        *static_cast<TW_IMAGEINFO*>(data) = script_.imageInfo;
        return TWRC_SUCCESS;
    case DAT_SETUPMEMXFER: *static_cast<TW_SETUPMEMXFER*>(data) = script_.setup; return TWRC_SUCCESS;
    case DAT_IMAGEMEMXFER: return MemoryStrip(static_cast<TW_IMAGEMEMXFER*>(data));
    case DAT_IMAGENATIVEXFER: {
        // The handle is handed over whatever nativeResult says, and nothing here frees it. An
        // empty dib still allocates, but skips the copy.
        TW_HANDLE dib = MemAlloc(script_.dib.size());
        if (!script_.dib.empty())
            std::memcpy(HandleLock(dib).Data(), script_.dib.data(), script_.dib.size());
        *static_cast<TW_HANDLE*>(data) = dib;
        return script_.nativeResult;
    }
    case DAT_PENDINGXFERS: {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        // Without the check for 0 the unsigned count would wrap to 65535. With two images
        // scripted, ENDXFER answers 1, then 0, and stays at 0.
        if (msg == MSG_ENDXFER && pending_ > 0)
            --pending_;
        if (msg == MSG_RESET)
            pending_ = 0;
        pending->Count = pending_;
        return TWRC_SUCCESS;
    }
    // Triplets without a case of their own succeed and leave data untouched; the log is their only
    // trace.
    default: return TWRC_SUCCESS;
    }
}

TW_UINT16 ScriptedSource::Capability(TW_UINT16 msg, TW_CAPABILITY* capability)
{
    auto it = script_.capabilities.find(capability->Cap);
    if (it == script_.capabilities.end())
        return Fail(TWCC_CAPUNSUPPORTED);
    // A reference into the script, so that what a SET changes is what the next GET hands out.
    ScriptedCapability& known = it->second;
    if (msg == MSG_GET) {
        capability->ConType = known.text.empty() ? known.conType : TW_UINT16(TWON_ONEVALUE);
        capability->hContainer = MakeContainer(known);
        return TWRC_SUCCESS;
    }
    // Capabilities answer only GET and SET; a RESET, for example, is refused even for a known one.
    if (msg != MSG_SET)
        return Fail(TWCC_CAPBADOPERATION);
    if (known.setResult != TWRC_SUCCESS)
        return Fail(TWCC_BADVALUE);
    HandleLock lock(capability->hContainer);
    // Only a complete one value changes the script. Any other container is accepted with
    // TWRC_SUCCESS and the stored value stays.
    if (capability->ConType == TWON_ONEVALUE && lock.Size() >= sizeof(TW_ONEVALUE)) {
        TW_ONEVALUE one;
        std::memcpy(&one, lock.Data(), sizeof one);
        if (known.conType == TWON_ENUMERATION) {
            // std::find takes its value by reference, so the item is first copied out of the
            // packed struct.
            const TW_UINT32 item = one.Item;
            auto at = std::find(known.items.begin(), known.items.end(), item);
            if (at == known.items.end())
                return Fail(TWCC_BADVALUE);
            // The stored state is the position, not the value: with items 0 and 2, setting 2 gives
            // index 1.
            known.currentIndex = TW_UINT32(at - known.items.begin());
        } else if (known.conType == TWON_RANGE && known.items.size() == 5) {
            // Slot 4 is the current value; minimum, maximum, step and default stay as scripted,
            // and the new value isn't checked against them.
            known.items[4] = one.Item;
        } else {
            known.conType = TWON_ONEVALUE;
            // For two-byte types only the low half of Item counts, so 0x00010002 is stored as 2.
            known.items = {ItemSize(one.ItemType) == 2 ? one.Item & 0xFFFF : one.Item};
        }
    }
    return TWRC_SUCCESS;
}

TW_UINT16 ScriptedSource::MemoryStrip(TW_IMAGEMEMXFER* xfer)
{
    if (nextStrip_ >= script_.strips.size())
        return Fail(TWCC_SEQERROR);
    // The index moves on before the result is known, so a strip scripted to fail is used up too
    // and the next call gets the one after it.
    const ScriptedStrip& strip = script_.strips[nextStrip_++];
    const bool last = nextStrip_ == script_.strips.size();
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = strip.bytesPerRow;
    xfer->Columns = strip.columns;
    xfer->Rows = strip.rows;
    xfer->XOffset = strip.xOffset;
    xfer->YOffset = strip.yOffset;
    const bool handle = (xfer->Memory.Flags & TWMF_HANDLE) != 0;
    // TheMem is either a handle or a plain pointer. For a handle the real block size also limits
    // the copy, so a Length larger than the block can't cause an overrun.
    const size_t room
        = handle ? std::min<size_t>(xfer->Memory.Length, MemSize(xfer->Memory.TheMem)) : xfer->Memory.Length;
    // A strip larger than the buffer is cut: 6 bytes into room for 4 copies 4, and BytesWritten
    // says 4.
    const size_t count = std::min(room, strip.bytes.size());
    if (handle) {
        HandleLock lock(xfer->Memory.TheMem);
        if (lock.Data() && count)
            std::memcpy(lock.Data(), strip.bytes.data(), count);
    } else if (xfer->Memory.TheMem && count) {
        std::memcpy(xfer->Memory.TheMem, strip.bytes.data(), count);
    }
    xfer->BytesWritten = TW_UINT32(count);
    // Done before the results below are returned, so DAT_IMAGEINFO gives the new length from the
    // last strip on, even if that strip fails. 0 means the length stays.
    if (last && script_.lengthAfterLastStrip != 0)
        script_.imageInfo.ImageLength = script_.lengthAfterLastStrip;
    if (strip.result == TWRC_FAILURE)
        return Fail(TWCC_OPERATIONERROR);
    // A scripted result other than success wins over TWRC_XFERDONE, even on the last strip.
    if (strip.result != TWRC_SUCCESS)
        return strip.result;
    return last ? TW_UINT16(TWRC_XFERDONE) : TW_UINT16(TWRC_SUCCESS);
}

void ColourPicture(Script& script, TW_INT32 width, TW_INT32 length)
{
    script.imageInfo.XResolution = ToFix32(300.0);
    script.imageInfo.YResolution = ToFix32(300.0);
    script.imageInfo.ImageWidth = width;
    script.imageInfo.ImageLength = length;
    script.imageInfo.SamplesPerPixel = 3;
    script.imageInfo.BitsPerPixel = 24;
    script.imageInfo.PixelType = TWPT_RGB;
    // Three bytes a pixel with no padding, so a width of 2 gives 6. Smallest, largest and
    // preferred buffer size are all one row, which leaves the caller no other size to choose. The
    // strips themselves are not added here.
    const TW_UINT32 row = TW_UINT32(3 * width);
    script.setup = {row, row, row};
}

Script ThreeStrips(std::string productName, const std::array<unsigned char, 18>& bytes)
{
    Script script;
    script.productName = std::move(productName);
    script.capabilities = {
        {ICAP_PIXELTYPE, {TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2}, 2, {}, TWRC_SUCCESS}},
        {ICAP_XFERMECH, {TWON_ENUMERATION, TWTY_UINT16, {0, 2}, 0, {}, TWRC_SUCCESS}},
        {CAP_INDICATORS, {TWON_ONEVALUE, TWTY_BOOL, {0}, 0, {}, TWRC_SUCCESS}},
    };
    ColourPicture(script, 2, 3);
    for (uint32_t y = 0; y < 3; ++y) {
        // Row y starts at byte 6 * y, so y = 1 takes bytes 6 to 11. The strip's result keeps its
        // default, which makes the third one answer TWRC_XFERDONE.
        const auto row = bytes.begin() + 6 * y;
        script.strips.push_back({2, 1, 0, y, 6, std::vector<unsigned char>(row, row + 6)});
    }
    return script;
}

ScopedSources::ScopedSources(std::vector<Script> scripts, std::shared_ptr<std::vector<std::string>> log)
{
    // The provider keeps its own scripts and builds new sources at each call, so every set starts
    // with unchanged capabilities and unused strips. The log is shared by them all and keeps
    // growing.
    SourceManager::Instance().SetSourceProvider([scripts = std::move(scripts), log = std::move(log)] {
        SourceList sources;
        for (const Script& script : scripts)
            sources.push_back(std::make_unique<ScriptedSource>(script, log));
        return sources;
    });
}

ScopedSources::~ScopedSources()
{
    // Puts back fixed defaults, not what was there before, so scopes don't nest: when an inner one
    // ends, the outer one's sources are gone too. Setting installed also undoes a test that had
    // turned it off.
    SourceManager::Instance().SetSourceProvider(&SaneSources);
    SourceManager::Instance().SetInstalled(true);
}

}  // namespace twain::test
