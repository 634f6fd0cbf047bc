#pragma once
// A window made with the program that makes its controls when a command first
// shows it: until then it holds none; two runs of the command then show it
// with the same file name box ("Edit1"), offering the same name.

#include "main/window/Unit1.h"
#include "platform/forms/ModalSeam.h"

#include <QLineEdit>
#include <gtest/gtest.h>

inline void ExpectControlsMadeByCommand(TForm1& form, ScriptedDialogs& dialogs, TForm& window, const QString& command,
                                        const QString& name)
{
    SCOPED_TRACE(command.toStdString());
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
    QList<QLineEdit*> shown;
    for (int opening = 0; opening < 2; ++opening) {
        dialogs.OnForm([&shown](TForm& f) { shown << f.findChild<QLineEdit*>(QStringLiteral("Edit1")); });
        ASSERT_TRUE(form.RunCommand(command));
    }
    ASSERT_EQ(shown.size(), 2);
    ASSERT_NE(shown[0], nullptr);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[0]->text(), name);
    EXPECT_EQ(window.findChildren<QLineEdit*>(QStringLiteral("Edit1")).size(), 1);
}
