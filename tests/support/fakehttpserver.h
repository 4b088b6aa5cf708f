#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// A small web server on 127.0.0.1 for tests of the online services: each GET is answered by the
// handler; a response marked hang is never answered.
class FakeHttpServer
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        bool hang = false;
    };
    using Handler = std::function<Response(const QString &pathAndQuery)>;

    explicit FakeHttpServer(Handler handler = {}) : m_handler(std::move(handler))
    {
        // The requests must reach this server, whatever proxy the environment names.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    bool isListening() const { return m_server.isListening(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The path and query of every request, in order of arrival.
    QStringList requests;

private:
    void serve(QTcpSocket *socket)
    {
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
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(r.status) +
                               (r.status == 200 ? " OK" : " Error") +
                               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    Handler m_handler;
};
