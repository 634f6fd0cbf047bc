// The four flips of the ribbon's Flip tab, and where the editing commands
// attach to their buttons and menu items.
#include "editing/BatchRoad.h"
#include "editing/MessageForm.h"
#include "editing/pixels/Pixels.h"
#include "main/Unit1.h"

#include <QLabel>

namespace {

// What tells the four flips apart; the rest of their course is shared in RunFlip.
struct Flip {
    const char* caption;
    const char* code;
    // 0 and 1: FlipBitmap left-right and top-bottom; 90 and 270: RotateBitmap.
    int turn;
};

// Runs one flip as a batch command. The flip is a temporary of the click handler that lives until
// this call ends, so the callbacks may refer to it only that long.
void RunFlip(TForm1& form, const Flip& flip)
{
    BatchCommand command;
    command.Code = QString::fromLatin1(flip.code);
    // The prompt's modal result goes back to the batch: 1 to overwrite, 10 to save elsewhere, 2 to
    // cancel.
    command.ShowDialog = [&form, &command, &flip] {
        TMessageForm& dialog = *MessageForm;
        // Set at each opening, since the prompt is shared and the folder may have changed since it
        // was last shown.
        dialog.BitBtn2->setEnabled(!form.ReadOnlyFolder);
        dialog.setWindowTitle(QString::fromLatin1(flip.caption));
        dialog.Label1->setText(SaveToHint(command.Code));
        return dialog.ShowModal();
    };
    command.Process = [&form, &flip](TBitmap& bitmap) {
        // Turn 0 passes true for left-right and turn 1 passes false for top-bottom; any other
        // value goes to RotateBitmap as the angle, so a new kind of flip needs its own case here.
        if (flip.turn == 0 || flip.turn == 1)
            FlipBitmap(bitmap, flip.turn == 0, form.PictureProgress());
        else
            RotateBitmap(bitmap, flip.turn, form.PictureProgress());
    };
    // True for Flip Left alone; the other three flips pass false.
    command.SaveToFromFirst = flip.turn == 270;
    RunBatchCommand(form, command);
}

}  // namespace

void TForm1::ToolButton2Click() { RunFlip(*this, {"Flip Vertically", "_FV", 1}); }
void TForm1::ToolButton9Click() { RunFlip(*this, {"Flip Horizontally", "_FH", 0}); }
// A left turn is written as 270, three quarter turns in the direction in which Flip Right makes
// one.
void TForm1::ToolButton12Click() { RunFlip(*this, {"Flip Left", "_FL", 270}); }
void TForm1::ToolButton17Click() { RunFlip(*this, {"Flip Right", "_FR", 90}); }

// Attaches the commands defined in the other editing files as well as the flips; the colour
// commands and the histogram come in through AttachColourCommands.
void TForm1::AttachEditingCommands()
{
    // Each lambda keeps a bare pointer to the form, so an attached command must not be run once
    // the form is destroyed.
    AttachCommand(QStringLiteral("ToolButton2Click"), [this] { ToolButton2Click(); });
    AttachCommand(QStringLiteral("ToolButton9Click"), [this] { ToolButton9Click(); });
    AttachCommand(QStringLiteral("ToolButton12Click"), [this] { ToolButton12Click(); });
    AttachCommand(QStringLiteral("ToolButton17Click"), [this] { ToolButton17Click(); });
    AttachCommand(QStringLiteral("ToolButton49Click"), [this] { ToolButton49Click(); });
    AttachCommand(QStringLiteral("ToolButton35Click"), [this] { ToolButton35Click(); });
    AttachColourCommands();
    AttachCommand(QStringLiteral("ToolButton47Click"), [this] { ToolButton47Click(); });
    AttachCommand(QStringLiteral("ToolButton32Click"), [this] { ToolButton32Click(); });
    AttachCommand(QStringLiteral("ToolButton16Click"), [this] { ToolButton16Click(); });
    AttachCommand(QStringLiteral("ToolButton4Click"), [this] { ToolButton4Click(); });
    AttachCommand(QStringLiteral("ToolButton33Click"), [this] { ToolButton33Click(); });
    AttachCommand(QStringLiteral("ToolButton19Click"), [this] { ToolButton19Click(); });
    AttachCommand(QStringLiteral("ToolButton48Click"), [this] { ToolButton48Click(); });
    AttachCommand(QStringLiteral("ToolButton53Click"), [this] { ToolButton53Click(); });
    AttachCommand(QStringLiteral("ToolButton73Click"), [this] { ToolButton73Click(); });
    AttachCommand(QStringLiteral("ToolButton75Click"), [this] { ToolButton75Click(); });
    AttachCommand(QStringLiteral("ToolButton21Click"), [this] { ToolButton21Click(); });
    AttachCommand(QStringLiteral("ToolButton13Click"), [this] { ToolButton13Click(); });
}
