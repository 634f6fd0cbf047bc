// The main of the browser tests: a real display (the test runs under
// xvfb-run), the process prepared as the program prepares it (the browser
// control makes the drawing context it shares on its first start), and every
// host name but 127.0.0.1 mapped to nothing, so that no page of a test ever
// reaches another address.
#include "app/ProgramWindows.h"
#include "tests/Sanitizers.h"
#include "tests/support/Environment.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>
#include <vector>

#ifdef PIXVALE_ASAN
// Two checks are off in this executable, both for the browser engine's own
// code: it deletes some of its objects through a base of another size, and it
// leaves two small blocks allocated from code without frame pointers, whose
// stacks end in no module a suppression could name. Every other check stays.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:new_delete_type_mismatch=0"; }
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QLocale::setDefault(SuiteLocale());
    ::testing::InitGoogleTest(&argc, argv);
    // The engine takes its switches from the program's arguments too; this
    // one holds blanks, which the variable above cannot carry.
    std::vector<char*> arguments(argv, argv + argc);
    char resolverRules[] = "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1";
    arguments.push_back(resolverRules);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    PrepareProcess();
    QApplication app(count, arguments.data());
    return RUN_ALL_TESTS();
}
