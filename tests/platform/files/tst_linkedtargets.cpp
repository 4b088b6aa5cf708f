// A write to a link lands where the link leads only where the system would follow that link for
// this user: a link another user put into a folder anyone may write to is refused, named. In the
// program's own folder no link is followed at all.
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

constexpr uid_t Someone = 4321; // a user other than the one running the test
} // namespace

class TstLinkedTargets : public QObject
{
    Q_OBJECT

private slots:
    void linkRule_data()
    {
        QTest::addColumn<bool>("shared");      // sticky, and anyone may write to it
        QTest::addColumn<bool>("foldersOwn");  // the folder belongs to the link's owner
        QTest::addColumn<bool>("someoneElse"); // the link is another user's
        QTest::addColumn<bool>("programs");    // the folder is the program's own (its data folder)
        QTest::addColumn<bool>("followed");
        QTest::newRow("own link in a shared folder") << true << false << false << false << true;
        QTest::newRow("another's link in a shared folder") << true << false << true << false << false;
        QTest::newRow("another's link in a plain folder") << false << false << true << false << true;
        QTest::newRow("the folder owner's link in a shared folder") << true << true << true << false << true;
        // What the program lays in its own folder replaces the link, never what it leads to.
        QTest::newRow("own link in the program's folder") << false << false << false << true << false;
    }

    void linkRule()
    {
        QFETCH(bool, shared);
        QFETCH(bool, foldersOwn);
        QFETCH(bool, someoneElse);
        QFETCH(bool, programs);
        QFETCH(bool, followed);
        if (someoneElse && ::geteuid() != 0)
            QSKIP("only the system's administrator can give a link to another user");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("private.qdt2"));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("private");
        earlier.close();
        const QString folder = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), shared ? 01777 : 0755), 0);
        if (foldersOwn)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), Someone, uid_t(-1)), 0);
        const QString link = folder + QStringLiteral("/lesson.qdt2");
        QVERIFY(QFile::link(target, link));
        if (someoneElse)
            QCOMPARE(::lchown(QFile::encodeName(link).constData(), Someone, uid_t(-1)), 0);

        WholeFile::setOwnFolder(programs ? folder : QString());
        const auto notOwn = qScopeGuard([] { WholeFile::setOwnFolder(QString()); });
        const WriteWatch watch;
        QCOMPARE(WholeFile::writeFile(link, "new"), followed || programs);
        QCOMPARE(contentOf(target), followed ? QByteArray("new") : QByteArray("private"));
        QCOMPARE(QFileInfo(link).isSymLink(), !programs);
        if (programs) {
            QCOMPARE(contentOf(link), QByteArray("new"));
        } else if (!followed) {
            QCOMPARE(watch.path(), link);
            QCOMPARE(watch.error(), EACCES);
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{"lesson.qdt2"});
        }
    }

    // In the program's own folder nothing is reached through a link at a folder on the way, the
    // last one or one higher up: a write there, or a folder made there, is refused and named, and
    // nothing lands where the link leads. Below a folder the user may link (a set's media kept on
    // another disk), and outside the program's folder, the link leads where the system leads.
    void ownFolderNeverReachedThroughLinks_data()
    {
        QTest::addColumn<QString>("linked"); // the folder inside the program's that is a link
        QTest::addColumn<QString>("target"); // what is written, inside the program's folder
        QTest::addColumn<bool>("folder");    // a folder is made there rather than a file
        QTest::addColumn<bool>("followed");
        QTest::newRow("the file's own folder") << "settings/languages"
                                               << "settings/languages/fa.dat" << false << false;
        QTest::newRow("a folder higher up") << "settings"
                                            << "settings/languages/fa.dat" << false << false;
        QTest::newRow("a folder made in it") << "settings"
                                             << "settings/languages" << true << false;
        QTest::newRow("a folder made at it") << "settings/languages"
                                             << "settings/languages" << true << false;
        QTest::newRow("a set's media kept elsewhere") << "media/(1)/image"
                                                      << "media/(1)/image/a.png" << false << true;
        QTest::newRow("the media store kept elsewhere") << "media"
                                                        << "media/(1)/image" << true << true;
    }

    void ownFolderNeverReachedThroughLinks()
    {
        QFETCH(QString, linked);
        QFETCH(QString, target);
        QFETCH(bool, folder);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("data"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(QFileInfo(own + QLatin1Char('/') + linked).path()) && QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, own + QLatin1Char('/') + linked));
        const QString path = own + QLatin1Char('/') + target;
        for (const bool programs : {true, false}) {
            WholeFile::setOwnFolder(programs ? own : QString(), {QStringLiteral("media")});
            const auto notOwn = qScopeGuard([] { WholeFile::setOwnFolder(QString()); });
            const WriteWatch watch;
            const bool made = WholeFile::makeFolder(folder ? path : QFileInfo(path).path()) &&
                              (folder || WholeFile::writeFile(path, "laid"));
            QCOMPARE(made, followed || !programs);
            if (!made) {
                QCOMPARE(watch.error(), ELOOP);
                QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                         QStringList());
            } else if (!folder) {
                QCOMPARE(contentOf(path), QByteArray("laid"));
            }
        }
    }
};

QTEST_MAIN(TstLinkedTargets)
#include "tst_linkedtargets.moc"
