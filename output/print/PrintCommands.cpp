#include "output/print/PrintCommands.h"

#include "main/ThumbList.h"
#include "main/Unit1.h"
#include "output/print/PrintThumbForm.h"

#include <memory>

void PrintCommands::ToolButton30Click()
{
    if (form_.ThumbListView->count() == 0 || !PrintForm)
        return;
    PrintForm->ShowModal();
}

void AttachPrintCommands(TForm1& form)
{
    const auto commands = std::make_shared<PrintCommands>(form);
    form.AttachCommand(QStringLiteral("ToolButton30Click"), [commands] { commands->ToolButton30Click(); });
}
