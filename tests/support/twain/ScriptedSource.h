#pragma once
// A source that answers from a script and writes one line per triplet into a
// shared log, e.g. "CONTROL CAPABILITY SET ICAP_PIXELTYPE ONEVALUE UINT16 2".

#include "platform/twain/SourceManager.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace twain::test {

struct ScriptedCapability {
    TW_UINT16 conType = TWON_ONEVALUE;
    TW_UINT16 itemType = TWTY_UINT16;
    std::vector<TW_UINT32> items;  // ONEVALUE: one item; RANGE: min, max, step, default, current
    TW_UINT32 currentIndex = 0;    // ENUMERATION
    std::string text;              // a string item
    TW_UINT16 setResult = TWRC_SUCCESS;
};

struct ScriptedStrip {
    TW_UINT32 columns = 0, rows = 0, xOffset = 0, yOffset = 0, bytesPerRow = 0;
    std::vector<unsigned char> bytes;
    TW_UINT16 result = TWRC_SUCCESS;
};

struct Script {
    std::string productName = "Scripted";
    std::map<TW_UINT16, ScriptedCapability> capabilities;
    std::vector<TW_UINT16> eventsAfterEnable = {MSG_XFERREADY};
    TW_UINT16 enableResult = TWRC_SUCCESS;
    TW_UINT16 openResult = TWRC_SUCCESS;
    bool imageInfoAvailable = true;
    TW_IMAGEINFO imageInfo{};
    TW_SETUPMEMXFER setup{0, 0, 0};
    std::vector<ScriptedStrip> strips;  // the last one answers TWRC_XFERDONE unless scripted otherwise
    std::vector<unsigned char> dib;     // native transfer
    TW_UINT16 nativeResult = TWRC_XFERDONE;
    TW_UINT16 pendingImages = 1;
    // A source that did not know the length tells it after the last strip.
    TW_INT32 lengthAfterLastStrip = 0;
    // The words the source has for its failures (DAT_STATUSUTF8); none when empty.
    std::string statusText;
};

class ScriptedSource : public SourceBase {
public:
    ScriptedSource(Script script, std::shared_ptr<std::vector<std::string>> log);

    TW_IDENTITY Identity() const override;
    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) override;

private:
    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* capability);
    TW_UINT16 MemoryStrip(TW_IMAGEMEMXFER* xfer);
    void Log(std::string line);

    Script script_;
    std::shared_ptr<std::vector<std::string>> log_;
    size_t nextStrip_ = 0;
    TW_UINT16 pending_ = 0;
};

// The readable names the log uses.
std::string TripletName(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);
std::string CapabilityName(TW_UINT16 cap);
// A container block described as the log shows it ("ONEVALUE FIX32 1.5").
std::string DescribeContainer(TW_UINT16 conType, TW_HANDLE container);
// A capability block as the source hands it out.
TW_HANDLE MakeContainer(const ScriptedCapability& capability);

// Makes the script's picture 24-bit colour at 300 DPI, width x length,
// arriving by memory one row a strip.
void ColourPicture(Script& script, TW_INT32 width, TW_INT32 length);
// A 2 x 3 colour picture at 300 DPI that arrives by memory in three strips of
// one row; bytes holds the rows' 18 bytes in the order they arrive.
Script ThreeStrips(std::string productName, const std::array<unsigned char, 18>& bytes);
// Makes the source manager offer these sources, logging into log, until the
// object goes; then SANE's sources again, with the manager installed.
class ScopedSources {
public:
    explicit ScopedSources(std::vector<Script> scripts,
                           std::shared_ptr<std::vector<std::string>> log
                           = std::make_shared<std::vector<std::string>>());
    ~ScopedSources();
    ScopedSources(const ScopedSources&) = delete;
    ScopedSources& operator=(const ScopedSources&) = delete;
};

}  // namespace twain::test
