#pragma once
// The mouse pointer as the program moves and hides it: the edge push-back of a
// pan or a dragged frame moves the pointer by a pixel, and a slideshow hides it.
// Every move runs through one seam; a test installs a recorder in its place.

#include <QPoint>
#include <vector>

// Moves the pointer by (dx, dy) screen pixels.
void MovePointerBy(int dx, int dy);

// While it lives, pointer moves are recorded here instead of being made.
class RecordedPointerMoves {
public:
    RecordedPointerMoves();
    ~RecordedPointerMoves();
    RecordedPointerMoves(const RecordedPointerMoves&) = delete;
    RecordedPointerMoves& operator=(const RecordedPointerMoves&) = delete;

    const std::vector<QPoint>& Moves() const { return moves_; }
    void Clear() { moves_.clear(); }
    void Record(const QPoint& move) { moves_.push_back(move); }

private:
    RecordedPointerMoves* previous_;
    std::vector<QPoint> moves_;
};

// Hides the pointer over every window of the program while the object lives
// (an application-wide blank cursor); the pointer comes back when it goes.
class HiddenPointer {
public:
    HiddenPointer();
    ~HiddenPointer();
    HiddenPointer(const HiddenPointer&) = delete;
    HiddenPointer& operator=(const HiddenPointer&) = delete;
};
