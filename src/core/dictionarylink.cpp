#include "dictionarylink.h"

#include "appstate.h"
#include "corehooks.h"
#include "frmmsgbox.h"
#include "languagetext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>
#include <QtEndian>

#include <memory>

namespace {
constexpr int HeaderBytes = 8;
constexpr char Handled = 1;
const char *const ServerName = "linkServer";

QByteArray utf16le(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString fromUtf16le(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

// Reads the frame off one connection and answers once it is handled.
void serveConnection(QLocalSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, done] {
        if (*done) {
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        if (buffer->size() < HeaderBytes)
            return;
        const quint32 identifier = qFromLittleEndian<quint32>(buffer->constData());
        const quint32 length = qFromLittleEndian<quint32>(buffer->constData() + 4);
        // Another identifier is no link message, and an oversized one is refused: neither is read.
        const bool unread = identifier != LinkIdentifier || length > LinkMaxPayload;
        if (!unread && buffer->size() < HeaderBytes + qint64(length))
            return;
        *done = true;
        const QByteArray payload = unread ? QByteArray() : buffer->mid(HeaderBytes, length);
        buffer->clear();
        const QPointer<QLocalSocket> alive(socket); // a message box may run while it is handled
        ReceiveCopyData(identifier, length, payload);
        if (alive && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(&Handled, 1);
            socket->flush();
            socket->disconnectFromServer();
        }
    });
}
} // namespace

bool FindLinkWindow(const QString &title)
{
    QLocalSocket socket;
    socket.connectToServer(title);
    const bool found = socket.waitForConnected(500);
    socket.abort();
    return found;
}

void SendCopyData(const QByteArray &bytes, int command, const QString &title)
{
    QLocalSocket socket;
    socket.connectToServer(title);
    if (!socket.waitForConnected(500)) {
        ShowMsgBox(GetLangText(QStringLiteral("%215%")) + QStringLiteral("\r\n") + title +
                       QStringLiteral(".\n") + GetLangText(QStringLiteral("%49%")),
                   16, QString());
        return;
    }
    const QByteArray payload = char(command) + bytes;
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToLittleEndian<quint32>(LinkIdentifier, frame.data());
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data() + 4);
    frame += payload;
    socket.write(frame);
    // As a window message would, the send returns once the other side has handled it.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(LinkReplyTimeoutMs)) {
    }
    socket.waitForReadyRead(LinkReplyTimeoutMs);
    socket.abort();
}

void SendToDictionary(const QString &text)
{
    if (FindLinkWindow(DictionaryTitle)) {
        SendCopyData(utf16le(text), LinkCommandLookUp, DictionaryTitle);
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

bool HookWindow(QWidget *window)
{
    if (!window || window->findChild<QLocalServer *>(QLatin1String(ServerName), Qt::FindDirectChildrenOnly))
        return true;
    const QString name = window->windowTitle();
    if (FindLinkWindow(name))
        return false; // a live program holds the name: never take it over
    auto *server = new QLocalServer(window);
    server->setObjectName(QLatin1String(ServerName));
    server->setSocketOptions(QLocalServer::UserAccessOption); // no other user may send
    bool listening = server->listen(name);
    if (!listening && server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name); // left behind by a run that ended abruptly
        listening = server->listen(name);
    }
    if (!listening) {
        delete server;
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *socket = server->nextPendingConnection())
            serveConnection(socket);
    });
    return true;
}

void UnhookWindow(QWidget *window)
{
    if (!window)
        return;
    if (auto *server =
            window->findChild<QLocalServer *>(QLatin1String(ServerName), Qt::FindDirectChildrenOnly)) {
        server->close();
        delete server;
    }
}

void ReceiveCopyData(quint32 identifier, quint32 length, const QByteArray &payload)
{
    if (identifier != LinkIdentifier)
        return;
    if (length > LinkMaxPayload) {
        ShowMsgBox(GetLangText(QStringLiteral("%182%")), 0, QString());
        return;
    }
    if (payload.isEmpty() || payload.at(0) != char(LinkCommandAddCard))
        return;
    const AppState &s = appState();
    if (s.UserId() <= 0 || s.LibraryId() <= 0)
        return;
    if (payload.size() < 5)
        return;
    const int lengthA = quint8(payload.at(1)) * 256 + quint8(payload.at(2));
    const int lengthB = quint8(payload.at(3)) * 256 + quint8(payload.at(4));
    // Lengths that reach past the message make it no message at all.
    if (5 + qint64(lengthA) + lengthB > payload.size())
        return;
    const QString sideA = fromUtf16le(payload.mid(5, lengthA));
    const QString sideB = fromUtf16le(payload.mid(5 + lengthA, lengthB));
    if (coreHooks().addCardFromLink)
        coreHooks().addCardFromLink(sideA, sideB);
}
