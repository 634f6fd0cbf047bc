// Convert: a copy of every selected picture in another format, in a chosen folder.
#include "editing/BatchRoad.h"
#include "editing/ConvertForm.h"
#include "main/Unit1.h"
#include "platform/classes/FileSearch.h"

void TForm1::ToolButton35Click()
{
    BatchCommand command;
    command.ShowDialog = [] { return ConvertForm->ShowModal(); };
    command.RefuseFocusedVideo = false;
    command.ReselectVideos = false;
    command.ShowsPictureGauge = false;
    // The base name with the target extension; on a clash "_Copy" and a counter
    // that starts again for every file.
    command.CopyName = [](const QString& name, const QString& folder, int&) {
        const QString base = name.left(name.size() - ExtractFileExt(name).size());
        const QString extension = ConvertForm->TargetExtension();
        QString target = base + extension;
        for (int copy = 1; FileExists(folder + target); ++copy)
            target = base + QStringLiteral("_Copy") + QString::number(copy) + extension;
        return target;
    };
    RunBatchCommand(*this, command);
}
