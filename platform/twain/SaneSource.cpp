/*
 * Answers the triplets sent to one scanner through a single Entry switch. Enabling opens the
 * device, runs the dialog if asked and queues a message; the first request for image information
 * then starts the scan, and the rows leave as strips or as one bitmap. Both transfers work on the
 * picture and row position that the scan set up, so the image information has to be asked for
 * before them. Ending the pending transfers cancels the device and lets the next information
 * request start a new picture. The settings are kept per device name outside the source objects
 * and so outlast them.
 */
#include "platform/twain/SaneSource.h"

#include "platform/core/SysUtils.h"
#include "platform/twain/Memory.h"
#include "platform/twain/SaneLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace twain {

namespace {

// How long a strip waits for more rows once it holds one.
constexpr int StripPatienceMs = 40;

class SaneSource : public SourceBase {
public:
    // Binds values_ to the remembered map for this device name, so a source built again after the
    // manager was reopened finds the earlier settings. The device itself is not opened here, which
    // keeps listing sources free of opening scanners.
    SaneSource(SaneLibrary& library, const ScannerDevice& device)
        : library_(library), name_(device.name), values_(Remembered(device.name))
    {
        identity_.Version.MajorNum = 1;
        identity_.ProtocolMajor = 1;
        identity_.ProtocolMinor = 9;
        identity_.SupportedGroups = DG_CONTROL | DG_IMAGE;
        Copy(identity_.Manufacturer, device.vendor);
        Copy(identity_.ProductFamily, device.model);
        Copy(identity_.ProductName, ProductName(device));
    }

    TW_IDENTITY Identity() const override { return identity_; }

    // The data type alone picks the handler; only the capability and user interface cases look at
    // the message.
    TW_UINT16 Entry(TW_IDENTITY*, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) override
    {
        switch (dat) {
        case DAT_STATUS: return Status(data);
        case DAT_STATUSUTF8: return StatusText(data, failure_);
        case DAT_CAPABILITY: return Capability(msg, static_cast<TW_CAPABILITY*>(data));
        case DAT_USERINTERFACE:
            if (msg == MSG_ENABLEDS || msg == MSG_ENABLEDSUIONLY)
                return Enable(msg == MSG_ENABLEDSUIONLY, static_cast<const TW_USERINTERFACE*>(data));
            // Other user interface messages, such as disabling, only take the progress window
            // down; the device stays open.
            indicator_.reset();
            return TWRC_SUCCESS;
        case DAT_EVENT: return NextEvent(data);
        case DAT_IMAGEINFO: return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        case DAT_SETUPMEMXFER: {
            // The smallest buffer is one row, the largest and the preferred one 64 rows: 600 bytes
            // per row give 600, 38400 and 38400. The lower bound of 1 keeps the sizes above zero
            // before a picture exists.
            const auto row = TW_UINT32(std::max(picture_.bytesPerRow, 1));
            *static_cast<TW_SETUPMEMXFER*>(data) = {row, row * 64, row * 64};
            return TWRC_SUCCESS;
        }
        case DAT_IMAGEMEMXFER: return Strip(static_cast<TW_IMAGEMEMXFER*>(data));
        case DAT_IMAGENATIVEXFER: return Native(static_cast<TW_HANDLE*>(data));
        case DAT_PENDINGXFERS:
            // Zero tells the application that no further picture waits.
            static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
            if (device_)
                device_->Cancel();  // a picture stopped before its end
            // While this stays set, ImageInfo describes the picture it has; clearing it makes the
            // next request scan again.
            scanned_ = false;
            indicator_.reset();
            return TWRC_SUCCESS;
        default: return TWRC_SUCCESS;
        }
    }

private:
    // The settings chosen for each device stay for the next scan, until the
    // program ends.
    static std::map<TW_UINT16, TW_UINT32>& Remembered(const std::string& device)
    {
        // Entries of a std::map do not move when others are added, so the reference each source
        // holds stays valid.
        static std::map<std::string, std::map<TW_UINT16, TW_UINT32>> chosen;
        auto [at, added] = chosen.try_emplace(device);
        if (added) {
            // Resolutions are held as the bits of a TW_FIX32, whose whole part comes first, so a
            // plain 75 reads as 75.0 on a little-endian machine. The bit depth is left out on
            // purpose of ChosenDepth, which then reports no choice.
            at->second = {{ICAP_PIXELTYPE, TWPT_RGB},
                          {ICAP_XFERMECH, TWSX_NATIVE},
                          {ICAP_XRESOLUTION, 75},
                          {ICAP_YRESOLUTION, 75},
                          {CAP_INDICATORS, TwTrue}};
        }
        return at->second;
    }

