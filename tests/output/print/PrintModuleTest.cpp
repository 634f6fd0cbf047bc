// Without the module of Qt's printing the printer and the print dialog's list
// of printers say why, in the module loader's words, and write no file; with
// the module back, the next use loads it and prints.

#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printer.h"
#include "tests/support/Files.h"
#include "tests/support/ModuleAbsence.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(PrintModule, PrinterAndPrinterListSayWhyWithoutIt)
{
    TempFolder folder;
    WithoutModules modules;
    TPrintDialog dialog;
    ExpectEachUseSaysWhy(modules.Why("The printing library cannot be loaded", "pixvale_print.so"),
                         {
                             {"printer", [&] { Printer().SetPdfFile(folder.native("page.pdf")); }},
                             {"print dialog", [&] { dialog.FormShow(); }},
                         });
    EXPECT_EQ(QDir(folder.native(QString())).entryList(QDir::Files), QStringList());

    modules.Restore();
    TPrinter& printer = Printer();
    printer.SetPdfDotsPerInch(72);
    printer.SetPdfFile(folder.native("page.pdf"));
    printer.BeginDoc();
    printer.Canvas().Brush.Color = clRed;
    printer.Canvas().FillRect(TRect{0, 0, 100, 100});
    printer.EndDoc();
    EXPECT_TRUE(folder.read("page.pdf").startsWith("%PDF-")) << folder.read("page.pdf").left(16).toStdString();
}
