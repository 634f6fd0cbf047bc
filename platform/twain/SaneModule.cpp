// SANE's part of the scanners, built as the module "pixvale_sane.so": the
// devices listed, opened, set up and read.

#include "platform/twain/SaneLibrary.h"

#include <QtGlobal>
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

namespace twain {

namespace {

class SaneScanner final : public Scanner {
public:
    explicit SaneScanner(SANE_Handle handle) : handle_(handle) {}
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;
    ~SaneScanner() override
    {
        Cancel();
        sane_close(handle_);
    }

    std::vector<int> Depths() override { return Words(SANE_NAME_BIT_DEPTH, {1, 8, 16}); }
    std::vector<int> Resolutions() override
    {
        return Words(SANE_NAME_SCAN_RESOLUTION, {50, 75, 100, 150, 200, 300, 600, 1200, 2400});
    }

    bool Start(const ScanSettings& settings, ScannedPicture& picture) override
    {
        Cancel();
        Apply(settings);
        SANE_Parameters p{};
        if (!Good(sane_start(handle_)) || !Good(sane_get_parameters(handle_, &p)) || p.bytes_per_line <= 0) {
            sane_cancel(handle_);
            return false;
        }
        const bool rows = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB;
        if (p.last_frame && rows && p.lines > 0 && (p.depth == 1 || p.depth == 8 || p.depth == 16)) {
            picture = Shape(p.pixels_per_line, p.lines, p.depth, p.format == SANE_FRAME_RGB);
            reading_ = p;
            rowsLeft_ = p.lines;
            return true;
        }
        const bool read = ReadWhole(p, picture);
        sane_cancel(handle_);
        return read;
    }

    int Read(uint8_t* rows, int maxRows, int patienceMs) override
    {
        if (!reading_)
            return 0;
        const auto line = size_t(reading_->bytes_per_line);
        const int width = reading_->pixels_per_line, depth = reading_->depth;
        const auto row = size_t(Shape(width, 1, depth, reading_->format == SANE_FRAME_RGB).bytesPerRow);
        const auto start = std::chrono::steady_clock::now();
        const auto patience = std::chrono::milliseconds(patienceMs);
        int done = 0;
        while (done < maxRows && rowsLeft_ > 0) {
            if (done > 0 && std::chrono::steady_clock::now() - start >= patience)
                break;
            // No more than the rows that can still be placed.
            const size_t wanted = size_t(std::min(maxRows - done, rowsLeft_)) * line - pending_.size();
            const size_t had = pending_.size();
            pending_.resize(had + std::min<size_t>(wanted, 65536));
            SANE_Int got = 0;
            const SANE_Status status = sane_read(handle_, pending_.data() + had, SANE_Int(pending_.size() - had), &got);
            pending_.resize(had + size_t(status == SANE_STATUS_GOOD ? got : 0));
            if (status == SANE_STATUS_EOF) {
                rowsLeft_ = 0;  // a device that ends early leaves the rest as it is
                break;
            }
            if (!Good(status)) {
                Cancel();
                return -1;
            }
            size_t used = 0;
            for (; used + line <= pending_.size() && done < maxRows && rowsLeft_ > 0; used += line) {
                uint8_t* to = rows + size_t(done) * row;
                std::memcpy(to, pending_.data() + used, row);
                if (depth == 1) {
                    for (size_t i = 0; i < row; ++i)
                        to[i] = uint8_t(~to[i]);  // a set bit is black in the device's data
                }
                ++done;
                --rowsLeft_;
            }
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used));
        }
        if (rowsLeft_ <= 0)
            Cancel();
        return done;
    }

    void Cancel() override
    {
        if (reading_)
            sane_cancel(handle_);
        reading_.reset();
        pending_.clear();
        rowsLeft_ = 0;
    }

    std::string Failure() const override { return failure_; }

private:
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

    // Sets an option by name (a string or a word value).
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

    void Apply(const ScanSettings& settings)
    {
        static const std::string modes[]
            = {SANE_VALUE_SCAN_MODE_LINEART, SANE_VALUE_SCAN_MODE_GRAY, SANE_VALUE_SCAN_MODE_COLOR};
        // A device without a lineart mode scans black and white as 1-bit grey.
        if (settings.mode == 0 && !SetOption(SANE_NAME_SCAN_MODE, &modes[0], 0)) {
            SetOption(SANE_NAME_SCAN_MODE, &modes[1], 0);
            SetOption(SANE_NAME_BIT_DEPTH, nullptr, 1);
        } else if (settings.mode <= 2) {
            SetOption(SANE_NAME_SCAN_MODE, &modes[settings.mode], 0);
        }
        // Colour at one bit a sample is refused: it scans at 8.
        if (settings.depth && settings.mode != 0)
            SetOption(SANE_NAME_BIT_DEPTH, nullptr,
                      SANE_Word(settings.mode == 2 && *settings.depth == 1 ? 8 : *settings.depth));
        SetOption(SANE_NAME_SCAN_RESOLUTION, nullptr, SANE_Word(settings.resolution));
    }

