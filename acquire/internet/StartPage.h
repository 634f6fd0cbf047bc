#pragma once
// The search window's start page and its pictures: "indexpixvale.html" and
// its picture "Im_1.jpg" beside the program, written when the page is
// missing; where the program's folder cannot be written (an installed
// program), they go to the program's data folder instead.

#include <QImage>
#include <QString>

// The page's three lines of HTML 3.2 (CR LF between them).
QByteArray StartPageText();
// The engine's picture for the engine list, 66 x 18.
QImage EnginePicture(const QString& name);
// The start page's picture, 244 x 300.
QImage StartPicture();
// The drive path of the start page: the one beside the program, else the one
// in the data folder; a missing page is written with picture (as a JPEG file
// at the JPEG class's default settings) into the first of these folders that
// takes it. Empty text when neither does.
QString EnsureStartPage(const QImage& picture);
