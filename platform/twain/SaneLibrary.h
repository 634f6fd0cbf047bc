#pragma once
// SANE, kept in a module of its own ("pixvale_sane.so") so that libsane and
// the backends behind it are mapped only when the scanners are first listed,
// never at start-up. The module is the only code that calls SANE; the sources
// of the source manager (SaneSource.h) drive the devices through it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twain {

// A local device as SANE lists it.
struct ScannerDevice {
    std::string name, vendor, model;
};

// A picture in the protocol's row layout: 1 bit with 1 white, 8 or 16-bit
// grey, 24 or 48-bit RGB (16-bit samples little-endian).
struct ScannedPicture {
    int width = 0, height = 0, bitsPerPixel = 0, bytesPerRow = 0;
    std::vector<uint8_t> bytes;
};

// What a scan asks of the device. Modes are the pixel types: 0 black and
// white, 1 grey, 2 colour; any other keeps the device's mode. Without a depth
// the device keeps its own.
struct ScanSettings {
    unsigned mode = 2;
    std::optional<int> depth;
    int resolution = 75;
};

// An open device, closed when deleted.
class Scanner {
public:
    virtual ~Scanner() = default;
    // The bit depths and resolutions the device allows: its list, or those of
    // the usual ones that lie within its range; none without such a setting.
    virtual std::vector<int> Depths() = 0;
    virtual std::vector<int> Resolutions() = 0;
    // Applies the settings and starts one picture, its shape in picture. A
    // device that sends one frame of known length is then read as it scans
    // (Read); any other is read whole now, its rows in picture.bytes. False on
    // a failure of the device, which is then ready for the next scan.
    virtual bool Start(const ScanSettings& settings, ScannedPicture& picture) = 0;
    // The next rows of a started picture, into room for maxRows rows: those
    // that arrive within about patienceMs milliseconds, at least one. 0 after
    // the last row, -1 on a failure (the picture is then ended).
    virtual int Read(uint8_t* rows, int maxRows, int patienceMs) = 0;
    // Ends the picture being read; the device is ready for the next scan.
    virtual void Cancel() = 0;
    // SANE's own words for the last failure ("Document feeder jammed").
    virtual std::string Failure() const = 0;
};

class SaneLibrary {
public:
    // The local devices, listed on the first call that succeeds (SANE is
    // initialised once per run); none while SANE cannot list them.
    virtual std::vector<ScannerDevice> Devices() = 0;
    // The device of that name opened; nullptr when it cannot be.
    virtual std::unique_ptr<Scanner> Open(const std::string& name) = 0;

protected:
    ~SaneLibrary() = default;
};

// The library, the module loaded on first use. Raises
// Exception("The scanner library cannot be loaded: <reason>").
SaneLibrary& ScannerLibrary();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_SANE_LIBRARY "PixvaleSaneLibrary"

}  // namespace twain
