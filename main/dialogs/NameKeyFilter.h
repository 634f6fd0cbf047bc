#pragma once
// The file-name key filter of every field that takes a file or folder name:
// a typed character passes when it is Backspace, a letter or digit of any
// script (as the platform's character classes tell them), or one of
// AllowedNameChars, and is dropped otherwise, so that the signs a file name
// cannot hold ("\", "/", ":", ".", ...) never reach the field. Keys that
// type no character (arrows, Home, End, Delete) work as usual, and texts the
// program puts into a field are not filtered.

#include <QChar>
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;

// The 133 allowed characters: "abcdefghijklmnopqrstuvwxyz 0123456789_!&?"
// followed by the upper-case letters in keyboard order and the 66 Cyrillic
// letters (а..я, ё, А..Я, Ё).
const QString& AllowedNameChars();

// The key-press routine: leaves key alone when it may pass, else makes it the
// null character, so that the field receives nothing.
void NameKeyPress(QChar& key);

// Routes the typed characters of a line edit through a key-press handler
// (usually one that calls NameKeyPress). A pasted text (Ctrl+V, or the
// selection pasted by the middle mouse button) and a text committed by an
// input method are filtered the same way, character by character; dropping
// text onto the field and its context menu, which would bring unfiltered
// text in, are turned off. A caller still checks the whole text when it
// takes it, since the program may put any text into the field.
void InstallKeyPressHandler(QLineEdit* edit, std::function<void(QChar& key)> handler);
