// Scans of SANE's test device through the whole session compared with what
// scanimage gives for the same device and options. Built twice: with the
// device's picture length known, and as a hand scanner that does not know it.
#include "acquire/twain/TwainSession.h"
#include "platform/forms/ModalSeam.h"
#include "platform/twain/SaneSource.h"
#include "platform/twain/SourceManager.h"
#include "platform/twain/window/SourceForm.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Points SANE at the fixture's configuration and gives the source manager its dialog for the
// length of one test. Both are process-wide, so TearDown has to take them back.
class SaneScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, so it must cope with a
        // setup that stopped at this point.
        if (QStandardPaths::findExecutable("scanimage").isEmpty())
            GTEST_SKIP() << "scanimage is not installed";
        // scanimage is started as a child process and inherits this variable, so both sides of the
        // comparison read the same configuration.
        qputenv("SANE_CONFIG_DIR", FixtureFile(QStringLiteral(SANE_FIXTURE)).toLocal8Bit());
        InstallSourceDialog();
    }
    void TearDown() override
    {
        twain::SourceManager::Instance().SetSourceDialog(nullptr);
        qunsetenv("SANE_CONFIG_DIR");
    }

    // The high bytes of a 16-bit grey PNM (samples big-endian after the header).
    static std::vector<uint8_t> HighBytes16(const QByteArray& pnm, int count)
    {
        // The four header fields are the magic, width, height and largest value. The scan stops on
        // the single blank after the fourth, so the samples start at at + 1: in "P5\n2 1\n65535\n"
        // it stops at index 12, and the high bytes are at 13 and 15. Comment lines between fields
        // are stepped over.
        int fields = 0;
        qsizetype at = 0;
        while (fields < 4 && at < pnm.size()) {
            if (pnm[at] == '#') {
                while (at < pnm.size() && pnm[at] != '\n')
                    ++at;
            } else if (!QChar(pnm[at]).isSpace()) {
                while (at < pnm.size() && !QChar(pnm[at]).isSpace())
                    ++at;
                ++fields;
                continue;
            }
            ++at;
        }
        std::vector<uint8_t> high;
        // Cut-off data gives fewer than count values; the caller's at() then throws instead of
        // reading past the end.
        for (qsizetype i = at + 1; i + 1 < pnm.size() && int(high.size()) < count; i += 2)
            high.push_back(uint8_t(pnm[i]));
        return high;
    }

    static QByteArray ScanImage(const QStringList& options)
    {
        QProcess process;
        process.start("scanimage", QStringList{"-d", "test:0", "--format=pnm"} + options);
        // After a minute, or when the program fails to start, whatever has been output is
        // returned. Empty output ends at the caller's check for a null image.
        process.waitForFinished(60000);
        return process.readAllStandardOutput();
    }
};

TEST_F(SaneScan, TheScanEqualsScanimagesFrame)
{
    struct Case {
        const char* name;
        int pixelType, depth;
        QStringList options;
    };
    // pixelType is the position in the dialog's mode box. Lineart has no mode of its own on
    // scanimage's side: it is asked for as grey of depth 1.
    const Case cases[] = {
        {"colour", 2, 8, {"--mode", "Color", "--resolution", "50"}},
        {"16-bit grey", 1, 16, {"--mode", "Gray", "--depth", "16", "--resolution", "50"}},
        {"lineart", 0, 1, {"--mode", "Gray", "--depth", "1", "--resolution", "50"}},
    };
    for (const Case& c : cases) {
        TIETWainParams params;
        ASSERT_EQ(params.SourceCount(), 1) << c.name;
        EXPECT_EQ(params.SourceName(0), "Noname frontend-tester (test:0)");
        // The user chooses mode, depth and resolution in the source's own dialog.
        ScriptedDialogs dialogs;
        // The script has to be in place before IETW_Acquire, since the dialog comes up and is
        // answered inside that call.
        dialogs.OnFormOf<TSourceForm>([&c](TSourceForm& form) {
            EXPECT_EQ(form.windowTitle(), "Noname frontend-tester (test:0)");
            form.ModeBox->setCurrentIndex(c.pixelType);
            // Depth and resolution are chosen by the value stored with the entry, so the order of
            // the entries does not matter. A value that is not offered gives index -1, which
            // clears the selection.
            form.DepthBox->setCurrentIndex(form.DepthBox->findData(c.depth));
            form.ResolutionBox->setCurrentIndex(form.ResolutionBox->findData(50));
            form.ScanButton->click();
        });
        TIEBitmap bitmap;
        TIOParamsVals io;
        ASSERT_TRUE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io)) << c.name;
        ASSERT_EQ(dialogs.Forms().size(), 1u);
        EXPECT_EQ(dialogs.Forms()[0].result, mrOk);
        const QByteArray pnm = ScanImage(c.options);
        // The binary PNM kinds are told apart by their magic. Anything else, empty output
        // included, is tried as PPM and fails at the null check below.
        const char* kind = pnm.startsWith("P4") ? "PBM" : pnm.startsWith("P5") ? "PGM" : "PPM";
        QImage expected = QImage::fromData(pnm, kind);
        ASSERT_FALSE(expected.isNull()) << c.name;
        ASSERT_EQ(bitmap.Width(), expected.width()) << c.name;
        ASSERT_EQ(bitmap.Height(), expected.height()) << c.name;
        const std::vector<uint8_t> grey16
            = c.depth == 16 ? HighBytes16(pnm, expected.width() * expected.height()) : std::vector<uint8_t>();
        // Counting the differing pixels gives one failure per case instead of one for each pixel.
        int differences = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const IEBgr got = bitmap.GetPixelRGB(x, y);
                IEBgr want;
                // The session keeps the high byte of a 16-bit sample, so 0x12FF has to arrive as
                // 0x12. The expected value comes from the raw file, because an image conversion
                // may round instead of cutting off.
                if (c.depth == 16) {
                    const uint8_t v = grey16.at(size_t(y) * size_t(expected.width()) + size_t(x));
                    want = {v, v, v};
                } else {
                    const QRgb p = expected.pixel(x, y);
                    want = {uint8_t(qBlue(p)), uint8_t(qGreen(p)), uint8_t(qRed(p))};
                }
                differences += !(got == want);
            }
        }
        EXPECT_EQ(differences, 0) << c.name;
    }
}

TEST_F(SaneScan, CancelInTheSourcesDialogEndsTheSessionWithoutAPicture)
{
    TIETWainParams params;
    ASSERT_EQ(params.SourceCount(), 1);
    ScriptedDialogs dialogs;
    std::vector<int> depths;
    // The depths are collected before the click on Cancel, while the form and its boxes still
    // exist.
    dialogs.OnFormOf<TSourceForm>([&depths](TSourceForm& form) {
        for (int i = 0; i < form.DepthBox->count(); ++i)
            depths.push_back(form.DepthBox->itemData(i).toInt());
        form.CancelButton->click();
    });
    TIEBitmap bitmap;
    TIOParamsVals io;
    EXPECT_FALSE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(depths, (std::vector<int>{1, 8, 16}));  // as the device lists them
    ASSERT_EQ(dialogs.Forms().size(), 1u);
    EXPECT_EQ(dialogs.Forms()[0].result, mrCancel);
}

}  // namespace
