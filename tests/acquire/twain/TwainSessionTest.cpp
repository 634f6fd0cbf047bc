// A whole acquisition against the scripted source: the triplets it receives in
// order, and the picture that arrives.
#include "acquire/twain/TwainSession.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/ModalSeam.h"
#include "platform/twain/Memory.h"
#include "platform/twain/SourceManager.h"
#include "tests/support/twain/ScriptedSource.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <cstring>
#include <optional>

using namespace twain;

namespace {

// Shared by LoggingEntry, a plain function that can capture nothing, and the scripted source,
// which gets the same pointer. After SetUp the vector is only cleared, not replaced: a new one
// would split the log in two.
std::shared_ptr<std::vector<std::string>> sessionLog;

// The source manager as the session sees it, writing the triplets addressed
// to the manager itself into the same log as the source's.
TW_UINT16 LoggingEntry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                       TW_MEMREF data)
{
    // A null destination means the manager itself is addressed. Triplets for a source are logged
    // by the scripted source, so writing them here too would double them. Status queries to the
    // manager stay out of the log.
    if (!dest && dat != DAT_STATUS)
        sessionLog->push_back("DSM " + test::TripletName(dg, dat, msg));
    return DSM_Entry(origin, dest, dg, dat, msg, data);
}

// A capability with a single value. The last member is the result scripted for it, which the
// vanilla test below replaces with TWRC_FAILURE.
test::ScriptedCapability One(TW_UINT16 type, TW_UINT32 value)
{
    return {TWON_ONEVALUE, type, {value}, 0, {}, TWRC_SUCCESS};
}

// The item type is fixed to UINT16, which suits the pixel type, unit, planar and transfer settings
// it is used for here.
test::ScriptedCapability Enum(std::vector<TW_UINT32> items, TW_UINT32 current)
{
    return {TWON_ENUMERATION, TWTY_UINT16, std::move(items), current, {}, TWRC_SUCCESS};
}

// A flatbed that scans a 4 x 2 colour picture at 300 dpi in two strips.
test::Script Flatbed()
{
    test::Script script;
    script.productName = "Flatbed";
    script.capabilities = {
        {ICAP_PIXELTYPE, Enum({0, 1, 2}, 2)},
        {ICAP_UNITS, One(TWTY_UINT16, 0)},
        {ICAP_PIXELFLAVOR, One(TWTY_UINT16, 0)},
        {ICAP_COMPRESSION, One(TWTY_UINT16, 0)},
        {ICAP_PLANARCHUNKY, One(TWTY_UINT16, 0)},
        {ICAP_XFERMECH, Enum({0, 2}, 0)},
        {CAP_FEEDERENABLED, One(TWTY_BOOL, 0)},
        {CAP_INDICATORS, One(TWTY_BOOL, 0)},
        {CAP_DUPLEXENABLED, One(TWTY_BOOL, 0)},
        {CAP_CAPTION, {TWON_ONEVALUE, TWTY_STR255, {}, 0, "Page one", TWRC_SUCCESS}},
    };
    test::ColourPicture(script, 4, 2);
    std::vector<unsigned char> row0, row1;
    // The bytes count upwards so that each one shows where it came from. Row 0 begins 0, 1, 2 as
    // red, green, blue and reads back as IEBgr{2, 1, 0}; row 1 ends 109, 110, 111 and reads back
    // as {111, 110, 109}.
    for (unsigned char i = 0; i < 12; ++i) {
        row0.push_back(i);
        row1.push_back(uint8_t(100 + i));
    }
    // Each strip gives columns, rows, x, y, bytes per row and the bytes: two strips of one row,
    // the second at y = 1.
    script.strips = {{4, 1, 0, 0, 12, row0}, {4, 1, 0, 1, 12, row1}};
    return script;
}

class TwainSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log has to exist before Use, which hands the pointer to the sources.
        sessionLog = std::make_shared<std::vector<std::string>>();
        Use(Flatbed());
    }
    // Replaces the installed sources. emplace destroys the old object before it builds the new
    // one, so the old destructor cannot undo what the new constructor set up. The tests call this
    // before they make their TIETWainParams, which list the sources.
    void Use(test::Script script) { sources_.emplace(std::vector{std::move(script)}, sessionLog); }
    // Reads the capabilities first, then acquires with a fresh log.
    bool Acquire(TIETWainParams& params, TIEBitmap& bitmap, TIOParamsVals& io)
    {
        // Set before the first exchange, so that the manager's own triplets pass through
        // LoggingEntry as well.
        params.Kept().EntryPoint = &LoggingEntry;
        params.FillCapabilities();
        params.ProgressIndicators = true;  // as the scan dialog sets it
        sessionLog->clear();
        return IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io);
    }

private:
    std::optional<test::ScopedSources> sources_;
};

// Compares the whole log, so an added, missing or reordered triplet fails the test. This is the
// one test that fixes the order; the table tests below only look for single lines.
TEST_F(TwainSessionTest, AnAcquisitionWithTheDefaultsSendsTheProtocolsSequence)
{
    TIETWainParams params;
    TIEBitmap bitmap;
    TIOParamsVals io;
    ASSERT_TRUE(Acquire(params, bitmap, io));
    // Pixel type, units and planar order already suit the session and are only read, while pixel
    // flavour and compression are set although they are 0 already. The transfer mechanism goes
    // from 0, native, to 2, memory. The indicators go out as 65535, a true BOOL with all its 16
    // bits set, because Acquire turned ProgressIndicators on. The two IMAGEMEMXFER lines are the
    // two strips.
    const std::vector<std::string> expected = {
        "DSM CONTROL PARENT OPENDSM",
        "DSM CONTROL IDENTITY GETFIRST",
        "DSM CONTROL IDENTITY OPENDS",
        "CONTROL CAPABILITY GET ICAP_PIXELTYPE",
        "CONTROL CAPABILITY GET ICAP_UNITS",
        "CONTROL CAPABILITY GET ICAP_PIXELFLAVOR",
        "CONTROL CAPABILITY SET ICAP_PIXELFLAVOR ONEVALUE UINT16 0",
        "CONTROL CAPABILITY GET ICAP_PIXELFLAVOR",
        "CONTROL CAPABILITY GET ICAP_COMPRESSION",
        "CONTROL CAPABILITY SET ICAP_COMPRESSION ONEVALUE UINT16 0",
        "CONTROL CAPABILITY GET ICAP_PLANARCHUNKY",
        "CONTROL CAPABILITY GET ICAP_XFERMECH",
        "CONTROL CAPABILITY GET ICAP_XFERMECH",
        "CONTROL CAPABILITY SET ICAP_XFERMECH ONEVALUE UINT16 2",
        "CONTROL CAPABILITY GET ICAP_XFERMECH",
        "CONTROL CAPABILITY GET CAP_FEEDERENABLED",
        "CONTROL CAPABILITY SET CAP_FEEDERENABLED ONEVALUE BOOL 0",
        "CONTROL CAPABILITY GET CAP_INDICATORS",
        "CONTROL CAPABILITY SET CAP_INDICATORS ONEVALUE BOOL 65535",
        "CONTROL CAPABILITY GET CAP_DUPLEXENABLED",
        "CONTROL CAPABILITY SET CAP_DUPLEXENABLED ONEVALUE BOOL 0",
        "CONTROL USERINTERFACE ENABLEDS",
        "CONTROL EVENT PROCESSEVENT -> XFERREADY",
        "IMAGE IMAGEINFO GET",
        "CONTROL SETUPMEMXFER GET",
        "IMAGE IMAGEMEMXFER GET",
        "IMAGE IMAGEMEMXFER GET",
        "CONTROL CAPABILITY GET CAP_CAPTION",
        "CONTROL PENDINGXFERS ENDXFER",
        "CONTROL USERINTERFACE DISABLEDS",
        "DSM CONTROL IDENTITY CLOSEDS",
        "DSM CONTROL PARENT CLOSEDSM",
    };
    EXPECT_EQ(*sessionLog, expected);
    ASSERT_EQ(bitmap.PixelFormat(), ie24RGB);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.GetRGB(0, 0), (IEBgr{2, 1, 0}));
    EXPECT_EQ(bitmap.GetRGB(3, 1), (IEBgr{111, 110, 109}));
    EXPECT_EQ(io.DpiX, 300);
    EXPECT_EQ(io.Caption, "Page one");
    EXPECT_TRUE(params.Kept().ProxyWindow != nullptr);
    // Capabilities travel in memory blocks passed by handle; a block that either side forgot to
    // free would be counted here.
    EXPECT_EQ(MemBlocksAlive(), 0u);
}

