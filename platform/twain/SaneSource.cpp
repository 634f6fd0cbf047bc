#include "platform/twain/SaneSource.h"

#include "platform/twain/Memory.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace twain {

namespace {

// SANE is initialised once and stays so for the program's life: its backends
// keep their loaded state. The devices are listed once too, on the first
// request that succeeds: the application lists its sources once, and every
// session after that (which opens the source manager anew) finds its source
// among the same devices without probing the buses again.
class SaneLibrary {
public:
    static bool Ok()
    {
        static const bool ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD;
        return ok;
    }
    // The local devices, null-terminated; nullptr while SANE cannot list them.
    static const SANE_Device** Devices()
    {
        static const SANE_Device** devices = nullptr;
        if (!devices && Ok() && sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD)
            devices = nullptr;
        return devices;
    }
};

// A picture in the protocol's row layout: 1 bit with 1 white, 8 or 16-bit
// grey, 24 or 48-bit RGB (16-bit samples little-endian).
struct Picture {
    int width = 0, height = 0, bitsPerPixel = 0, bytesPerRow = 0;
    std::vector<uint8_t> bytes;
};

class SaneSource : public SourceBase {
public:
    explicit SaneSource(const SANE_Device& device) : name_(device.name)
    {
        identity_.Version.MajorNum = 1;
        identity_.ProtocolMajor = 1;
        identity_.ProtocolMinor = 9;
        identity_.SupportedGroups = DG_CONTROL | DG_IMAGE;
        Copy(identity_.Manufacturer, device.vendor);
        Copy(identity_.ProductFamily, device.model);
        Copy(identity_.ProductName, std::string(device.vendor) + " " + device.model + " (" + device.name + ")");
    }
    ~SaneSource() override { Close(); }

    TW_IDENTITY Identity() const override { return identity_; }

    TW_UINT16 Entry(TW_IDENTITY*, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) override
    {
        switch (dat) {
        case DAT_STATUS: return Status(data);
        case DAT_CAPABILITY: return Capability(msg, static_cast<TW_CAPABILITY*>(data));
        case DAT_USERINTERFACE:
            if (msg == MSG_ENABLEDS || msg == MSG_ENABLEDSUIONLY)
                return Enable(msg == MSG_ENABLEDSUIONLY, static_cast<const TW_USERINTERFACE*>(data));
            return TWRC_SUCCESS;
        case DAT_EVENT: return NextEvent(data);
        case DAT_IMAGEINFO: return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        case DAT_SETUPMEMXFER: {
            const auto row = TW_UINT32(std::max(picture_.bytesPerRow, 1));
            *static_cast<TW_SETUPMEMXFER*>(data) = {row, row * 64, row * 64};
            return TWRC_SUCCESS;
        }
        case DAT_IMAGEMEMXFER: return Strip(static_cast<TW_IMAGEMEMXFER*>(data));
        case DAT_IMAGENATIVEXFER: return Native(static_cast<TW_HANDLE*>(data));
        case DAT_PENDINGXFERS:
            static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
            scanned_ = false;
            return TWRC_SUCCESS;
        default: return TWRC_SUCCESS;
        }
    }

private:
    static void Copy(char (&field)[TwStr32Size], const std::string& text)
    {
        std::memset(field, 0, TwStr32Size);
        std::memcpy(field, text.data(), std::min<size_t>(text.size(), TwStr32Size - 1));
    }

    bool Open()
    {
        if (handle_)
            return true;
        if (sane_open(name_.c_str(), &handle_) != SANE_STATUS_GOOD) {
            handle_ = nullptr;
            return false;
        }
        return true;
    }

    void Close()
    {
        if (handle_)
            sane_close(handle_);
        handle_ = nullptr;
    }

