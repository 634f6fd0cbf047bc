// Shared main of the benchmark programs: an offscreen application (fonts,
// painting, widgets) with every picture class registered, as in the program.
#include "formats/registration/Registration.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ModalSeam.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// A benchmark has no one to answer a modal window: one that opens (a picture
// refused, a file not found) ends the program with its text, where an
// offscreen modal loop would wait for ever. A benchmark that expects a dialog
// installs its own ScriptedDialogs.
class NoOneToAnswer : public ModalHook {
public:
    int RunForm(TForm& form) override { Fail("window", form.windowTitle()); }
    int AskMessage(const MessageRequest& request) override { Fail("message box", request.text); }
    std::optional<QString> AskInput(const InputRequest& request) override { Fail("input box", request.prompt); }

private:
    [[noreturn]] static void Fail(const char* kind, const QString& text)
    {
        std::fprintf(stderr, "A modal %s opened with no one to answer it: %s\n", kind, qPrintable(text));
        std::abort();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NoOneToAnswer noOne;
    SetModalHook(&noOne);
    RegisterPictureClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetModalHook(nullptr);
    return 0;
}
