// The command registry on its own: controls bound by handler name stay off
// until their command is attached, follow its rule, and a lock stops every
// command and turns its menu items off.
#include "main/window/CommandRegistry.h"

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CommandRegistryTest : public ::testing::Test {
protected:
    CommandRegistryTest()
    {
        registry.Bind(&button, QStringLiteral("ToolButton61Click"));
        registry.Bind(&item, QStringLiteral("ToolButton61Click"));
        QObject::connect(&registry, &CommandRegistry::Changed, [this] { ++changes; });
    }
    CommandRegistry registry;
    QToolButton button;
    QAction item{QStringLiteral("Open File(s)...")};
    int runs = 0;
    int changes = 0;
};

TEST_F(CommandRegistryTest, ABoundControlRunsItsCommandOnceAttached)
{
    EXPECT_EQ(CommandRegistry::HandlerOf(&item), QStringLiteral("ToolButton61Click"));
    EXPECT_EQ(registry.Controls(QStringLiteral("ToolButton61Click")), (QList<QObject*>{&button, &item}));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(registry.Run(QStringLiteral("ToolButton61Click")));
    button.click();
    EXPECT_EQ(runs, 0);

    registry.Attach(QStringLiteral("ToolButton61Click"), [this] { ++runs; });
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(registry.Attached(QStringLiteral("ToolButton61Click")));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(item.isEnabled());
    button.click();
    item.trigger();
    EXPECT_TRUE(registry.Run(QStringLiteral("ToolButton61Click")));
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(registry.Run(QStringLiteral("ToolButton62Click")));
}

TEST_F(CommandRegistryTest, TheRuleAndTheLock)
{
    registry.Attach(QStringLiteral("ToolButton61Click"), [this] { ++runs; });
    registry.SetRule(&button, false);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(item.isEnabled());
    registry.SetRule(&button, true);
    EXPECT_TRUE(button.isEnabled());

    // Locked: nothing starts, by click, key or name; the menu item is off.
    registry.SetLocked(true);
    EXPECT_TRUE(registry.Locked());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(registry.Run(QStringLiteral("ToolButton61Click")));
    button.click();
    EXPECT_EQ(runs, 0);
    registry.SetLocked(false);
    EXPECT_TRUE(item.isEnabled());
    button.click();
    EXPECT_EQ(runs, 1);
}

}  // namespace
