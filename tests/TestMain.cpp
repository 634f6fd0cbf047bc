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
// GCC 12's leak checker misreads glibc 2.36's dynamic TLS blocks of libraries
// loaded at run time (a bogus range that crashes its tracer at exit); leaving
// those blocks out of the scan can only add reports, never hide a leak.
extern "C" const char* __lsan_default_options() { return "use_ld_allocations=0"; }
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(SuiteLocale());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
