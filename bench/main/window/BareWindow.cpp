// The start-up figure's reference: a bare Qt program, one window with one
// list widget, that ends right after the window's first paint, without taking
// the window and the application down.
#include "bench/main/window/FirstPaint.h"

#include <QListWidget>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    // Offscreen unless the run names a platform (QT_QPA_PLATFORM=xcb under xvfb-run).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget;
    list->addItem(QStringLiteral("item"));
    layout->addWidget(list);
    FirstPaint painted(&window);
    window.show();
    window.activateWindow();
    painted.Wait();
    FirstPaint::EndProcess();
}
