#pragma once
// A window's control found by its object name, as the window names it: the
// tests read a window's controls this way instead of through its members. A
// name that no control, or more than one, of that type bears throws, so the
// test fails there with the name in its message.

#include <QObject>
#include <QString>

#include <stdexcept>

template <class T>
T* Control(const QObject& window, const QString& name)
{
    const QList<T*> found = window.findChildren<T*>(name);
    if (found.size() != 1)
        throw std::logic_error(QStringLiteral("%1 controls of the type %2 named \"%3\" in %4")
                                   .arg(found.size())
                                   .arg(QString::fromLatin1(T::staticMetaObject.className()), name, window.objectName())
                                   .toStdString());
    return found.front();
}
