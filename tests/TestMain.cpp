#include "LsanSuppressions.h"
#include "tests/Sanitizers.h"
#include "tests/support/Environment.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#ifdef PIXVALE_ASAN
// The sanitizer settings travel with the tests, so that a test run by hand
// reports what test.sh reports. Environment options still add to them; a test
// executable may give its own options by defining this function again.
extern "C" __attribute__((weak)) const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __lsan_default_suppressions() { return LsanSuppressions; }
// GCC 12's leak checker guesses where a dynamic TLS block starts from a
// header that older glibc put before it. Glibc 2.36 takes the block from
// malloc, and when the block lands 16 bytes into a page (the dynamic TLS of
// Qt's GStreamer media plugin, which every window with a video widget loads,
// often does) the checker reads the allocator's chunk header as that header
// and scans a bogus range, so its tracer dies of a segmentation fault at exit.
// No code of ours can move the block, so the checker stops following
// __tls_get_addr; the blocks stay in the scan as allocations of the loader.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv)
{
    // Headless, except in the executables that xvfb-run gives an X display.
    if (!qEnvironmentVariableIsSet("PIXVALE_TEST_X11"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(SuiteLocale());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
