/*
 * Reads and sets the capabilities of a TWAIN source, and its image layout, through IETW_DS. A read
 * goes through GetCapability, whose returned block a Container copies and frees; the value is then
 * picked from the bytes by offset, or ReadList turns the container into a list. A setter first
 * checks with Readable that the source answers for the capability, then packs a one-value,
 * enumeration or range container and passes it to Send. Failure is reported as false.
 */
#include "acquire/twain/TwainSession.h"

#include "platform/twain/Memory.h"

#include <cstring>

using namespace twain;

namespace twaincaps {

namespace {

// Reads the returned container, freeing its block.
struct Container {
    OwnedHandle block;
    TW_UINT16 conType = 0;
    std::vector<uint8_t> bytes;

    Container(TW_CAPABILITY& cap) : block(cap.hContainer), conType(cap.ConType)
    {
        // The contents are copied while the block is locked, so later reads need no lock. If
        // locking gives no data, bytes stays empty and Read fails.
        HandleLock lock(block.Get());
        if (lock.Data())
            bytes.assign(lock.Data(), lock.Data() + lock.Size());
    }
    template <typename T>
    bool Read(size_t offset, T& value) const
    {
        // A read past the end leaves value untouched, so callers can preset a default.
        if (offset + sizeof(T) > bytes.size())
            return false;
        // Items start at offset 2, behind the 16-bit type, so a 32-bit value may be unaligned and
        // is copied rather than cast.
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return true;
    }
    TW_UINT16 ItemType() const
    {
        TW_UINT16 type = 0;
        Read(0, type);
        return type;
    }
};

bool Send(TWainSession& s, TW_UINT16 cap, TW_UINT16 conType, const std::vector<uint8_t>& bytes)
{
    // The block stays ours: OwnedHandle frees it on return, whether or not the source accepted the
    // setting.
    OwnedHandle block(MemAlloc(bytes.size()));
    if (!block.Get())
        return false;
    // The temporary lock ends with this statement, so the block is unlocked before the source
    // receives it.
    std::memcpy(HandleLock(block.Get()).Data(), bytes.data(), bytes.size());
    TW_CAPABILITY capability{cap, conType, block.Get()};
    return IETW_DS(s, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
}

// The capability can be set only when it can be read.
bool Readable(TWainSession& s, TW_UINT16 cap)
{
    TW_CAPABILITY capability{};
    if (!GetCapability(s, cap, capability))
        return false;
    // Only the answer matters here, but a successful get hands over a block that must still be
    // freed.
    MemFree(capability.hContainer);
    return true;
}

std::vector<uint8_t> OneValue(TW_UINT16 type, TW_UINT32 item)
{
    TW_ONEVALUE one{type, item};
    std::vector<uint8_t> bytes(sizeof one);
    std::memcpy(bytes.data(), &one, sizeof one);
    return bytes;
}

std::vector<uint8_t> Enumeration(TW_UINT16 type, size_t itemSize, const std::vector<TW_UINT32>& items, int currentIndex)
{
    std::vector<uint8_t> bytes(items.size() * itemSize + 16, 0);
    // An index that is not among the items goes out as 0.
    const TW_ENUMERATION head{type, TW_UINT32(items.size()), TW_UINT32(std::max(currentIndex, 0)), 0};
    std::memcpy(bytes.data(), &head, sizeof head);
    for (size_t i = 0; i < items.size(); ++i)
        std::memcpy(bytes.data() + sizeof head + i * itemSize, &items[i], itemSize);
    return bytes;
}

// The items of an array or enumeration, the current index of an enumeration.
template <typename List, typename Convert>
bool ReadShapes(const Container& c, List& list, bool enumerationNeedsItems, Convert convert, size_t itemSize)
{
    switch (c.conType) {
    case TWON_ARRAY:
    case TWON_ENUMERATION: {
        const size_t head = c.conType == TWON_ARRAY ? sizeof(TW_ARRAY) : sizeof(TW_ENUMERATION);
        TW_UINT32 count = 0, current = 0;
        // The item count follows the 16-bit type; if it cannot be read, count stays 0 and the
        // container is treated as empty.
        c.Read(2, count);
        for (TW_UINT32 i = 0; i < count; ++i) {
            TW_UINT32 raw = 0;
            // A four-byte read at the last two-byte item may run past the end, so that failure
            // counts only for four-byte items; the two-byte read below decides for the others.
            // Items added before a failure stay in the list.
            if (!c.Read(head + i * itemSize, raw) && itemSize == 4)
                return false;
            if (itemSize == 2) {
                TW_UINT16 w = 0;
                if (!c.Read(head + i * itemSize, w))
                    return false;
                raw = w;
            }
            list.Add(convert(raw));
        }
        if (c.conType == TWON_ENUMERATION) {
            // An empty enumeration is an error for the double list and acceptable for the integer
            // list; an empty array passes for both.
            if (count == 0)
                return !enumerationNeedsItems;
            c.Read(6, current);
            // An index outside the items leaves the list without a current value, but the read
            // still succeeds.
            if (current < count)
                list.SetCurrentValue(list.Items()[current]);
        }
        return true;
    }
    case TWON_RANGE: {
        TW_RANGE range{};
        if (!c.Read(0, range))
            return false;
        // Range fields are 32 bits wide whatever the item type, so for 16-bit items only the low
        // word is kept.
        const auto field = [&](TW_UINT32 v) { return convert(itemSize == 2 ? v & 0xFFFF : v); };
        list.SetRange(field(range.MinValue), field(range.MaxValue), field(range.StepSize));
        list.SetCurrentValue(field(range.CurrentValue));
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool GetCapability(TWainSession& s, uint16_t cap, TW_CAPABILITY& result)
{
    // TWON_DONTCARE16 lets the source choose the container type, which is why readers check
    // conType. After a success the caller owns hContainer and must free it.
    result = {cap, TWON_DONTCARE16, nullptr};
    return IETW_DS(s, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &result);
}

template <typename T>
static bool GetOne(TWainSession& s, uint16_t cap, T& value)
{
    TW_CAPABILITY capability{};
    if (!GetCapability(s, cap, capability))
        return false;
    Container c(capability);
    // The width of T decides how many bytes are read; the item type in the container is not
    // compared.
    return c.conType == TWON_ONEVALUE && c.Read(2, value);
}

bool GetBoolCapability(TWainSession& s, uint16_t cap, bool& value)
{
    TW_UINT16 v = 0;
    if (!GetOne(s, cap, v))
        return false;
    value = v != 0;
    return true;
}

bool GetUINT16Capability(TWainSession& s, uint16_t cap, uint16_t& value) { return GetOne(s, cap, value); }

bool GetINT32Capability(TWainSession& s, uint16_t cap, int32_t& value) { return GetOne(s, cap, value); }

bool GetStringCapability(TWainSession& s, uint16_t cap, QString& value)
{
    TW_CAPABILITY capability{};
    if (!GetCapability(s, cap, capability))
        return false;
    Container c(capability);
    if (c.bytes.size() <= 2)
        return false;
    const char* text = reinterpret_cast<const char*>(c.bytes.data() + 2);
    // The length is limited to the bytes present, in case the source left out the terminating
    // zero.
    value = QString::fromLocal8Bit(text, int(qstrnlen(text, c.bytes.size() - 2)));
    return true;
}

bool GetOneFIX32asDouble(TWainSession& s, uint16_t cap, double& value)
{
    TW_CAPABILITY capability{};
    if (!GetCapability(s, cap, capability))
        return false;
    Container c(capability);
    TW_UINT32 bits = 0;
    // Unlike GetOne, this insists on the item type, because the bits of another type would convert
    // to a meaningless number.
    if (c.conType != TWON_ONEVALUE || c.ItemType() != TWTY_FIX32 || !c.Read(2, bits))
        return false;
    value = Fix32Value(bits);
    return true;
}

// Reads a capability into a list; a one-value item goes through convertOne.
template <typename List, typename Convert, typename ConvertOne>
static bool ReadList(TWainSession& s, uint16_t cap, List& list, bool enumerationNeedsItems, size_t itemSize,
                     Convert convert, ConvertOne convertOne)
{
    // Clearing first means a failed request leaves an empty list, not values from an earlier read.
    list.Clear();
    TW_CAPABILITY capability{};
    if (!GetCapability(s, cap, capability))
        return false;
    Container c(capability);
    if (c.conType != TWON_ONEVALUE)
        return ReadShapes(c, list, enumerationNeedsItems, convert, itemSize);
    TW_UINT32 raw = 0;
    if (c.bytes.size() < 2 + itemSize)
        return false;
    // raw starts at zero, so copying two bytes on a little-endian machine gives the plain 16-bit
    // value.
    std::memcpy(&raw, c.bytes.data() + 2, itemSize);
    const auto v = convertOne(raw);
    list.Add(v);
    list.SetCurrentValue(v);
    return true;
}

bool GetFix32asDouble(TWainSession& s, uint16_t cap, TIEDoubleList& list)
{
    const bool resolution = cap == ICAP_XRESOLUTION || cap == ICAP_YRESOLUTION;
    return ReadList(s, cap, list, true, 4, Fix32Value, [resolution](TW_UINT32 bits) {
        const double v = Fix32Value(bits);
        // A negative resolution given as a single value is replaced by 300; values from
        // enumerations, arrays and ranges are not adjusted.
        return resolution && v < 0 ? 300.0 : v;
    });
}

bool GetUINT16asInteger(TWainSession& s, uint16_t cap, TIEIntegerList& list)
{
    const auto word = [](TW_UINT32 v) { return int(v & 0xFFFF); };
    return ReadList(s, cap, list, false, 2, word, word);
}

bool SetIntegerAsUINT16Capability(TWainSession& s, uint16_t cap, const TIEIntegerList& list)
{
    if (!Readable(s, cap))
        return false;
    // A list with no flags set sends nothing and counts as success.
    bool result = true;
    if (list.Flags() & TIEIntegerList::ItemsSet) {
        std::vector<TW_UINT32> items;
        for (int v : list.Items())
            items.push_back(TW_UINT32(v & 0xFFFF));
        result = Send(s, cap, TWON_ENUMERATION, Enumeration(TWTY_UINT16, 2, items, list.IndexOfCurrent()));
    }
    // The current value follows the enumeration, so it is chosen after the permitted items have
    // been set.
    if (list.Flags() & TIEIntegerList::CurrentSet)
        result = Send(s, cap, TWON_ONEVALUE, OneValue(TWTY_UINT16, TW_UINT32(list.CurrentValue() & 0xFFFF)));
    return result;
}

bool SetDoubleAsFIX32Capability(TWainSession& s, uint16_t cap, const TIEDoubleList& list)
{
    if (!Readable(s, cap))
        return false;
    bool result = true;
    if (list.Flags() & TIEDoubleList::ItemsSet) {
        std::vector<TW_UINT32> items;
        for (double v : list.Items())
            items.push_back(Fix32Bits(v));
        result = Send(s, cap, TWON_ENUMERATION, Enumeration(TWTY_FIX32, 4, items, list.IndexOfCurrent()));
    }
    if (list.Flags() & TIEDoubleList::CurrentSet)
        result = Send(s, cap, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix32Bits(list.CurrentValue())));
    if (list.Flags() & TIEDoubleList::RangeSet) {
        // The 0 before the current value fills the range's default field.
        const TW_RANGE range{
            TWTY_FIX32, Fix32Bits(list.RangeMin()),    Fix32Bits(list.RangeMax()), Fix32Bits(list.RangeStep()),
            0,          Fix32Bits(list.CurrentValue())};
        std::vector<uint8_t> bytes(sizeof range);
        std::memcpy(bytes.data(), &range, sizeof range);
        result = Send(s, cap, TWON_RANGE, bytes);
    }
    return result;
}

static bool SetOne(TWainSession& s, uint16_t cap, TW_UINT16 type, TW_UINT32 item)
{
    return Readable(s, cap) && Send(s, cap, TWON_ONEVALUE, OneValue(type, item));
}

bool SetOneDoubleAsFIX32Capability(TWainSession& s, uint16_t cap, double value)
{
    return SetOne(s, cap, TWTY_FIX32, Fix32Bits(value));
}

bool SetOneUINT16Capability(TWainSession& s, uint16_t cap, uint16_t value)
{
    return SetOne(s, cap, TWTY_UINT16, value);
}

bool SetOneINT32Capability(TWainSession& s, uint16_t cap, int32_t value)
{
    // The cast keeps the bit pattern, so -1 is sent as 0xFFFFFFFF.
    return SetOne(s, cap, TWTY_INT32, TW_UINT32(value));
}

bool SetOnBoolCapability(TWainSession& s, uint16_t cap, bool value)
{
    return SetOne(s, cap, TWTY_BOOL, value ? TwTrue : 0);
}

bool GetAcquireFrame(TWainSession& s)
{
    TW_IMAGELAYOUT layout{};
    if (!IETW_DS(s, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout))
        return false;
    const TW_FRAME frame = layout.Frame;
    // The order is left, top, right, bottom, and SetAcquireFrame reads it back the same way. A
    // failed request leaves the stored frame unchanged.
    s.Params->AcquireFrame[0] = FromFix32(frame.Left);
    s.Params->AcquireFrame[1] = FromFix32(frame.Top);
    s.Params->AcquireFrame[2] = FromFix32(frame.Right);
    s.Params->AcquireFrame[3] = FromFix32(frame.Bottom);
    return true;
}

void SetAcquireFrame(TWainSession& s)
{
    TW_IMAGELAYOUT layout{};
    const double* f = s.Params->AcquireFrame;
    layout.Frame = {ToFix32(f[0]), ToFix32(f[1]), ToFix32(f[2]), ToFix32(f[3])};
    IETW_DS(s, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
}

}  // namespace twaincaps
