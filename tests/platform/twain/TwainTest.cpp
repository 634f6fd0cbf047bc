// The protocol's records, fixed-point values, memory blocks and the source
// manager's answers, seen through the bytes and return codes a caller gets.
#include "platform/twain/Memory.h"
#include "platform/twain/SourceManager.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModuleAbsence.h"
#include "tests/support/twain/ScriptedSource.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace twain;

namespace {

// Checks the TWAIN layer from the bottom up: record layout, fixed-point numbers, memory handles,
// then the manager's entry point and the sources behind it. Most manager tests go through
// DSM_Entry as an application would, opening the manager, then a source, and closing them in
// reverse order. Scripted sources append each triplet they receive to a shared log, so a test can
// tell what reached a source from what the manager answered itself. The last test lists SANE's
// test device through the real module.
TEST(TwainRecords, FieldsSitWhereTheProtocolPutsThem)
{
    struct Case {
        const char* field;
        size_t offset, expected;
    };
    // The records are packed to 2 bytes: the 4-byte Item of TW_ONEVALUE follows its 16-bit type at
    // offset 2, where natural alignment would give 4. For a nested field the inner offset is added
    // to that of the enclosing member.
    const Case cases[] = {
        {"TW_IDENTITY.Version.Info", offsetof(TW_IDENTITY, Version) + offsetof(TW_VERSION, Info), 12},
        {"TW_IDENTITY.ProtocolMajor", offsetof(TW_IDENTITY, ProtocolMajor), 46},
        {"TW_IDENTITY.SupportedGroups", offsetof(TW_IDENTITY, SupportedGroups), 50},
        {"TW_IDENTITY.ProductName", offsetof(TW_IDENTITY, ProductName), 122},
        {"TW_ONEVALUE.Item", offsetof(TW_ONEVALUE, Item), 2},
        {"TW_RANGE.CurrentValue", offsetof(TW_RANGE, CurrentValue), 18},
        {"TW_IMAGELAYOUT.FrameNumber", offsetof(TW_IMAGELAYOUT, FrameNumber), 24},
        {"TW_IMAGEINFO.BitsPerPixel", offsetof(TW_IMAGEINFO, BitsPerPixel), 34},
        {"TW_IMAGEMEMXFER.BytesWritten", offsetof(TW_IMAGEMEMXFER, BytesWritten), 22},
        {"TW_IMAGEMEMXFER.Memory.TheMem", offsetof(TW_IMAGEMEMXFER, Memory) + offsetof(TW_MEMORY, TheMem), 34},
        {"TW_CAPABILITY.hContainer", offsetof(TW_CAPABILITY, hContainer), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.offset, c.expected) << c.field;
}

TEST(TwainFix32, DoublesBecomeWholeAndFraction)
{
    struct Case {
        double value;
        int whole;
        unsigned frac;
    };
    // Frac counts 1/65536ths and is never negative, so Whole is rounded down: -1.5 is -2 +
    // 32768/65536, and 0.25 is 16384/65536. Values too large for the 16-bit Whole become zero.
    const Case cases[] = {
        {1.5, 1, 32768}, {-1.5, -2, 32768}, {0.0, 0, 0},  {300.0, 300, 0},
        {-1.0, -1, 0},   {0.25, 0, 16384},  {1e10, 0, 0}, {-1e10, 0, 0},
    };
    for (const Case& c : cases) {
        const TW_FIX32 fix = ToFix32(c.value);
        EXPECT_EQ(fix.Whole, c.whole) << c.value;
        EXPECT_EQ(fix.Frac, c.frac) << c.value;
    }
    EXPECT_DOUBLE_EQ(FromFix32(ToFix32(-1.5)), -1.5);
    EXPECT_DOUBLE_EQ(FromFix32(ToFix32(299.5)), 299.5);
}

TEST(TwainMemory, BlocksKnowTheirSizeAndVanishWhenFreed)
{
    // The count covers the whole process, so the test compares against its starting value instead
    // of zero.
    const size_t before = MemBlocksAlive();
    TW_HANDLE handle = MemAlloc(40);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(MemSize(handle), 40u);
    {
        HandleLock lock(handle);
        ASSERT_NE(lock.Data(), nullptr);
        for (size_t i = 0; i < 40; ++i)
            ASSERT_EQ(lock.Data()[i], 0) << i;
        lock.Data()[39] = 7;
    }
    EXPECT_EQ(static_cast<unsigned char*>(MemLock(handle))[39], 7);
    MemUnlock(handle);
    MemFree(handle);
    // A freed handle must still be accepted as an argument, giving size 0 and a null lock.
    EXPECT_EQ(MemSize(handle), 0u);
    EXPECT_EQ(MemLock(handle), nullptr);
    {
        // An empty block is still a block: it has a handle of its own, counts as alive and has to
        // be freed, which the end of this scope does.
        OwnedHandle owned(MemAlloc(0));
        EXPECT_NE(owned.Get(), nullptr);
        EXPECT_EQ(owned.Size(), 0u);
        EXPECT_EQ(MemBlocksAlive(), before + 1);
    }
    EXPECT_EQ(MemBlocksAlive(), before);
}

// A source that knows only its pixel types.
test::Script PixelTypesOnly(const char* name)
{
    test::Script script;
    script.productName = name;
    script.capabilities[ICAP_PIXELTYPE] = {TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2}, 2, {}};
    return script;
}

class TwainManager : public ::testing::Test {
protected:
    // The null destination addresses the manager itself; a triplet for a source passes that
    // source's identity instead.
    TW_UINT16 Mgr(TW_UINT16 dat, TW_UINT16 msg, void* data)
    {
        return DSM_Entry(&app_, nullptr, DG_CONTROL, dat, msg, data);
    }
    // Reports on the latest operation, so call it straight after the one in question, before
    // another call changes the status.
    TW_UINT16 Condition()
    {
        TW_STATUS status{};
        Mgr(DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    TW_IDENTITY app_{};
    void* parent_ = nullptr;
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    // Must stay below log_: members are built in order of declaration, and the sources take the
    // log pointer when they are made. Flatbed comes first in the list and is the one opened when
    // no name is given.
    test::ScopedSources sources_{{PixelTypesOnly("Flatbed"), PixelTypesOnly("Camera")}, log_};
};

TEST_F(TwainManager, SwitchedOffThereIsNoEntryPoint)
{
    SourceManager::Instance().SetInstalled(false);
    EXPECT_EQ(SourceManager::Instance().Load(), nullptr);
    // The manager is one instance for the process, so leaving it switched off would reach into
    // later tests.
    SourceManager::Instance().SetInstalled(true);
    EXPECT_EQ(SourceManager::Instance().Load(), &DSM_Entry);
}

TEST_F(TwainManager, ListsOpensAndClosesSourcesByName)
{
    ASSERT_EQ(Mgr(DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_SUCCESS);
    TW_IDENTITY record{};
    std::vector<std::string> names;
    for (TW_UINT16 rc = Mgr(DAT_IDENTITY, MSG_GETFIRST, &record); rc != TWRC_ENDOFLIST;
         rc = Mgr(DAT_IDENTITY, MSG_GETNEXT, &record)) {
        // Also ends the loop on a failure, which would otherwise never turn into TWRC_ENDOFLIST.
        ASSERT_EQ(rc, TWRC_SUCCESS);
        names.push_back(record.ProductName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Flatbed", "Camera"}));

    struct Case {
        const char* asked;
        TW_UINT16 rc;
        const char* opened;
        TW_UINT16 condition;
    };
    const Case cases[] = {
        {"Camera", TWRC_SUCCESS, "Camera", TWCC_SUCCESS},
        {"", TWRC_SUCCESS, "Flatbed", TWCC_SUCCESS},  // the default source
        {"Nothing", TWRC_FAILURE, "Nothing", TWCC_NODS},
    };
    for (const Case& c : cases) {
        TW_IDENTITY source{};
        std::strcpy(source.ProductName, c.asked);
        EXPECT_EQ(Mgr(DAT_IDENTITY, MSG_OPENDS, &source), c.rc) << c.asked;
        // The manager writes the chosen source back into the record: an empty name comes back as
        // Flatbed, while a name it cannot find is left as it was.
        EXPECT_STREQ(source.ProductName, c.opened) << c.asked;
        EXPECT_EQ(Condition(), c.condition) << c.asked;
        if (c.rc != TWRC_SUCCESS)
            continue;
        // Triplets reach the source that was opened, and only while it is open.
        TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(DSM_Entry(&app_, &source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
        // The container that a MSG_GET hands over belongs to the caller, who has to free it.
        OwnedHandle container(cap.hContainer);
        EXPECT_EQ(test::DescribeContainer(cap.ConType, container.Get()), "ENUMERATION UINT16 current 2: 0 1 2");
        // The manager refuses to close while a source is open, and the refusal leaves that source
        // usable enough to be closed in turn.
        EXPECT_EQ(Mgr(DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_SEQERROR);
        EXPECT_EQ(Mgr(DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
        EXPECT_EQ(DSM_Entry(&app_, &source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADDEST);
    }
    EXPECT_EQ(Mgr(DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_SUCCESS);
    EXPECT_EQ(Mgr(DAT_IDENTITY, MSG_GETFIRST, &record), TWRC_FAILURE);
    // One line for each of the two sources opened: the requests made after MSG_CLOSEDS were turned
    // down by the manager and never reached a source.
    EXPECT_EQ(
        *log_,
        (std::vector<std::string>{"CONTROL CAPABILITY GET ICAP_PIXELTYPE", "CONTROL CAPABILITY GET ICAP_PIXELTYPE"}));
}

TEST_F(TwainManager, ScriptedSourceLogsWhatItIsSentAndStaysInsideTheBuffer)
{
    test::Script script;
    script.capabilities[ICAP_XRESOLUTION] = {TWON_ONEVALUE, TWTY_FIX32, {300}, 0, {}};
    script.strips = {{4, 1, 0, 0, 12, std::vector<unsigned char>(12, 0xAB)}};
    test::ScriptedSource source(script, log_);

    const TW_ONEVALUE one{TWTY_FIX32, Fix32Bits(-1.5)};
    OwnedHandle block(MemAlloc(sizeof one));
    std::memcpy(HandleLock(block.Get()).Data(), &one, sizeof one);
    TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_ONEVALUE, block.Get()};
    EXPECT_EQ(source.Entry(&app_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
    // The script has no such capability, so the set fails, yet the log below still records it with
    // the same container.
    cap.Cap = CAP_DUPLEX;
    EXPECT_EQ(source.Entry(&app_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_FAILURE);

    OwnedHandle strip(MemAlloc(8));  // smaller than the strip the source holds
    TW_IMAGEMEMXFER xfer{};
    // The record claims 64 bytes but the block has 8, so the source must go by the block's real
    // size: of the 12 bytes in its strip only 8 are written.
    xfer.Memory = {TWMF_APPOWNS | TWMF_HANDLE, 64, strip.Get()};
    EXPECT_EQ(source.Entry(&app_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE);
    // EXPECT_EQ takes its arguments by reference, and this 4-byte field sits at offset 22, which
    // is not aligned for it; the copy is.
    const TW_UINT32 written = xfer.BytesWritten;
    EXPECT_EQ(written, 8u);
    EXPECT_EQ(HandleLock(strip.Get()).Data()[7], 0xAB);

    EXPECT_EQ(
        *log_,
        (std::vector<std::string>{"CONTROL CAPABILITY SET ICAP_XRESOLUTION ONEVALUE FIX32 -1.5",
                                  "CONTROL CAPABILITY SET CAP_DUPLEX ONEVALUE FIX32 -1.5", "IMAGE IMAGEMEMXFER GET"}));
}

// SANE is reached through its module. Without the module the manager opens
// as it does when no scanner is found, with nothing to list; the next listing
// loads the module again and finds SANE's test device.
TEST(TwainSaneModule, WithoutTheModuleNoSourceIsListedAndTheNextListingFindsTheScanner)
{
    ScopedEnv config("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane")).toLocal8Bit());
    WithoutModules noModules;
    // Runs a whole session, from opening the manager to closing it, so the second call searches
    // for devices afresh.
    const auto listed = [] {
        TW_IDENTITY app{};
        void* parent = nullptr;
        std::vector<std::string> names;
        EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
        TW_IDENTITY record{};
        for (TW_UINT16 rc = DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &record);
             rc == TWRC_SUCCESS; rc = DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &record))
            names.push_back(record.ProductName);
        EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);
        return names;
    };
    EXPECT_EQ(listed(), std::vector<std::string>());
    noModules.Restore();
    EXPECT_EQ(listed(), std::vector<std::string>{"Noname frontend-tester (test:0)"});
}

}  // namespace