    // "vendor model (device)"; where that does not fit the name's 33
    // characters, the device first, since it tells two scanners of one model apart.
    static std::string ProductName(const ScannerDevice& device)
    {
        // A vendor of 10, a model of 12 and a device name of 5 characters make 31 and fit; with a
        // device name of 20 they make 46, and the device goes first. The source manager opens
        // sources by this name and takes the first match, so two scanners must not share one.
        std::string full = device.vendor + " " + device.model + " (" + device.name + ")";
        if (full.size() < TwStr32Size)
            return full;
        std::string first = (device.name + " " + device.vendor + " " + device.model).substr(0, TwStr32Size - 1);
        // The cut may fall right after a word, which would leave a space at the end.
        while (!first.empty() && first.back() == ' ')
            first.pop_back();
        return first;
    }

    static void Copy(char (&field)[TwStr32Size], const std::string& text)
    {
        // Clearing the whole field first ends the text with a zero even when it is cut, and leaves
        // no old bytes behind a shorter one.
        std::memset(field, 0, TwStr32Size);
        std::memcpy(field, text.data(), std::min<size_t>(text.size(), TwStr32Size - 1));
    }

    bool Open()
    {
        // Opened on first need and then kept; after a failed attempt device_ stays empty, so the
        // next call tries again.
        if (!device_)
            device_ = library_.Open(name_);
        return device_ != nullptr;
    }

    // With its dialog the source scans once the user chooses "Scan" (or, asked
    // for the settings only, closes with them); "Cancel" asks to be closed.
    TW_UINT16 Enable(bool settingsOnly, const TW_USERINTERFACE* ui)
    {
        // The device is opened before the dialog, because Choices asks it for its depths and
        // resolutions.
        if (!Open())
            return Failed(TWCC_OPERATIONERROR, "The scanner cannot be opened");
        if (settingsOnly || (ui && ui->ShowUI)) {
            SourceDialogChoices choices = Choices();
            // The dialog works on a copy, so "Cancel" leaves the remembered settings as they were.
            if (!SourceManager::Instance().ShowSourceDialog(choices)) {
                Post(MSG_CLOSEDSREQ);
                return TWRC_SUCCESS;
            }
            values_[ICAP_PIXELTYPE] = TW_UINT32(std::clamp(choices.mode, 0, 2));
            values_[ICAP_BITDEPTH] = TW_UINT32(choices.depth);
            // Both axes get the same value; Scan and ImageInfo read the X entry alone.
            values_[ICAP_XRESOLUTION] = values_[ICAP_YRESOLUTION] = Fix32Bits(choices.resolution);
        }
        // MSG_XFERREADY goes out before anything is scanned: the device starts only when the image
        // information is asked for.
        Post(settingsOnly ? MSG_CLOSEDSOK : MSG_XFERREADY);
        return TWRC_SUCCESS;
    }

    // The depth the user or the program chose; none before a choice, and
    // none for 0, which no device scans with (its own default then holds).
    std::optional<int> ChosenDepth() const
    {
        const auto depth = values_.find(ICAP_BITDEPTH);
        if (depth == values_.end() || depth->second == 0)
            return std::nullopt;
        return int(depth->second);
    }

    // The resolution chosen, in whole dots per inch.
    int ChosenResolution() { return int(std::lround(Fix32Value(values_[ICAP_XRESOLUTION]))); }

    // The current settings and the device's depths and resolutions.
    SourceDialogChoices Choices()
    {
        SourceDialogChoices c;
        c.caption = QString::fromLocal8Bit(identity_.ProductName);
        c.mode = int(std::min<TW_UINT32>(values_[ICAP_PIXELTYPE], TWPT_RGB));
        if (Open()) {
            c.depths = device_->Depths();
            c.resolutions = device_->Resolutions();
        }
        // Without a choice the dialog starts at 8; once it is accepted, the depth it returns
        // counts as chosen.
        c.depth = ChosenDepth().value_or(8);
        c.resolution = ChosenResolution();
        return c;
    }