    // With its dialog the source scans once the user chooses "Scan" (or, asked
    // for the settings only, closes with them); "Cancel" asks to be closed.
    TW_UINT16 Enable(bool settingsOnly, const TW_USERINTERFACE* ui)
    {
        if (!Open())
            return Fail(TWCC_OPERATIONERROR);
        if (settingsOnly || (ui && ui->ShowUI)) {
            SourceDialogChoices choices = Choices();
            if (!SourceManager::Instance().ShowSourceDialog(choices)) {
                Post(MSG_CLOSEDSREQ);
                return TWRC_SUCCESS;
            }
            values_[ICAP_PIXELTYPE] = TW_UINT32(std::clamp(choices.mode, 0, 2));
            values_[ICAP_BITDEPTH] = TW_UINT32(choices.depth);
            values_[ICAP_XRESOLUTION] = values_[ICAP_YRESOLUTION] = Fix32Bits(choices.resolution);
        }
        Post(settingsOnly ? MSG_CLOSEDSOK : MSG_XFERREADY);
        return TWRC_SUCCESS;
    }

    // The current settings and the device's depths and resolutions.
    SourceDialogChoices Choices()
    {
        SourceDialogChoices c;
        c.caption = QString::fromLocal8Bit(identity_.ProductName);
        c.mode = int(std::min<TW_UINT32>(values_[ICAP_PIXELTYPE], TWPT_RGB));
        c.depths = Words(SANE_NAME_BIT_DEPTH, {1, 8, 16});
        c.depth = values_.count(ICAP_BITDEPTH) ? int(values_[ICAP_BITDEPTH]) : 8;
        c.resolutions = Words(SANE_NAME_SCAN_RESOLUTION, {50, 75, 100, 150, 200, 300, 600, 1200, 2400});
        c.resolution = int(Fix32Value(values_[ICAP_XRESOLUTION]) + 0.5);
        return c;
    }

