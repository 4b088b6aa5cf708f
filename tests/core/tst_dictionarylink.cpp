#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/dictionarylink.h"
#include "core/formsize.h"
#include "core/frmmorvikdictionary.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QClipboard>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QThread>
#include <QtEndian>
#include <QtTest>

namespace {
QByteArray frame(quint32 identifier, const QByteArray &payload, qint64 declared = -1)
{
    QByteArray f(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(identifier, f.data());
    qToLittleEndian<quint32>(quint32(declared < 0 ? payload.size() : declared), f.data() + 4);
    return f + payload;
}

QByteArray utf16le(const QString &text)
{
    QByteArray b;
    for (QChar c : text) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

// An add-card message: lengths high byte first, then both texts.
QByteArray addCard(const QString &a, const QString &b)
{
    const QByteArray ba = utf16le(a), bb = utf16le(b);
    QByteArray p;
    p += char(LinkCommandAddCard);
    p += char(ba.size() >> 8);
    p += char(ba.size() & 0xFF);
    p += char(bb.size() >> 8);
    p += char(bb.size() & 0xFF);
    return p + ba + bb;
}

// The dictionary program's side, in a thread of its own since a send waits for the answer: takes
// the first connection that brings a whole message and answers it.
class DictionaryPeer : public QThread
{
public:
    QSemaphore listening;
    QByteArray received;

protected:
    void run() override
    {
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        const bool ok = server.listen(DictionaryTitle);
        listening.release();
        if (!ok)
            return;
        for (int tries = 0; tries < 5 && server.waitForNewConnection(5000); ++tries) {
            QLocalSocket *socket = server.nextPendingConnection();
            QByteArray data;
            while (socket->waitForReadyRead(1000)) {
                data += socket->readAll();
                if (data.size() >= 8 && data.size() >= 8 + qFromLittleEndian<quint32>(data.constData() + 4))
                    break;
            }
            if (data.size() < 8)
                continue; // a look whether anyone listens
            received = data;
            socket->write("\x01", 1);
            socket->waitForBytesWritten(1000);
            return;
        }
    }
};
} // namespace

class TstDictionaryLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Socket names live in the temporary folder: this run gets one of its own.
        QVERIFY(m_socketDir.isValid());
        qputenv("TMPDIR", m_socketDir.path().toUtf8());
    }

    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return 1; });
        coreHooks() = CoreHooks();
        m_cards.clear();
        coreHooks().addCardFromLink = [this](const QString &a, const QString &b) {
            m_cards << a + QLatin1Char('|') + b;
        };
    }

    void cleanup()
    {
        Prompt::setAnswerer({});
        coreHooks() = CoreHooks();
    }

    void receivesMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("questions");
        QTest::newRow("word and meaning") << frame(3, addCard("abc", QStringLiteral("کتاب"))) << true
                                          << QStringList{QStringLiteral("abc|کتاب")} << 0;
        QTest::newRow("empty side B") << frame(3, QByteArray::fromHex("0400060000") + utf16le("abc")) << true
                                      << QStringList{"abc|"} << 0;
        QTest::newRow("no set open") << frame(3, addCard("abc", "x")) << false << QStringList{} << 0;
        QTest::newRow("other identifier") << frame(7, addCard("abc", "x")) << true << QStringList{} << 0;
        QTest::newRow("look-up command")
            << frame(3, QByteArray(1, 0) + utf16le("abc")) << true << QStringList{} << 0;
        QTest::newRow("lengths past the end")
            << frame(3, QByteArray::fromHex("0400100000") + utf16le("abc")) << true << QStringList{} << 0;
        QByteArray largest = addCard(QString(17997, QLatin1Char('w')), QString());
        QTest::newRow("35999 bytes") << frame(3, largest) << true
                                     << QStringList{QString(17997, QLatin1Char('w')) + "|"} << 0;
        QTest::newRow("one byte more") << frame(3, QByteArray(), 36000) << true << QStringList{} << 1;
    }
    void receivesMessages()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, cards);
        QFETCH(int, questions);
        TestDataFolder data;
        if (loggedIn)
            data.addUserAndSet();
        FrmMorvikDictionary window;
        window.load();

        QLocalSocket dictionary;
        dictionary.connectToServer(LinkWindowTitle);
        QVERIFY(dictionary.waitForConnected(2000));
        dictionary.write(message);
        // The answer comes once the message is handled, whatever it held.
        QTRY_VERIFY(dictionary.bytesAvailable() > 0 || dictionary.state() != QLocalSocket::ConnectedState);
        QCOMPARE(dictionary.readAll(), QByteArray("\x01"));
        QCOMPARE(m_cards, cards);
        QCOMPARE(Prompt::asked().size(), questions);
        if (questions)
            QCOMPARE(Prompt::asked().first().text, GetLangText("%182%"));
    }

    void mainWindowListensUnderItsOwnTitle()
    {
        TestDataFolder data;
        data.addUserAndSet();
        QWidget main;
        main.setWindowTitle(QStringLiteral("Morvik Quendal  2"));
        QVERIFY(HookWindow(&main));
        QVERIFY(FindLinkWindow(main.windowTitle()));
        QVERIFY(!FindLinkWindow(LinkWindowTitle));
        QLocalSocket dictionary;
        dictionary.connectToServer(main.windowTitle());
        QVERIFY(dictionary.waitForConnected(2000));
        dictionary.write(frame(3, addCard("word", "meaning")));
        QTRY_COMPARE(m_cards, QStringList{"word|meaning"});
        UnhookWindow(&main);
        QVERIFY(!FindLinkWindow(main.windowTitle()));
    }

    void staleSocketIsReplaced()
    {
        // A run that ended abruptly leaves its socket file behind.
        QFile stale(QDir(m_socketDir.path()).filePath(LinkWindowTitle));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QWidget window;
        window.setWindowTitle(LinkWindowTitle);
        QVERIFY(HookWindow(&window));
        QVERIFY(FindLinkWindow(LinkWindowTitle));
        // A live one is not taken over.
        QWidget second;
        second.setWindowTitle(LinkWindowTitle);
        QVERIFY(!HookWindow(&second));
        QVERIFY(FindLinkWindow(LinkWindowTitle));
    }

    void lookUpGoesToDictionary()
    {
        DictionaryPeer peer;
        peer.start();
        peer.listening.acquire();
        SendToDictionary(QStringLiteral("abc"));
        QVERIFY(peer.wait(10000));
        QCOMPARE(peer.received, frame(3, QByteArray::fromHex("00610062006300")));
        QCOMPARE(peer.received.size(), 8 + 7);
    }

    void lookUpWithoutDictionaryGoesToClipboard()
    {
        QVERIFY(!FindLinkWindow(DictionaryTitle));
        SendToDictionary(QStringLiteral("کتاب"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("کتاب"));
        QVERIFY(Prompt::asked().isEmpty());
    }

    void sendToMissingWindowTellsUser()
    {
        SendCopyData(QByteArray("x"), 0, QStringLiteral("Nobody Here"));
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().first().text.contains(QStringLiteral("Nobody Here.")));
        QCOMPARE(Prompt::asked().first().buttons, 16);
    }

    void sizeClamp()
    {
        QWidget w;
        ClampSizeProc(&w);
        QCOMPARE(w.minimumSize(), QSize(540, 470));
        QCOMPARE(w.maximumSize(), QSize(15000, 15000));
        QWidget larger;
        larger.setMinimumSize(600, 400);
        ClampSizeProc(&larger);
        QCOMPARE(larger.minimumSize(), QSize(600, 470));
    }

private:
    QTemporaryDir m_socketDir;
    QStringList m_cards;
};

QTEST_MAIN(TstDictionaryLink)
#include "tst_dictionarylink.moc"