    // False for a failing status, whose text is kept.
    bool Good(SANE_Status status)
    {
        if (status == SANE_STATUS_GOOD)
            return true;
        failure_ = sane_strstatus(status);
        return false;
    }

    // The shape of a picture in the protocol's row layout.
    static ScannedPicture Shape(int width, int lines, int depth, bool colour)
    {
        ScannedPicture picture;
        picture.width = width;
        picture.height = lines;
        picture.bitsPerPixel = depth == 1 ? 1 : (colour ? 3 : 1) * depth;
        picture.bytesPerRow = (width * picture.bitsPerPixel + 7) / 8;
        return picture;
    }

    // Reads every frame of one picture, the first one started (p); false on
    // any failure.
    bool ReadWhole(SANE_Parameters p, ScannedPicture& out)
    {
        std::vector<uint8_t> frames[3];
        int channels = 1, width = 0, depth = 8, lines = 0;
        bool colour = false;
        for (bool first = true;; first = false) {
            if (!first && (!Good(sane_start(handle_)) || !Good(sane_get_parameters(handle_, &p))))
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
                if (!Good(status))
                    return false;
                data.insert(data.end(), buffer, buffer + got);
                if (int64_t(data.size()) > (int64_t(1) << 31))
                    return false;
            }
            if (p.bytes_per_line <= 0)
                return false;
            lines = int(data.size() / size_t(p.bytes_per_line));
            if (p.last_frame)
                break;
        }
        const int bytesPerLine = p.bytes_per_line;
        ScannedPicture picture = Shape(width, lines, depth, colour);
        picture.bytes.assign(size_t(picture.bytesPerRow) * size_t(lines), 0);
        const int sampleBytes = depth == 16 ? 2 : 1;
        for (int y = 0; y < lines; ++y) {
            uint8_t* row = picture.bytes.data() + size_t(y) * size_t(picture.bytesPerRow);
            if (depth == 1) {
                const uint8_t* in = frames[0].data() + size_t(y) * size_t(bytesPerLine);
                for (int i = 0; i < picture.bytesPerRow; ++i)
                    row[i] = uint8_t(~in[i]);  // a set bit is black in the device's data
                continue;
            }
            if (!colour || channels == 3) {
                std::memcpy(row, frames[0].data() + size_t(y) * size_t(bytesPerLine), size_t(picture.bytesPerRow));
                continue;
            }
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    if (frames[c].size() < size_t(y + 1) * size_t(bytesPerLine))
                        continue;
                    std::memcpy(row + (3 * x + c) * sampleBytes,
                                frames[c].data() + size_t(y) * size_t(bytesPerLine) + size_t(x * sampleBytes),
                                size_t(sampleBytes));
                }
            }
        }
        out = std::move(picture);
        return true;
    }

    SANE_Handle handle_;
    // The picture being read as the device scans it, the bytes of a row not
    // yet complete and the rows still to come.
    std::optional<SANE_Parameters> reading_;
    std::vector<uint8_t> pending_;
    int rowsLeft_ = 0;
    std::string failure_;
};

// SANE is initialised once and stays so for the program's life: its backends
// keep their loaded state. The devices are listed once too, on the first
// request that succeeds: the application lists its sources once, and every
// session after that (which opens the source manager anew) finds its source
// among the same devices without probing the buses again.
class Sane final : public SaneLibrary {
public:
    std::vector<ScannerDevice> Devices() override
    {
        static const bool ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD;
        if (!devices_ && ok && sane_get_devices(&devices_, SANE_TRUE) != SANE_STATUS_GOOD)
            devices_ = nullptr;
        std::vector<ScannerDevice> listed;
        for (int i = 0; devices_ && devices_[i]; ++i)
            listed.push_back({devices_[i]->name, devices_[i]->vendor, devices_[i]->model});
        return listed;
    }

    std::unique_ptr<Scanner> Open(const std::string& name) override
    {
        SANE_Handle handle = nullptr;
        if (sane_open(name.c_str(), &handle) != SANE_STATUS_GOOD || !handle)
            return nullptr;
        return std::make_unique<SaneScanner>(handle);
    }

private:
    const SANE_Device** devices_ = nullptr;
};

}  // namespace

}  // namespace twain

extern "C" Q_DECL_EXPORT twain::SaneLibrary* PixvaleSaneLibrary()
{
    static twain::Sane library;
    return &library;
}