    // Works on the remembered values without asking the device. MSG_GET allocates a container that
    // the application frees; MSG_SET stores a single value without checking it against what the
    // device can do.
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
                // Two bytes of item type come first, then the text, which would not fit the 32-bit
                // item of a TW_ONEVALUE.
                cap->hContainer = MemAlloc(2 + TwStr255Size);
                HandleLock lock(cap->hContainer);
                std::memcpy(lock.Data(), &type->second, 2);
                Copy(reinterpret_cast<char(&)[TwStr32Size]>(*(lock.Data() + 2)), identity_.ProductName);
                return TWRC_SUCCESS;
            }
            if (cap->Cap == ICAP_XFERMECH) {
                // A list of two 16-bit items, hence the 4 bytes behind the head. The current index
                // is 1 when memory transfer is set and 0 for native; the default index is 0.
                const TW_ENUMERATION head{TWTY_UINT16, 2, values_[ICAP_XFERMECH] == TWSX_MEMORY ? 1u : 0u, 0};
                cap->ConType = TWON_ENUMERATION;
                cap->hContainer = MemAlloc(sizeof head + 4);
                HandleLock lock(cap->hContainer);
                std::memcpy(lock.Data(), &head, sizeof head);
                const TW_UINT16 items[2] = {TWSX_NATIVE, TWSX_MEMORY};
                std::memcpy(lock.Data() + sizeof head, items, 4);
                return TWRC_SUCCESS;
            }
            const auto value = values_.find(cap->Cap);
            // A capability that was never set answers 0, which means inches for the units and no
            // compression for ICAP_COMPRESSION.
            const TW_ONEVALUE one{type->second, value == values_.end() ? 0u : value->second};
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
        // A 16-bit item fills just the low half of the 32-bit field, and the upper half may hold
        // anything: 0xCDCD0002 is stored as 2. Resolutions need all 32 bits.
        values_[cap->Cap] = ItemSize(one.ItemType) == 2 ? one.Item & 0xFFFF : one.Item;
        return TWRC_SUCCESS;
    }

    // A failure, with the words the source has for it.
    TW_UINT16 Failed(TW_UINT16 condition, std::string text)
    {
        // The text is kept for DAT_STATUSUTF8, while Fail keeps the code for DAT_STATUS.
        failure_ = std::move(text);
        return Fail(condition);
    }
    TW_UINT16 DeviceFailed() { return Failed(TWCC_OPERATIONERROR, device_ ? device_->Failure() : std::string()); }

    // Starts a picture with the current settings: a device that sends its
    // rows as it scans them is read strip by strip, any other whole now.
    bool Scan()
    {
        ScanSettings settings;
        settings.mode = values_[ICAP_PIXELTYPE];
        if (const std::optional<int> depth = ChosenDepth())
            settings.depth = *depth;
        settings.resolution = ChosenResolution();
        picture_ = {};
        // Needs an open device, which ImageInfo makes sure of before it calls Scan.
        if (!device_->Start(settings, picture_))
            return false;
        // A height without bytes means the rows are still to come, and Strip or ReadRest fetches
        // them with Read.
        streaming_ = picture_.bytes.empty() && picture_.height > 0;
        nextRow_ = 0;
        scanned_ = true;
        return true;
    }

    // The rows not yet handed over, read into the picture (for one bitmap).
    bool ReadRest()
    {
        if (!streaming_)
            return true;
        const auto row = size_t(picture_.bytesPerRow);
        // Room for the full height is made at once, so each read lands at its final place. Rows
        // that never arrive stay zero.
        picture_.bytes.resize(row * size_t(picture_.height));
        while (nextRow_ < picture_.height) {
            // Asks for all that is missing: with 60 of 100 rows read, the next call wants 40 and
            // writes from row 60 on.
            const int got
                = device_->Read(picture_.bytes.data() + row * size_t(nextRow_), picture_.height - nextRow_, 1000);
            if (got < 0)
                return false;
            // No rows within the wait counts as the end of the picture, not as a failure.
            if (got == 0)
                break;
            nextRow_ += got;
        }
        // The picture now lies in memory as if it had come whole, so reading starts again from its
        // first row.
        streaming_ = false;
        nextRow_ = 0;
        return true;
    }

    TW_UINT16 ImageInfo(TW_IMAGEINFO* info)
    {
        // Repeated requests for the same picture skip the opening and the scan and only fill the
        // structure again.
        if (!scanned_ && !Open())
            return Failed(TWCC_OPERATIONERROR, "The scanner cannot be opened");
        if (!scanned_ && !Scan())
            return DeviceFailed();
        *info = {};
        TW_FIX32 fix;
        std::memcpy(&fix, &values_[ICAP_XRESOLUTION], 4);
        info->XResolution = info->YResolution = fix;
        info->ImageWidth = picture_.width;
        info->ImageLength = picture_.height;
        const int bpp = picture_.bitsPerPixel;
        info->SamplesPerPixel = TW_INT16(bpp == 24 || bpp == 48 ? 3 : 1);
        info->BitsPerPixel = TW_INT16(bpp);
        // One sample of 8 or 16 bits is grey, three samples are colour: 48 bits are three samples
        // of 16.
        info->PixelType = TW_INT16(bpp == 1 ? TWPT_BW : info->SamplesPerPixel == 3 ? TWPT_RGB : TWPT_GRAY);
        info->Compression = TWCP_NONE;
        return TWRC_SUCCESS;
    }

    // The source's own progress window, from the first strip on while the
    // application asks for it. Its Cancel ends the picture before the next
    // strip.
    bool IndicatorCancelled()
    {
        // The window is created only before the first row has gone out, so it cannot first appear
        // in the middle of a picture.
        if (!indicator_ && nextRow_ == 0 && values_[CAP_INDICATORS] != 0)
            indicator_ = SourceManager::Instance().ShowSourceIndicator(QString::fromLocal8Bit(identity_.ProductName));
        if (!indicator_ || !indicator_->Cancelled())
            return false;
        indicator_.reset();
        return true;
    }

    TW_UINT16 Strip(TW_IMAGEMEMXFER* xfer)
    {
        if (IndicatorCancelled())
            return TWRC_CANCEL;
        const int row = picture_.bytesPerRow;
        const bool handle = (xfer->Memory.Flags & TWMF_HANDLE) != 0;
        // The buffer is a memory handle or a plain pointer. For a handle the real block size also
        // limits the length the application gave.
        const size_t room
            = handle ? std::min<size_t>(xfer->Memory.Length, MemSize(xfer->Memory.TheMem)) : xfer->Memory.Length;
        // Only whole rows are handed over: 10000 bytes with 3000 per row take 3 rows, or fewer
        // near the end. Zero rows, and so a failure, result from a buffer smaller than one row, no
        // picture, or no rows left.
        const int rows = row > 0 ? std::min<int>(int(room / size_t(row)), picture_.height - nextRow_) : 0;
        if (rows <= 0)
            return Fail(TWCC_BADVALUE);
        int placed = rows;
        if (streaming_) {
            // The rows that arrive within a short while, so that the
            // application sees each strip soon.
            HandleLock lock(handle ? xfer->Memory.TheMem : nullptr);
            auto* into = handle ? lock.Data() : static_cast<uint8_t*>(xfer->Memory.TheMem);
            placed = device_->Read(into, rows, StripPatienceMs);
            if (placed < 0) {
                indicator_.reset();
                return DeviceFailed();
            }
        } else {
            const uint8_t* from = picture_.bytes.data() + size_t(nextRow_) * size_t(row);
            if (handle)
                std::memcpy(HandleLock(xfer->Memory.TheMem).Data(), from, size_t(rows) * size_t(row));
            else
                std::memcpy(xfer->Memory.TheMem, from, size_t(rows) * size_t(row));
        }
        xfer->Compression = TWCP_NONE;
        xfer->BytesPerRow = TW_UINT32(row);
        xfer->Columns = TW_UINT32(picture_.width);
        xfer->Rows = TW_UINT32(placed);
        xfer->XOffset = 0;
        // Must be set before nextRow_ moves on, since it is the position of this strip's first
        // row.
        xfer->YOffset = TW_UINT32(nextRow_);
        xfer->BytesWritten = TW_UINT32(placed * row);
        nextRow_ += placed;
        // A device that ends before the length it told leaves the rest as it is.
        const bool last = nextRow_ >= picture_.height || placed == 0;
        if (last)
            indicator_.reset();
        else if (indicator_)
            indicator_->Progress(int(int64_t(nextRow_) * 100 / picture_.height));
        return last ? TW_UINT16(TWRC_XFERDONE) : TW_UINT16(TWRC_SUCCESS);
    }

    // One bottom-up bitmap: 1 bit with a (black, white) table, or 24 bits.
    TW_UINT16 Native(TW_HANDLE* out)
    {
        // The bitmap is built from its last row up, so all rows have to be in memory first.
        if (!ReadRest())
            return DeviceFailed();
        const bool mono = picture_.bitsPerPixel == 1;
        const int bits = mono ? 1 : 24;
        // Bitmap rows are padded to 4 bytes: 10 pixels take 32 bytes at 24 bits and 4 bytes at 1
        // bit.
        const int64_t stride = (int64_t(picture_.width) * bits + 31) / 32 * 4;
        const int64_t tableSize = mono ? 8 : 0;
        TW_HANDLE dib = MemAlloc(size_t(40 + tableSize + stride * picture_.height));
        if (!dib)
            return Fail(TWCC_LOWMEMORY);
        HandleLock lock(dib);
        uint8_t* p = lock.Data();
        const int32_t header[] = {40, picture_.width, picture_.height};
        std::memcpy(p, header, sizeof header);
        // Only the plane count and the bit count follow; the other header fields and the black
        // table entry rely on the block coming zeroed.
        p[12] = 1;
        p[14] = uint8_t(bits);
        if (mono)
            std::memset(p + 44, 255, 3);
        const int samples = picture_.bitsPerPixel == 24 || picture_.bitsPerPixel == 48 ? 3 : 1;
        const int sampleBytes = picture_.bitsPerPixel == 16 || picture_.bitsPerPixel == 48 ? 2 : 1;
        for (int y = 0; y < picture_.height; ++y) {
            const uint8_t* in = picture_.bytes.data() + size_t(y) * size_t(picture_.bytesPerRow);
            // The first row scanned goes last: with 3 rows, row 0 lands two strides in.
            uint8_t* row = p + 40 + tableSize + stride * (picture_.height - 1 - y);
            if (mono) {
                std::memcpy(row, in, size_t(picture_.bytesPerRow));
                continue;
            }
            for (int x = 0; x < picture_.width; ++x) {
                // Bitmaps store blue, green, red, so the order is turned round; grey repeats its
                // one sample three times. For green of pixel 1 at 48 bits, byte (3 + 1) * 2 + 1 =
                // 9 goes to position 3 + 2 - 1 = 4.
                for (int c = 0; c < 3; ++c) {
                    const int sample = samples == 3 ? c : 0;
                    // The high byte of a little-endian 16-bit sample.
                    const uint8_t v = in[(x * samples + sample) * sampleBytes + sampleBytes - 1];
                    row[3 * x + 2 - c] = v;
                }
            }
        }
        *out = dib;
        // The application now owns the bitmap's memory and frees it.
        return TWRC_XFERDONE;
    }

    SaneLibrary& library_;
    std::string name_;
    TW_IDENTITY identity_{};
    std::unique_ptr<Scanner> device_;
    // Refers to the map in Remembered, so a change here is at once the remembered setting.
    std::map<TW_UINT16, TW_UINT32>& values_;
    ScannedPicture picture_;
    // The first row not yet handed over; ReadRest also uses it as the first row not yet read.
    int nextRow_ = 0;
    bool scanned_ = false, streaming_ = false;
    std::string failure_;
    std::unique_ptr<SourceIndicator> indicator_;
};

}  // namespace

SourceList SaneSources()
{
    SourceList sources;
    // A pointer, because a reference could not be bound inside the try block and used after it.
    SaneLibrary* library = nullptr;
    try {
        library = &ScannerLibrary();
    } catch (const Exception&) {
        return sources;  // without the library there is no scanner to list
    }
    for (const ScannerDevice& device : library->Devices())
        sources.push_back(std::make_unique<SaneSource>(*library, device));
    return sources;
}

}  // namespace twain
