// The four flips of the ribbon's Flip tab, Add Canvas (a border of the
// dialog's widths and colour around every selected picture) and Convert (a
// copy of every selected picture in another format, in a chosen folder).
#include "editing/batch/BatchCommands.h"

#include "editing/batch/AddCanvasForm.h"
#include "editing/batch/ConvertForm.h"
#include "editing/batch/MessageForm.h"
#include "editing/pixels/Pixels.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/PictureGauge.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"

#include <QLabel>
#include <QSpinBox>

// Turns the ribbon's commands into BatchCommand objects, sets of callbacks and switches that
// RunBatchCommand carries out. The four flips share RunFlip and differ only in the Flip values
// they pass, Add Canvas reads its widths and colour from its dialog, and Convert supplies names
// for the copies instead of a pixel step. AttachBatchCommands ties the handlers to the main
// window, with one shared BatchCommands object behind them.
struct BatchCommands::Flip {
    const char* caption;
    const char* code;
    // 0 and 1: FlipBitmap left-right and top-bottom; 90 and 270: RotateBitmap.
    int turn;
};

// The lambdas hold flip and command by reference, and the callers pass a temporary Flip. They are
// therefore valid only until RunBatchCommand returns and must not be kept beyond that.
void BatchCommands::RunFlip(const Flip& flip)
{
    Required(message_);
    BatchCommand command;
    command.Code = QString::fromLatin1(flip.code);
    command.ShowDialog = [this, &command, &flip] {
        TMessageForm& dialog = *message_;
        dialog.AllowOverwrite(!form_.ShownFolderReadOnly());
        dialog.setWindowTitle(QString::fromLatin1(flip.caption));
        dialog.SetSaveToCode(command.Code);
        return dialog.ShowModal();
    };
    command.Process = [this, &flip](TBitmap& bitmap) {
        if (flip.turn == 0 || flip.turn == 1)
            FlipBitmap(bitmap, flip.turn == 0, *gauge_);
        else
            RotateBitmap(bitmap, flip.turn, *gauge_);
    };
    // This has to describe the same movement that Process gives the pixels, because the frames of
    // an animation are placed by it. A mismatch between a turn and a flip would also give the
    // wrong size: a 300 by 200 screen turned right comes back as 200 by 300.
    command.Frames = flip.turn == 0 ? FrameGeometry::FlipHorizontal
        : flip.turn == 1            ? FrameGeometry::FlipVertical
        : flip.turn == 90           ? FrameGeometry::TurnRight
                                    : FrameGeometry::TurnLeft;
    command.SaveToFromFirst = flip.turn == 270;
    command.Viewer = viewer_;
    RunBatchCommand(form_, command);
}

void BatchCommands::ToolButton2Click() { RunFlip({"Flip Vertically", "_FV", 1}); }
void BatchCommands::ToolButton9Click() { RunFlip({"Flip Horizontally", "_FH", 0}); }
void BatchCommands::ToolButton12Click() { RunFlip({"Flip Left", "_FL", 270}); }
void BatchCommands::ToolButton17Click() { RunFlip({"Flip Right", "_FR", 90}); }

void BatchCommands::ToolButton49Click()
{
    Required(addCanvas_);
    BatchCommand command;
    command.Code = QStringLiteral("_Cn");
    command.ShowDialog = [this] {
        // Asked before each showing, since the same form is used again and another folder may be
        // shown by then.
        addCanvas_->AllowOverwrite(!form_.ShownFolderReadOnly());
        return addCanvas_->ShowModal();
    };
    command.Process = [this](TBitmap& bitmap) {
        const TAddCanvasForm& dialog = *addCanvas_;
        // The scale is 1.0 because the bitmap here is the full picture and the widths are in its
        // pixels; the dialog's preview passes its reduction instead.
        AddCanvas(bitmap, 1.0, dialog.RightUD->value(), dialog.LeftUD->value(), dialog.TopUD->value(),
                  dialog.BottomUD->value(), dialog.CanvasColor);
    };
    command.Viewer = viewer_;
    RunBatchCommand(form_, command);
}

// Neither Code nor Process is set: the chosen format appears here only as the extension that
// CopyName gives the target.
void BatchCommands::ToolButton35Click()
{
    Required(convert_);
    BatchCommand command;
    command.ShowDialog = [this] { return convert_->ShowModal(); };
    command.RefuseFocusedVideo = false;
    command.ReselectVideos = false;
    command.ShowsPictureGauge = false;
    command.Frames = FrameGeometry::Same;
    // The base name with the target extension; on a clash "_Copy" and a counter
    // that starts again for every file.
    command.CopyName = [this](const QString& name, const QString& folder, int&) {
        // Only the last extension is cut off, so "a.b.png" keeps the base "a.b".
        const QString base = name.left(name.size() - ExtractFileExt(name).size());
        const QString extension = convert_->TargetExtension();
        QString target = base + extension;
        // With .jpg as the target, if a.jpg and a_Copy1.jpg exist, the name becomes a_Copy2.jpg.
        // The folder is joined without a separator, so it must already end in one.
        for (int copy = 1; FileExists(folder + target); ++copy)
            target = base + QStringLiteral("_Copy") + QString::number(copy) + extension;
        return target;
    };
    command.Viewer = viewer_;
    RunBatchCommand(form_, command);
}

void AttachBatchCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows)
{
    // Each attached lambda owns a share of the object, which keeps it alive. The form and the
    // dialogs are held by plain reference and pointer, so they must outlive the attached commands.
    const auto commands = std::make_shared<BatchCommands>(form, std::move(gauge), windows);
    form.AttachCommand(QStringLiteral("ToolButton2Click"), [commands] { commands->ToolButton2Click(); });
    form.AttachCommand(QStringLiteral("ToolButton9Click"), [commands] { commands->ToolButton9Click(); });
    form.AttachCommand(QStringLiteral("ToolButton12Click"), [commands] { commands->ToolButton12Click(); });
    form.AttachCommand(QStringLiteral("ToolButton17Click"), [commands] { commands->ToolButton17Click(); });
    form.AttachCommand(QStringLiteral("ToolButton49Click"), [commands] { commands->ToolButton49Click(); });
    form.AttachCommand(QStringLiteral("ToolButton35Click"), [commands] { commands->ToolButton35Click(); });
}
