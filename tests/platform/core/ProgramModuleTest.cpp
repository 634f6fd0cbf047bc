// The program's modules: found beside the program or in the build tree, and
// every failure to load one named with its file and reason.
#include "platform/core/ProgramModule.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>
#include <optional>

// Both tests steer the search for a module through PIXVALE_MODULES, then ask a ProgramModule for a
// function by name. Loading problems are expected from Function(), as an Exception, and not from
// the constructor. The first test checks the wording for three kinds of failure; the second reuses
// one object after a failure.
TEST(ProgramModule, AModuleThatCannotBeLoadedIsNamedWithItsReason)
{
    TempFolder empty;
    TempFolder garbage;
    // The file exists under the right name but holds plain text, so the search succeeds and the
    // load itself fails.
    garbage.write(QStringLiteral("pixvale_web.so"), "not a shared library");
    const struct {
        const char* label;
        const TempFolder* folder;  // PIXVALE_MODULES; none: the build tree
        const char* file;
        const char* function;
        QString expected;  // a part of the reason
    } cases[] = {
        {"missing", &empty, "pixvale_web.so", "PixvaleNewBrowserEngine", empty.native("pixvale_web.so")},
        {"not a library", &garbage, "pixvale_web.so", "PixvaleNewBrowserEngine", garbage.native("pixvale_web.so")},
        {"no such function", nullptr, "pixvale_capture.so", "PixvaleNoSuchFunction", "PixvaleNoSuchFunction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv modules("PIXVALE_MODULES",
                          c.folder ? std::optional(c.folder->native(QString()).toUtf8()) : std::nullopt);
        // Built outside the try block, so an exception from the constructor would fail the test.
        ProgramModule module(QString::fromLatin1(c.file), QStringLiteral("The engine"));
        try {
            module.Function(c.function);
            // Without this line, a load that wrongly succeeded would pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().startsWith("The engine cannot be loaded: ")) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(c.expected)) << error.Message().toStdString();
        }
    }
}

TEST(ProgramModule, TheBuildTreeServesWhatIsNotBesideTheProgramAndAFailedLoadIsTriedAgain)
{
    TempFolder empty;
    // One object serves both calls, so a remembered failure would break the second.
    ProgramModule module(QStringLiteral("pixvale_capture.so"), QStringLiteral("The capture devices"));
    std::optional<ScopedEnv> modules(std::in_place, "PIXVALE_MODULES", empty.native(QString()).toUtf8());
    EXPECT_THROW(module.Function("PixvaleDeviceLibrary"), Exception);
    // An empty variable names no folder.
    modules.emplace("PIXVALE_MODULES", QByteArray());
    EXPECT_NE(module.Function("PixvaleDeviceLibrary"), nullptr);
}