// Each case changes a fresh Flatbed script and names one log line that proves the intended path
// was taken. A false acquired does not mean that nothing was transferred: with the length never
// told, the strips are read and the caption is asked for before the session gives up the picture.
TEST_F(TwainSessionTest, EdgeCasesOfTheSession)
{
    struct Case {
        const char* name;
        void (*change)(test::Script&);
        bool acquired;
        const char* mustLog;  // a line the log holds
        int dpi;
    };
    const Case cases[] = {
        {"palette type is pushed to RGB",
         [](test::Script& s) {
             // Type 3 is a palette picture. The session asks for 2, RGB, although the user chose
             // nothing.
             s.capabilities[ICAP_PIXELTYPE] = Enum({0, 1, 2, 3}, 3);
         },
         true, "CONTROL CAPABILITY SET ICAP_PIXELTYPE ONEVALUE UINT16 2", 300},
        {"no memory transfer: native",
         [](test::Script& s) {
             // With only mechanism 0 on offer the memory transfer cannot be chosen, and the
             // picture comes as one device-independent bitmap.
             s.capabilities[ICAP_XFERMECH] = Enum({0}, 0);
             // 2 x 1, 24 bits, bottom-up: blue, green, red.
             s.dib.assign(40 + 8, 0);
             // Size, width and height fill the first 12 bytes of the header; byte 12 holds the
             // planes and byte 14 the bits per pixel. Two pixels take 6 bytes, padded to 8, hence
             // the 40 + 8 above. Byte 40 is the blue of the first pixel, checked below as {7, 0,
             // 0}.
             const uint32_t header[] = {40, 2, 1};
             std::memcpy(s.dib.data(), header, sizeof header);
             s.dib[12] = 1;
             s.dib[14] = 24;
             s.dib[40] = 7;
         },
         true, "IMAGE IMAGENATIVEXFER GET", 300},
        {"cancelled dialog", [](test::Script& s) { s.eventsAfterEnable = {MSG_CLOSEDSREQ}; }, false,
         "CONTROL EVENT PROCESSEVENT -> CLOSEDSREQ", 0},
        {"299.5 dpi", [](test::Script& s) { s.imageInfo.XResolution = ToFix32(299.5); }, true, "IMAGE IMAGEINFO GET",
         300},
        {"300.5 dpi", [](test::Script& s) { s.imageInfo.XResolution = ToFix32(300.5); }, true, "IMAGE IMAGEINFO GET",
         300},
        {"more pending images are reset", [](test::Script& s) { s.pendingImages = 3; }, true,
         "CONTROL PENDINGXFERS RESET", 300},
        {"length never told", [](test::Script& s) { s.imageInfo.ImageLength = -1; }, false,
         "CONTROL CAPABILITY GET CAP_CAPTION", 300},
        {"length told after the last strip",
         [](test::Script& s) {
             // A length of -1 means that the source does not know it yet. The image info gives 2
             // only after the last strip, and the finished bitmap must then have 2 rows.
             s.imageInfo.ImageLength = -1;
             s.lengthAfterLastStrip = 2;
         },
         true, "CONTROL PENDINGXFERS ENDXFER", 300},
        {"failing strip", [](test::Script& s) { s.strips[1].result = TWRC_FAILURE; }, false,
         "CONTROL PENDINGXFERS RESET", 300},
    };
    for (const Case& c : cases) {
        test::Script script = Flatbed();
        c.change(script);
        Use(script);
        TIETWainParams params;
        TIEBitmap bitmap;
        TIOParamsVals io;
        EXPECT_EQ(Acquire(params, bitmap, io), c.acquired) << c.name;
        // Only the presence of the line is checked, not its place.
        EXPECT_NE(std::find(sessionLog->begin(), sessionLog->end(), c.mustLog), sessionLog->end()) << c.name;
        // 299.5 and 300.5 both come out as 300, so halves go to the even neighbour; rounding them
        // up would make the second 301. The cancelled dialog leaves 0 because the session ends
        // before it asks for the image info.
        EXPECT_EQ(io.DpiX, c.dpi) << c.name;
        // The manager has to be closed last on the failing paths too.
        EXPECT_EQ(sessionLog->back(), "DSM CONTROL PARENT CLOSEDSM") << c.name;
        // The name is turned into a string because comparing two char pointers would compare
        // addresses.
        if (std::string(c.name) == "no memory transfer: native") {
            EXPECT_EQ(bitmap.Width(), 2);
            EXPECT_EQ(bitmap.GetRGB(0, 0), (IEBgr{7, 0, 0}));
        }
        if (std::string(c.name) == "length told after the last strip") {
            EXPECT_EQ(bitmap.Height(), 2);
            EXPECT_EQ(bitmap.GetRGB(3, 1), (IEBgr{111, 110, 109}));
        }
        if (std::string(c.name) == "cancelled dialog") {
            EXPECT_TRUE(bitmap.IsEmpty());
        }
    }
}

