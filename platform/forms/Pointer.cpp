/*
 * Moves the real cursor, unless a recorder is installed: then the step is stored there and the
 * cursor stays put.
 */
#include "platform/forms/Pointer.h"

#include <QApplication>
#include <QCursor>

namespace {

RecordedPointerMoves* recorder = nullptr;

}  // namespace

void MovePointerBy(int dx, int dy)
{
    if (recorder)
        recorder->Record(QPoint(dx, dy));
    else
        QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

// Recorders nest: the newest takes the moves, and they must end in reverse order.
RecordedPointerMoves::RecordedPointerMoves() : previous_(recorder) { recorder = this; }

RecordedPointerMoves::~RecordedPointerMoves() { recorder = previous_; }

HiddenPointer::HiddenPointer() { QApplication::setOverrideCursor(QCursor(Qt::BlankCursor)); }

HiddenPointer::~HiddenPointer() { QApplication::restoreOverrideCursor(); }
