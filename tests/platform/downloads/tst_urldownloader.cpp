#include "platform/downloads/urldownloader.h"
#include "support/fakehttpserver.h"
#include "support/hangguard.h"

#include <QSignalSpy>
#include <QtTest>

class TstUrlDownloader : public QObject
{
    Q_OBJECT

    FakeHttpServer server{[](const QString &target) -> FakeHttpServer::Response {
        if (target == QLatin1String("/hang"))
            return {200, {}, true};
        if (target.startsWith(QLatin1String("/file")))
            return {200, QByteArray("caf\xc3\xa9 ") + target.toLatin1(), false};
        if (target == QLatin1String("/big"))
            return {200, QByteArray(200000, 'x'), false};
        if (target == QLatin1String("/endless"))
            return {200, {}, false, true};
        if (target == QLatin1String("/toolarge"))
            return {200, QByteArray(UrlDownloader::MaxReplyBytes + 1, 'x'), false};
        return {404, "not here", false};
    }};

private Q_SLOTS:
    void initTestCase() { QVERIFY(server.isListening()); }

    // Each read ends in one Complete: the bytes and their text after a success, both empty after
    // an error status, a refused connection or a reply past the bound (announced, or without
    // end); the key leaves the pending list.
    void completes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("found") << "/file1" << QByteArray("caf\xc3\xa9 /file1");
        QTest::newRow("error status") << "/missing" << QByteArray();
        QTest::newRow("nobody listening") << "closed" << QByteArray();
        QTest::newRow("reply without end") << "/endless" << QByteArray();
        QTest::newRow("reply past the bound") << "/toolarge" << QByteArray();
    }
    void completes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, data);
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const QString url = path == QLatin1String("closed")
                                ? QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort())
                                : server.base() + path;
        closed.close();
        UrlDownloader d;
        QSignalSpy done(&d, &UrlDownloader::Complete);
        d.start(url, 0, QStringLiteral("k"));
        QVERIFY(d.isPending(QStringLiteral("k")));
        QVERIFY(done.wait(60000));
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toString(), url);
        QCOMPARE(done.at(0).at(2).toString(), QStringLiteral("k"));
        QCOMPARE(done.at(0).at(3).toByteArray(), data);
        QCOMPARE(done.at(0).at(1).toString(), QString::fromUtf8(data));
        QVERIFY(!d.isPending(QStringLiteral("k")));
    }

    // A second read under a pending key cancels the first, which never reports; other keys run
    // side by side, and the URL is the key when none is given.
    void sameKeyCancels()
    {
        UrlDownloader d;
        QSignalSpy done(&d, &UrlDownloader::Complete);
        d.start(server.base() + QStringLiteral("/hang"), 0, QStringLiteral("a"));
        d.start(server.base() + QStringLiteral("/file2"));
        d.start(server.base() + QStringLiteral("/file3"), 0, QStringLiteral("a"));
        QCOMPARE(d.pendingCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, HangGuardMs);
        QTest::qWait(100);
        QCOMPARE(done.size(), 2);
        QStringList keys;
        for (const auto &args : done)
            keys << args.at(2).toString() + QLatin1Char('=') + args.at(3).toByteArray();
        keys.sort();
        QCOMPARE(keys, QStringList({QString::fromUtf8("a=caf\xc3\xa9 /file3"),
                                    server.base() + QString::fromUtf8("/file2=caf\xc3\xa9 /file2")}));
        QCOMPARE(d.pendingCount(), 0);
    }

    // Only web addresses are read: a file address starts nothing and reports nothing.
    void localFileIsNotRead()
    {
        UrlDownloader d;
        QSignalSpy done(&d, &UrlDownloader::Complete);
        d.start(QStringLiteral("file:///etc/hostname"), 0, QStringLiteral("f"));
        QVERIFY(!d.isPending(QStringLiteral("f")));
        QTest::qWait(50);
        QCOMPARE(done.size(), 0);
    }

    // Progress reports the bytes so far and the size the server announced.
    void progress()
    {
        UrlDownloader d;
        QSignalSpy done(&d, &UrlDownloader::Complete);
        QSignalSpy progress(&d, &UrlDownloader::Progress);
        d.start(server.base() + QStringLiteral("/big"), 0, QStringLiteral("p"));
        QVERIFY(done.wait(5000));
        QVERIFY(!progress.isEmpty());
        const QList<QVariant> last = progress.last();
        QCOMPARE(last.at(1).toString(), QStringLiteral("p"));
        QCOMPARE(last.at(2).toLongLong(), qint64(200000));
        QCOMPARE(last.at(3).toLongLong(), qint64(200000));
        QCOMPARE(last.at(4).toInt(), 200);
        QCOMPARE(done.at(0).at(3).toByteArray().size(), 200000);
    }
};

QTEST_MAIN(TstUrlDownloader)
#include "tst_urldownloader.moc"
