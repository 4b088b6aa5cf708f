#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

// A small web server on 127.0.0.1 (or another address of this machine) for tests of the online
// services: each GET is answered by the handler. A response marked hang is never answered; one
// marked endless sends its body over and over without end; one with trickleMs sends its body a
// byte at a time, one byte every trickleMs, over and over; one with a location redirects there;
// headers are more header lines, each ended by CR LF.
class FakeHttpServer
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        bool hang = false;
        bool endless = false;
        int trickleMs = 0;
        QByteArray location;
        QByteArray headers;
    };
    using Handler = std::function<Response(const QString &pathAndQuery)>;

    explicit FakeHttpServer(Handler handler = {}, const QHostAddress &address = QHostAddress::LocalHost)
        : m_handler(std::move(handler))
    {
        // The requests must reach this server, whatever proxy the environment names.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_server.listen(address, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    bool isListening() const { return m_server.isListening(); }
    QString base() const
    {
        return QStringLiteral("http://%1:%2")
            .arg(m_server.serverAddress().toString())
            .arg(m_server.serverPort());
    }
    // The path and query of every request, in order of arrival.
    QStringList requests;
    // The connections a client holds open: one that went is gone for this server too, whatever
    // it was still sending.
    int openConnections() const { return m_open; }

private:
    void serve(QTcpSocket *socket)
    {
        ++m_open;
        QObject::connect(socket, &QObject::destroyed, &m_server, [this] { --m_open; });
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QString target = line.size() >= 2 ? QString::fromLatin1(line.at(1)) : QString();
            requests << target;
            const Response r = m_handler ? m_handler(target) : Response{404, {}, false};
            if (r.hang)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) +
                              (r.status == 200 ? " OK" : " Error") +
                              "\r\nContent-Type: application/octet-stream\r\n";
            if (!r.location.isEmpty())
                head += "Location: " + r.location + "\r\n";
            head += r.headers;
            const bool unending = r.endless || r.trickleMs > 0;
            // Without a length the body runs until the connection closes.
            if (!unending)
                head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
            socket->write(head + "Connection: close\r\n\r\n");
            if (r.endless)
                stream(socket, r.body.isEmpty() ? QByteArray(4096, 'x') : r.body);
            else if (r.trickleMs > 0)
                trickle(socket, r.body.isEmpty() ? QByteArray("x") : r.body, r.trickleMs);
            else {
                socket->write(r.body);
                socket->disconnectFromHost();
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    // Keeps about a megabyte queued, refilled as the client takes it, until it goes away.
    static void stream(QTcpSocket *socket, const QByteArray &piece)
    {
        const auto fill = [socket, piece] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024)
                socket->write(piece);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, fill);
        fill();
    }

    static void trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs)
    {
        auto *timer = new QTimer(socket);
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, body, at] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
            socket->write(body.mid(*at, 1));
            *at = (*at + 1) % body.size();
        });
        timer->start(intervalMs);
    }

    QTcpServer m_server;
    Handler m_handler;
    int m_open = 0;
};
