#pragma once
// A small HTTP server of a test's own on 127.0.0.1 at a port the system
// chooses: it serves the pages it was given (any other path gets a page whose
// title is the path), records every request line's target, and can hold the
// answers for a path until the test lets them go.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class WebServer : public QObject {
    Q_OBJECT
public:
    WebServer();
    // "http://127.0.0.1:<port>".
    QString Origin() const;
    void Serve(const QString& path, const QByteArray& contentType, const QByteArray& body);
    // The request targets (path and query, as sent) in order of arrival.
    QStringList Requests() const { return requests_; }
    // The last request whose path starts with prefix, decoded; empty when none.
    QString LastRequestTo(const QString& prefix) const;
    void Hold(const QString& path);
    void Release(const QString& path);

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QString& path);

    QMap<QString, QPair<QByteArray, QByteArray>> pages_;
    QStringList requests_;
    QHash<QTcpSocket*, QByteArray> heads_;
    QSet<QString> held_;
    QList<QPair<QPointer<QTcpSocket>, QString>> waiting_;
    // Last: its sockets go before the records they update.
    QTcpServer server_;
};
