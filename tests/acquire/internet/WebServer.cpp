/*
 * Answers HTTP requests on the loopback address, driven by socket signals, so a page arrives only
 * while the test keeps its event loop running. Each connection's bytes gather in heads_ until the
 * blank line that ends the request head; then the target is recorded and the request is either
 * answered or parked in waiting_, depending on whether its path is held. Releasing a path answers
 * the requests parked for it. An answer closes its connection, so a browser opens a new one for
 * its next request.
 */
#include "WebServer.h"

#include <QTcpSocket>
#include <QUrl>

namespace {
// A request head larger than this is refused.
constexpr qsizetype MaxHead = 64 * 1024;
}  // namespace

WebServer::WebServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &WebServer::accept);
}

QString WebServer::Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

void WebServer::Serve(const QString& path, const QByteArray& contentType, const QByteArray& body)
{
    pages_[path] = {contentType, body};
}

QString WebServer::LastRequestTo(const QString& prefix) const
{
    // The prefix is compared with the target as it was sent, still percent-encoded; only the
    // result is decoded.
    for (auto it = requests_.crbegin(); it != requests_.crend(); ++it)
        if (it->startsWith(prefix))
            return QUrl::fromPercentEncoding(it->toLatin1());
    return QString();
}

void WebServer::Hold(const QString& path) { held_.insert(path); }

void WebServer::Release(const QString& path)
{
    held_.remove(path);
    // The loop runs over a copy because entries for other paths go back into waiting_ meanwhile.
    // Sockets deleted since they were parked read as null and drop out.
    const auto waiting = waiting_;
    waiting_.clear();
    for (const auto& [socket, waitingPath] : waiting) {
        if (!socket)
            continue;
        if (waitingPath == path)
            answer(socket, path);
        else
            waiting_.append({socket, waitingPath});
    }
}

void WebServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A connection that ends in mid-head would otherwise leave its bytes to a later socket at
        // the same address.
        connect(socket, &QObject::destroyed, this, [this, socket] { heads_.remove(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void WebServer::read(QTcpSocket* socket)
{
    QByteArray& head = heads_[socket];
    // Asking for one byte beyond the limit tells a head of exactly MaxHead bytes, which passes,
    // from a longer one.
    head += socket->read(MaxHead + 1 - head.size());
    if (head.size() > MaxHead) {
        heads_.remove(socket);
        socket->abort();
        return;
    }
    if (!head.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    heads_.remove(socket);
    const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QStringLiteral("/");
    requests_.append(target);
    // The query is cut off before decoding, so "/a%3Fb?q=1" becomes the path "/a?b".
    const QString path = QUrl::fromPercentEncoding(target.section('?', 0, 0).toLatin1());
    if (held_.contains(path))
        waiting_.append({socket, path});
    else
        answer(socket, path);
}

void WebServer::answer(QTcpSocket* socket, const QString& path)
{
    // The empty icon link spares a favicon request, which would otherwise show up among the
    // recorded targets.
    const auto page
        = pages_.value(path,
                       {QByteArrayLiteral("text/html"),
                        "<html><head><link rel=\"icon\" href=\"data:,\"><title>" + path.toHtmlEscaped().toUtf8()
                            + "</title></head><body>" + path.toHtmlEscaped().toUtf8() + "</body></html>"});
    QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: " + page.first
        + "\r\nContent-Length: " + QByteArray::number(page.second.size()) + "\r\nCache-Control: no-store\r\n"
        + "Connection: close\r\n\r\n" + page.second;
    socket->write(response);
    socket->disconnectFromHost();
}
