#pragma once
// A program module that cannot load: the modules' folder points at an empty
// folder until Restore() or the end of the scope, and each use of the module
// must raise the loader's message.

#include "platform/core/SysUtils.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <QFile>
#include <functional>
#include <initializer_list>
#include <optional>

#include <gtest/gtest.h>

class WithoutModules {
public:
    WithoutModules() : modules_(std::in_place, "PIXVALE_MODULES", QFile::encodeName(folder_.native(QString()))) {}

    // The message a use of the module gives: "<reason>: Cannot load library <the module's path>".
    QString Why(const QString& reason, const QString& module) const
    {
        return reason + ": Cannot load library " + folder_.native(module);
    }

    // The modules load from their usual place again.
    void Restore() { modules_.reset(); }

private:
    TempFolder folder_;
    std::optional<ScopedEnv> modules_;
};

struct ModuleUse {
    const char* name;
    std::function<void()> run;
};

// Each use must raise an error whose message begins with why; after(name),
// when given, then checks what the use left behind.
inline void ExpectEachUseSaysWhy(const QString& why, std::initializer_list<ModuleUse> uses,
                                 const std::function<void(const char*)>& after = {})
{
    for (const ModuleUse& use : uses) {
        try {
            use.run();
            ADD_FAILURE() << use.name << " ran without the module";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().startsWith(why)) << use.name << ": " << error.Message().toStdString();
        }
        if (after)
            after(use.name);
    }
}
