// Pixvale's main routine.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixvale"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pixvale"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
