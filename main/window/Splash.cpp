/*
 * Paints a fixed picture in code and shows it in a frameless, topmost window. The picture is built
 * on the first request and kept for the rest of the run, so each repaint only copies finished
 * pixels. It needs no form instance, but it draws text, so the GUI application must exist first.
 * The size 325 x 400 is written both in the constructor and in the drawing, and the two must agree
 * for the picture to fill the window.
 */
#include "main/window/Splash.h"

#include "platform/win/Screen.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

TSplashForm::TSplashForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(325, 400);
    // Without a primary screen the position is left alone. On a 1920 x 1080 screen at the origin
    // the centres are (959, 539) and (162, 199), so the window goes to (797, 340).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // The window starts fully transparent; showing it is not enough to make it visible until the
    // opacity is raised.
    Win::SetWindowOpacity(this, 0);
}

TSplashForm::~TSplashForm() = default;

QImage TSplashForm::Picture()
{
    // Drawn once: the splash and the about box show the same picture.
    static const QImage drawn = [] {
        QImage picture(325, 400, QImage::Format_RGB32);
        // The ground runs from top to bottom, one colour along each row: one
        // column of it is drawn and its colours carried along the rows, the
        // same pixels as the gradient drawn over the whole picture, for a
        // fraction of the work.
        QImage column(1, picture.height(), QImage::Format_RGB32);
        {
            // The enclosing block ends this painter before the column's pixels are read.
            QPainter painter(&column);
            painter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient ground(0, 0, 0, 400);
            ground.setColorAt(0, QColor(0x2d, 0x5a, 0x94));
            ground.setColorAt(1, QColor(0x10, 0x22, 0x3d));
            painter.fillRect(column.rect(), ground);
        }
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            // RGB32 keeps one 32-bit value per pixel, which is what allows the QRgb casts.
            std::fill(row, row + picture.width(), reinterpret_cast<const QRgb*>(column.constScanLine(y))[0]);
        }
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);

        // Three photographs fanned out.
        const QColor tones[] = {QColor(0xe8, 0xb0, 0x4a), QColor(0x6c, 0xb0, 0x5a), QColor(0x5a, 0x9c, 0xd8)};
        for (int i = 0; i < 3; ++i) {
            // Saved and restored on each pass, so the shift and turn do not add up.
            painter.save();
            painter.translate(162, 170);
            // Turns of -14, 0 and 14 degrees about the shared centre (162, 170); later cards cover
            // earlier ones.
            painter.rotate(-14 + i * 14);
            painter.setPen(QPen(QColor(40, 40, 40), 1));
            painter.setBrush(Qt::white);
            painter.drawRect(-70, -55, 140, 110);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tones[i]);
            // Leaves a white border of 8 at the left, top and right and 22 below, as on an instant
            // print.
            painter.drawRect(-62, -47, 124, 80);
            painter.setBrush(tones[i].darker(150));
            // The ridge's base at y = 33 meets the lower edge of the coloured area.
            painter.drawPolygon(
                QPolygon({QPoint(-62, 33), QPoint(-20, -10), QPoint(5, 15), QPoint(30, -5), QPoint(62, 33)}));
            painter.restore();
        }
        QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
        painter.setFont(title);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 270, 325, 50), Qt::AlignCenter, QStringLiteral("Pixvale"));
        QFont line(QStringLiteral("DejaVu Sans"), 10);
        painter.setFont(line);
        painter.setPen(QColor(0xc8, 0xd6, 0xea));
        painter.drawText(QRect(0, 320, 325, 24), Qt::AlignCenter, QStringLiteral("Photo organizer - Version 1.1"));
        painter.drawText(QRect(0, 360, 325, 24), Qt::AlignCenter, QStringLiteral("Loading..."));
        return picture;
    }();
    return drawn;
}

void TSplashForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}
