// Without the module of Qt's printing the printer and the print dialog's list
// of printers say why, in the module loader's words, and write no file; with
// the module back, the next use loads it and prints.

#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

TEST(PrintModule, PrinterAndPrinterListSayWhyWithoutIt)
{
    TempFolder folder;
    TempFolder noModules;
    std::optional<ScopedEnv> modules(std::in_place, "PIXVALE_MODULES", QFile::encodeName(noModules.native(QString())));
    const QString why
        = "The printing library cannot be loaded: Cannot load library " + noModules.native("pixvale_print.so");
    TPrintDialog dialog;
    const struct {
        const char* use;
        std::function<void()> run;
    } cases[] = {
        {"printer", [&] { Printer().SetPdfFile(folder.native("page.pdf")); }},
        {"print dialog", [&] { dialog.FormShow(); }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.use << " ran without the module";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().startsWith(why)) << c.use << ": " << error.Message().toStdString();
        }
    }
    EXPECT_EQ(QDir(folder.native(QString())).entryList(QDir::Files), QStringList());

    modules.reset();
    TPrinter& printer = Printer();
    printer.SetPdfDotsPerInch(72);
    printer.SetPdfFile(folder.native("page.pdf"));
    printer.BeginDoc();
    printer.Canvas().Brush.Color = clRed;
    printer.Canvas().FillRect(TRect{0, 0, 100, 100});
    printer.EndDoc();
    EXPECT_TRUE(folder.read("page.pdf").startsWith("%PDF-")) << folder.read("page.pdf").left(16).toStdString();
}