    // The values a numeric option allows: its list, or those of the usual
    // ones that lie within its range.
    std::vector<int> Words(const char* name, const std::vector<int>& usual)
    {
        const SANE_Option_Descriptor* d = Find(name);
        std::vector<int> words;
        if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
            return words;
        const auto value = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(w) + 0.5) : int(w); };
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            const SANE_Word* list = d->constraint.word_list;
            for (SANE_Word i = 1; i <= std::clamp<SANE_Word>(list[0], 0, 256); ++i)
                words.push_back(value(list[i]));
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            const int low = value(d->constraint.range->min), high = value(d->constraint.range->max);
            for (int u : usual) {
                if (u >= low && u <= high)
                    words.push_back(u);
            }
        }
        return words;
    }

    // The settable option of that name, with its index.
    const SANE_Option_Descriptor* Find(const char* name, SANE_Int* index = nullptr)
    {
        if (!Open())
            return nullptr;
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
            if (!d)
                return nullptr;
            if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_SETTABLE(d->cap)) {
                if (index)
                    *index = i;
                return d;
            }
        }
    }

    // Sets a SANE option by name (a string or a word value).
    bool SetOption(const char* name, const std::string* text, SANE_Word word)
    {
        SANE_Int i = 0;
        const SANE_Option_Descriptor* d = Find(name, &i);
        if (!d)
            return false;
        if (d->type == SANE_TYPE_STRING && text) {
            std::vector<char> value(size_t(std::max<SANE_Int>(d->size, SANE_Int(text->size() + 1))), 0);
            std::memcpy(value.data(), text->data(), text->size());
            return sane_control_option(handle_, i, SANE_ACTION_SET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD;
        }
        if (text)
            return false;
        SANE_Word value = d->type == SANE_TYPE_FIXED ? SANE_FIX(double(word)) : word;
        return sane_control_option(handle_, i, SANE_ACTION_SET_VALUE, &value, nullptr) == SANE_STATUS_GOOD;
    }

    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap)
    {
        // The current values this source keeps.
        static const std::map<TW_UINT16, TW_UINT16> types
            = {{ICAP_PIXELTYPE, TWTY_UINT16},    {ICAP_BITDEPTH, TWTY_UINT16},    {ICAP_UNITS, TWTY_UINT16},
               {ICAP_XFERMECH, TWTY_UINT16},     {ICAP_PIXELFLAVOR, TWTY_UINT16}, {ICAP_COMPRESSION, TWTY_UINT16},
               {ICAP_PLANARCHUNKY, TWTY_UINT16}, {ICAP_XRESOLUTION, TWTY_FIX32},  {ICAP_YRESOLUTION, TWTY_FIX32},
               {CAP_FEEDERENABLED, TWTY_BOOL},   {CAP_INDICATORS, TWTY_BOOL},     {CAP_DUPLEXENABLED, TWTY_BOOL},
               {CAP_CAPTION, TWTY_STR255}};
        auto type = types.find(cap->Cap);
        if (type == types.end())
            return Fail(TWCC_CAPUNSUPPORTED);
        if (msg == MSG_GET) {
            if (cap->Cap == CAP_CAPTION) {
                cap->ConType = TWON_ONEVALUE;
                cap->hContainer = MemAlloc(2 + TwStr255Size);
                HandleLock lock(cap->hContainer);
                std::memcpy(lock.Data(), &type->second, 2);
                Copy(reinterpret_cast<char(&)[TwStr32Size]>(*(lock.Data() + 2)), identity_.ProductName);
                return TWRC_SUCCESS;
            }
            if (cap->Cap == ICAP_XFERMECH) {
                const TW_ENUMERATION head{TWTY_UINT16, 2, values_[ICAP_XFERMECH] == TWSX_MEMORY ? 1u : 0u, 0};
                cap->ConType = TWON_ENUMERATION;
                cap->hContainer = MemAlloc(sizeof head + 4);
                HandleLock lock(cap->hContainer);
                std::memcpy(lock.Data(), &head, sizeof head);
                const TW_UINT16 items[2] = {TWSX_NATIVE, TWSX_MEMORY};
                std::memcpy(lock.Data() + sizeof head, items, 4);
                return TWRC_SUCCESS;
            }
            const TW_ONEVALUE one{type->second, values_[cap->Cap]};
            cap->ConType = TWON_ONEVALUE;
            cap->hContainer = MemAlloc(sizeof one);
            std::memcpy(HandleLock(cap->hContainer).Data(), &one, sizeof one);
            return TWRC_SUCCESS;
        }
        if (msg != MSG_SET)
            return Fail(TWCC_CAPBADOPERATION);
        HandleLock lock(cap->hContainer);
        TW_ONEVALUE one{};
        if (cap->ConType != TWON_ONEVALUE || lock.Size() < sizeof one)
            return TWRC_SUCCESS;  // lists of choices are taken as they come
        std::memcpy(&one, lock.Data(), sizeof one);
        values_[cap->Cap] = ItemSize(one.ItemType) == 2 ? one.Item & 0xFFFF : one.Item;
        return TWRC_SUCCESS;
    }

    void ApplyOptions()
    {
        static const std::string modes[]
            = {SANE_VALUE_SCAN_MODE_LINEART, SANE_VALUE_SCAN_MODE_GRAY, SANE_VALUE_SCAN_MODE_COLOR};
        const TW_UINT32 type = values_[ICAP_PIXELTYPE];
        // A device without a lineart mode scans black and white as 1-bit grey.
        if (type == TWPT_BW && !SetOption(SANE_NAME_SCAN_MODE, &modes[0], 0)) {
            SetOption(SANE_NAME_SCAN_MODE, &modes[1], 0);
            SetOption(SANE_NAME_BIT_DEPTH, nullptr, 1);
        } else if (type <= TWPT_RGB) {
            SetOption(SANE_NAME_SCAN_MODE, &modes[type], 0);
        }
        if (values_.count(ICAP_BITDEPTH) && type != TWPT_BW)
            SetOption(SANE_NAME_BIT_DEPTH, nullptr, SANE_Word(values_[ICAP_BITDEPTH]));
        if (values_.count(ICAP_XRESOLUTION))
            SetOption(SANE_NAME_SCAN_RESOLUTION, nullptr, SANE_Word(Fix32Value(values_[ICAP_XRESOLUTION]) + 0.5));
    }

    // Reads every frame of one picture; false on any SANE failure.
    bool Scan()
    {
        ApplyOptions();
        SANE_Parameters p{};
        std::vector<uint8_t> frames[3];
        int channels = 1, width = 0, depth = 8, lines = 0;
        bool colour = false;
        do {
            if (sane_start(handle_) != SANE_STATUS_GOOD || sane_get_parameters(handle_, &p) != SANE_STATUS_GOOD)
                return false;
            width = p.pixels_per_line;
            depth = p.depth;
            const int slot = p.format == SANE_FRAME_GREEN ? 1 : p.format == SANE_FRAME_BLUE ? 2 : 0;
            colour = colour || p.format != SANE_FRAME_GRAY;
            channels = p.format == SANE_FRAME_RGB ? 3 : 1;
            std::vector<uint8_t>& data = frames[slot];
            SANE_Byte buffer[65536];
            for (;;) {
                SANE_Int got = 0;
                const SANE_Status status = sane_read(handle_, buffer, sizeof buffer, &got);
                if (status == SANE_STATUS_EOF)
                    break;
                if (status != SANE_STATUS_GOOD)
                    return false;
                data.insert(data.end(), buffer, buffer + got);
                if (int64_t(data.size()) > (int64_t(1) << 31))
                    return false;
            }
            if (p.bytes_per_line <= 0)
                return false;
            lines = int(data.size() / size_t(p.bytes_per_line));
        } while (!p.last_frame);
        sane_cancel(handle_);
        const int bytesPerLine = p.bytes_per_line;
        Picture picture;
        picture.width = width;
        picture.height = lines;
        picture.bitsPerPixel = depth == 1 ? 1 : (colour ? 3 : 1) * depth;
        picture.bytesPerRow = (width * picture.bitsPerPixel + 7) / 8;
        picture.bytes.assign(size_t(picture.bytesPerRow) * size_t(lines), 0);
        const int sampleBytes = depth == 16 ? 2 : 1;
        for (int y = 0; y < lines; ++y) {
            uint8_t* out = picture.bytes.data() + size_t(y) * size_t(picture.bytesPerRow);
            if (depth == 1) {
                const uint8_t* in = frames[0].data() + size_t(y) * size_t(bytesPerLine);
                for (int i = 0; i < picture.bytesPerRow; ++i)
                    out[i] = uint8_t(~in[i]);  // a set bit is black in the device's data
                continue;
            }
            if (!colour || channels == 3) {
                std::memcpy(out, frames[0].data() + size_t(y) * size_t(bytesPerLine), size_t(picture.bytesPerRow));
                continue;
            }
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    if (frames[c].size() < size_t(y + 1) * size_t(bytesPerLine))
                        continue;
                    std::memcpy(out + (3 * x + c) * sampleBytes,
                                frames[c].data() + size_t(y) * size_t(bytesPerLine) + size_t(x * sampleBytes),
                                size_t(sampleBytes));
                }
            }
        }
        picture_ = std::move(picture);
        nextRow_ = 0;
        scanned_ = true;
        return true;
    }

    TW_UINT16 ImageInfo(TW_IMAGEINFO* info)
    {
        if (!scanned_ && (!Open() || !Scan())) {
            sane_cancel(handle_);
            return Fail(TWCC_OPERATIONERROR);
        }
        *info = {};
        TW_FIX32 fix;
        std::memcpy(&fix, &values_[ICAP_XRESOLUTION], 4);
        info->XResolution = info->YResolution = fix;
        info->ImageWidth = picture_.width;
        info->ImageLength = picture_.height;
        const int bpp = picture_.bitsPerPixel;
        info->SamplesPerPixel = TW_INT16(bpp == 24 || bpp == 48 ? 3 : 1);
        info->BitsPerPixel = TW_INT16(bpp);
        info->PixelType = TW_INT16(bpp == 1 ? TWPT_BW : info->SamplesPerPixel == 3 ? TWPT_RGB : TWPT_GRAY);
        info->Compression = TWCP_NONE;
        return TWRC_SUCCESS;
    }

    TW_UINT16 Strip(TW_IMAGEMEMXFER* xfer)
    {
        const int row = picture_.bytesPerRow;
        const bool handle = (xfer->Memory.Flags & TWMF_HANDLE) != 0;
        const size_t room
            = handle ? std::min<size_t>(xfer->Memory.Length, MemSize(xfer->Memory.TheMem)) : xfer->Memory.Length;
        const int rows = row > 0 ? std::min<int>(int(room / size_t(row)), picture_.height - nextRow_) : 0;
        if (rows <= 0)
            return Fail(TWCC_BADVALUE);
        const uint8_t* from = picture_.bytes.data() + size_t(nextRow_) * size_t(row);
        if (handle)
            std::memcpy(HandleLock(xfer->Memory.TheMem).Data(), from, size_t(rows) * size_t(row));
        else
            std::memcpy(xfer->Memory.TheMem, from, size_t(rows) * size_t(row));
        xfer->Compression = TWCP_NONE;
        xfer->BytesPerRow = TW_UINT32(row);
        xfer->Columns = TW_UINT32(picture_.width);
        xfer->Rows = TW_UINT32(rows);
        xfer->XOffset = 0;
        xfer->YOffset = TW_UINT32(nextRow_);
        xfer->BytesWritten = TW_UINT32(rows * row);
        nextRow_ += rows;
        return nextRow_ >= picture_.height ? TW_UINT16(TWRC_XFERDONE) : TW_UINT16(TWRC_SUCCESS);
    }

    // One bottom-up bitmap: 1 bit with a (black, white) table, or 24 bits.
    TW_UINT16 Native(TW_HANDLE* out)
    {
        const bool mono = picture_.bitsPerPixel == 1;
        const int bits = mono ? 1 : 24;
        const int64_t stride = (int64_t(picture_.width) * bits + 31) / 32 * 4;
        const int64_t tableSize = mono ? 8 : 0;
        TW_HANDLE dib = MemAlloc(size_t(40 + tableSize + stride * picture_.height));
        if (!dib)
            return Fail(TWCC_LOWMEMORY);
        HandleLock lock(dib);
        uint8_t* p = lock.Data();
        const int32_t header[] = {40, picture_.width, picture_.height};
        std::memcpy(p, header, sizeof header);
        p[12] = 1;
        p[14] = uint8_t(bits);
        if (mono)
            std::memset(p + 44, 255, 3);
        const int samples = picture_.bitsPerPixel == 24 || picture_.bitsPerPixel == 48 ? 3 : 1;
        const int sampleBytes = picture_.bitsPerPixel == 16 || picture_.bitsPerPixel == 48 ? 2 : 1;
        for (int y = 0; y < picture_.height; ++y) {
            const uint8_t* in = picture_.bytes.data() + size_t(y) * size_t(picture_.bytesPerRow);
            uint8_t* row = p + 40 + tableSize + stride * (picture_.height - 1 - y);
            if (mono) {
                std::memcpy(row, in, size_t(picture_.bytesPerRow));
                continue;
            }
            for (int x = 0; x < picture_.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int sample = samples == 3 ? c : 0;
                    // The high byte of a little-endian 16-bit sample.
                    const uint8_t v = in[(x * samples + sample) * sampleBytes + sampleBytes - 1];
                    row[3 * x + 2 - c] = v;
                }
            }
        }
        *out = dib;
        return TWRC_XFERDONE;
    }

    std::string name_;
    TW_IDENTITY identity_{};
    SANE_Handle handle_ = nullptr;
    std::map<TW_UINT16, TW_UINT32> values_
        = {{ICAP_PIXELTYPE, TWPT_RGB}, {ICAP_XFERMECH, TWSX_NATIVE}, {ICAP_XRESOLUTION, 75}, {ICAP_YRESOLUTION, 75}};
    Picture picture_;
    int nextRow_ = 0;
    bool scanned_ = false;
};

}  // namespace

SourceList SaneSources()
{
    SourceList sources;
    const SANE_Device** devices = SaneLibrary::Devices();
    for (int i = 0; devices && devices[i]; ++i)
        sources.push_back(std::make_unique<SaneSource>(*devices[i]));
    return sources;
}

}  // namespace twain
