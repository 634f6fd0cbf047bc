#pragma once
// Waiting for a window's first paint, for the start-up figures.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

// Notes the first paint of any widget of one window.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    // Lets the events run until the window has painted.
    void Wait()
    {
        while (!painted_)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_)
            painted_ = true;
        return false;
    }

public:
    // Ends the process at once, as both start-up figures do after the first
    // paint: what a user waits for ends there, so neither side's figure holds
    // the taking down of its windows and application.
    [[noreturn]] static void EndProcess()
    {
        std::fflush(nullptr);
        std::_Exit(0);
    }

private:
    QWidget* window_;
    bool painted_ = false;
};