// The installed flag belongs to the one SourceManager of the process, so it has to be set back
// before the test ends. The checks up to that point are EXPECTs, which do not leave the function
// early. A second TIETWainParams is made afterwards to show that the source is listed again.
TEST_F(TwainSessionTest, WithoutTheSourceManagerThereAreNoSourcesAndNoPicture)
{
    SourceManager::Instance().SetInstalled(false);
    TIETWainParams params;
    EXPECT_EQ(params.SourceCount(), 0);
    EXPECT_EQ(params.SourceName(0), "");
    TIEBitmap bitmap;
    TIOParamsVals io;
    EXPECT_FALSE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    SourceManager::Instance().SetInstalled(true);
    TIETWainParams listed;
    EXPECT_EQ(listed.SourceCount(), 1);
    EXPECT_EQ(listed.SourceName(0), "Flatbed");
}

// A source whose user closes its dialog a moment after it is shown, while
// another window's handler fails in between.
class SlowSource : public SourceBase {
public:
    TW_IDENTITY Identity() const override
    {
        TW_IDENTITY identity{};
        std::strcpy(identity.ProductName, "Slow");
        return identity;
    }
    // Refusing every capability makes the session carry on without a single setting agreed. Events
    // come from SourceBase: Post queues one, and NextEvent hands it over when the session asks.
    TW_UINT16 Entry(TW_IDENTITY*, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) override
    {
        switch (dat) {
        case DAT_STATUS: return Status(data);
        case DAT_EVENT: return NextEvent(data);
        case DAT_CAPABILITY: return Fail(TWCC_CAPUNSUPPORTED);
        case DAT_USERINTERFACE:
            if (msg == MSG_ENABLEDS) {
                // Both timers fire from the event loop that runs while the session waits. The
                // failure is due at once and the close request 20 ms later, so the exception
                // strikes while the source is still enabled, and the session has to outlast it to
                // see the request.
                QTimer::singleShot(0, [] { throw EConvertError(QStringLiteral("Another window failed")); });
                QTimer::singleShot(20, [this] { Post(MSG_CLOSEDSREQ); });
            }
            return TWRC_SUCCESS;
        default: return TWRC_SUCCESS;
        }
    }
};

