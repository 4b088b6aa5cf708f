// A write to a link lands where the link leads only where the system would follow that link for
// this user: a link another user put into a folder anyone may write to is refused, named.
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"

#include <QDir>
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
};

QTEST_MAIN(TstLinkedTargets)
#include "tst_linkedtargets.moc"
