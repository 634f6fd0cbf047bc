#pragma once
// A window's control found by its object name, as the window names it: the
// tests read a window's controls this way instead of through its members. A
// name that no control, or more than one, of that type bears throws, so the
// test fails there with the name in its message. The controls of another
// window the window owns (a dialog made with it as parent) are not its own;
// its menus, popup windows of its own, are.

#include <QMenu>
#include <QObject>
#include <QString>
#include <QWidget>

#include <stdexcept>

inline bool OwnControl(const QObject& window, const QObject& control)
{
    for (const QObject* up = control.parent(); up != nullptr && up != &window; up = up->parent()) {
        const auto* widget = qobject_cast<const QWidget*>(up);
        if (widget != nullptr && widget->isWindow() && qobject_cast<const QMenu*>(widget) == nullptr)
            return false;
    }
    return true;
}

template <class T>
T* Control(const QObject& window, const QString& name)
{
    QList<T*> found = window.findChildren<T*>(name);
    found.removeIf([&window](const T* control) { return !OwnControl(window, *control); });
    if (found.size() != 1)
        throw std::logic_error(QStringLiteral("%1 controls of the type %2 named \"%3\" in %4")
                                   .arg(found.size())
                                   .arg(QString::fromLatin1(T::staticMetaObject.className()), name, window.objectName())
                                   .toStdString());
    return found.front();
}