TEST_F(TwainSessionTest, AnErrorOfAnotherWindowDuringTheSessionReachesTheDefaultHandler)
{
    // Takes the place of the Flatbed that SetUp installed. The provider builds a new SlowSource
    // each time it is called.
    SourceManager::Instance().SetSourceProvider([] {
        SourceList sources;
        sources.push_back(std::make_unique<SlowSource>());
        return sources;
    });
    ScriptedDialogs dialogs;
    TIETWainParams params;
    TIEBitmap bitmap;
    TIOParamsVals io;
    EXPECT_FALSE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Another window failed");
    // The session closed its source: the next one opens it again.
    EXPECT_FALSE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    // Enabling the source again starts the failing timer again, which brings the second message.
    EXPECT_EQ(dialogs.Messages().size(), 2u);
}

TEST(TwainConditionText, NamesEveryCode)
{
    struct Case {
        uint16_t code;
        const char* text;
    };
    // The last row is a code without a text of its own: the answer then carries the number.
    const Case cases[] = {{0, "Operation worked."},
                          {13, "Capability not supported by Source."},
                          {21, "Transfer failed because of a feeder error"},
                          {99, "Unknown Condition 99"}};
    for (const Case& c : cases)
        EXPECT_EQ(IETW_ConditionCodeText(c.code), c.text);
}

}  // namespace

namespace {

// Acquire cannot be used here, because the settings have to be changed between reading the
// capabilities and the acquisition. mustLog is checked for presence only, not for order.
TEST_F(TwainSessionTest, SettingsGoOutInTheContainersTheSourceExpects)
{
    struct Case {
        const char* name;
        void (*change)(test::Script&);
        void (*set)(TIETWainParams&);
        std::vector<std::string> mustLog;
    };
    const Case cases[] = {
        {"a FIX32 of -1.5 and a range",
         [](test::Script& s) { s.capabilities[ICAP_BRIGHTNESS] = One(TWTY_FIX32, 0); },
         [](TIETWainParams& p) {
             // Both containers are expected: the value alone, and the range as minimum, maximum,
             // step, default and current value.
             p.Brightness.SetCurrentValue(-1.5);
             p.Brightness.SetRange(-2, 2, 0.5);
         },
         {"CONTROL CAPABILITY SET ICAP_BRIGHTNESS ONEVALUE FIX32 -1.5",
          "CONTROL CAPABILITY SET ICAP_BRIGHTNESS RANGE FIX32 -2 2 0.5 0 -1.5"}},
        {"a current value outside the items goes out as index 0",
         [](test::Script&) {},
         [](TIETWainParams& p) {
             // An enumeration names its current value by index, so it cannot express 2 when the
             // items are 0 and 1. The index falls back to 0, and the separate ONEVALUE carries the
             // 2.
             p.PixelType.Clear();
             p.PixelType.Add(0);
             p.PixelType.Add(1);
             p.PixelType.SetCurrentValue(2);
         },
         {"CONTROL CAPABILITY SET ICAP_PIXELTYPE ENUMERATION UINT16 current 0: 0 1",
          "CONTROL CAPABILITY SET ICAP_PIXELTYPE ONEVALUE UINT16 2"}},
        {"units go to inches",
         [](test::Script& s) {
             // The source starts with unit 1, centimetres. The session asks for 0, inches,
             // although the test changes no setting.
             s.capabilities[ICAP_UNITS] = Enum({0, 1}, 1);
         },
         [](TIETWainParams&) {},
         {"CONTROL CAPABILITY SET ICAP_UNITS ENUMERATION UINT16 current 0: 0 1",
          "CONTROL CAPABILITY SET ICAP_UNITS ONEVALUE UINT16 0"}},
        {"planar RGB is asked for chunky",
         [](test::Script& s) {
             // 1 stands for planar data, a plane for each colour, and 0 for chunky, the colours of
             // a pixel side by side.
             s.capabilities[ICAP_PLANARCHUNKY] = Enum({0, 1}, 1);
         },
         [](TIETWainParams& p) { p.PixelType.SetCurrentValue(2); },
         {"CONTROL CAPABILITY SET ICAP_PLANARCHUNKY ONEVALUE UINT16 0"}},
    };
    for (const Case& c : cases) {
        test::Script script = Flatbed();
        c.change(script);
        Use(script);
        TIETWainParams params;
        params.Kept().EntryPoint = &LoggingEntry;
        params.FillCapabilities();
        // Runs after FillCapabilities, which would otherwise write the source's values over these.
        c.set(params);
        sessionLog->clear();
        TIEBitmap bitmap;
        TIOParamsVals io;
        EXPECT_TRUE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io)) << c.name;
        for (const std::string& line : c.mustLog)
            EXPECT_NE(std::find(sessionLog->begin(), sessionLog->end(), line), sessionLog->end())
                << c.name << ": " << line << "\n"
                << ::testing::PrintToString(*sessionLog);
    }
}

TEST_F(TwainSessionTest, ReadingCapabilitiesFillsTheSettings)
{
    test::Script script = Flatbed();
    // A FIX32 item holds Whole in its first two bytes and Frac in the next two.
    script.capabilities[ICAP_XRESOLUTION] = One(TWTY_FIX32, 0xFFFF);  // -1.0
    // The five numbers are minimum, maximum, step, default and current value, so the checks below
    // expect 1200 as RangeMax and 150 as the current value.
    script.capabilities[ICAP_YRESOLUTION] = {TWON_RANGE, TWTY_FIX32, {75, 1200, 75, 0, 150}, 0, {}, TWRC_SUCCESS};
    Use(script);
    TIETWainParams params;
    EXPECT_EQ(params.SourceName(0), "Flatbed");
    // An index past the last source gives an empty name.
    EXPECT_EQ(params.SourceName(1), "");
    params.FillCapabilities();
    // The source's resolution of -1 is not taken over; the setting reads 300 instead.
    EXPECT_EQ(params.XResolution.CurrentValue(), 300.0);
    EXPECT_EQ(params.YResolution.RangeMax(), 1200.0);
    EXPECT_EQ(params.YResolution.CurrentValue(), 150.0);
    EXPECT_EQ(params.PixelType.Items(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(params.PixelType.Untouched());  // shown, not pushed back
    EXPECT_EQ(params.Gamma, 2.2);               // not supported: its failure value
    // The script has no scaling capability, so a single item of 1.0 stands in the list.
    EXPECT_EQ(params.XScaling.Items(), (std::vector<double>{1.0}));
}

TEST_F(TwainSessionTest, AVanillaSourceGetsItsMonochromeInverted)
{
    test::Script script = Flatbed();
    // Flavour 1 is vanilla, where a 0 bit means white, and the capability is scripted to fail, so
    // the session cannot count on a switch to 0. It has to turn the bits itself.
    script.capabilities[ICAP_PIXELFLAVOR] = {TWON_ONEVALUE, TWTY_UINT16, {1}, 0, {}, TWRC_FAILURE};
    script.imageInfo.ImageWidth = 8;
    script.imageInfo.ImageLength = 1;
    script.imageInfo.SamplesPerPixel = 1;
    script.imageInfo.BitsPerPixel = 1;
    script.imageInfo.PixelType = TWPT_BW;
    // Eight one-bit pixels fit into one byte, so the row is one byte long and 0xF0 has to arrive
    // as 0x0F.
    script.strips = {{8, 1, 0, 0, 1, {0xF0}}};
    Use(script);
    TIETWainParams params;
    TIEBitmap bitmap;
    TIOParamsVals io;
    ASSERT_TRUE(Acquire(params, bitmap, io));
    ASSERT_EQ(bitmap.PixelFormat(), ie1g);
    EXPECT_EQ(bitmap.ScanlinePtr(0)[0], 0x0F);
}

}  // namespace
