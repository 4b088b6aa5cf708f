#include "support/nonplainfile.h"
#include "support/shippedlanguage.h"
#include "support/temporaryfolder.h"
#include "support/testdatafolder.h"
#include "support_imports.h"
#include "support_setfiles.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmprogress.h"
#include "core/settingsstore.h"
#include "library/userstore.h"
#include "platform/processes/shellapp.h"
#include "setfiles/archiveunpack.h"
#include "setfiles/backupfileimport.h"
#include "setfiles/backupfilev1import.h"
#include "setfiles/importentry.h"
#include "setfiles/importfolder.h"
#include "setfiles/importlimits.h"
#include "setfiles/outsideconverter.h"
#include "setfiles/phoneprogressimport.h"
#include "setfiles/setfileimport.h"
#include "setfiles/setfilev1import.h"
#include "setfiles/setfilev2.h"
#include "platform/widgets/textdirection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

using namespace SetFileTest;

namespace {
// A tar holding one file of realSize bytes of which only data, at its start, is stored: the rest
// is a hole, as GNU tar keeps a file that is mostly holes (pax sparse format 0.1).
QByteArray sparseTar(const QByteArray &name, qint64 realSize, const QByteArray &data)
{
    const auto header = [](const QByteArray &entryName, char type, qint64 size) {
        QByteArray h(512, '\0');
        const auto put = [&h](int at, const QByteArray &v) {
            std::memcpy(h.data() + at, v.constData(), size_t(v.size()));
        };
        put(0, entryName.left(99));
        put(100, "0000644");
        put(108, "0000000");
        put(116, "0000000");
        put(124, QByteArray::number(size, 8).rightJustified(11, '0'));
        put(136, "00000000000");
        put(148, "        ");
        h[156] = type;
        put(257, "ustar");
        put(263, "00");
        int sum = 0;
        for (const char c : std::as_const(h))
            sum += uchar(c);
        put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0' + ' ');
        return h;
    };
    const auto padded = [](QByteArray b) {
        b.resize((b.size() + 511) / 512 * 512, '\0');
        return b;
    };
    // "length key=value\n", the length counting itself.
    const auto record = [](const QByteArray &keyValue) {
        qsizetype length = keyValue.size() + 3;
        for (;;) {
            const QByteArray r = QByteArray::number(length) + ' ' + keyValue + '\n';
            if (r.size() == length)
                return r;
            length = r.size();
        }
    };
    const QByteArray pax = record("GNU.sparse.size=" + QByteArray::number(realSize)) +
                           record("GNU.sparse.numblocks=1") +
                           record("GNU.sparse.map=0," + QByteArray::number(data.size()));
    return header("PaxHeaders/" + name, 'x', pax.size()) + padded(pax) + header(name, '0', data.size()) +
           padded(data) + QByteArray(1024, '\0');
}

// The ids a converter stand-in wrote into a folder, one file each.
QList<qint64> idsIn(const QString &folder)
{
    QList<qint64> ids;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &f : files)
        ids << readAll(QDir(folder).filePath(f)).trimmed().toLongLong();
    return ids;
}

QString alive(const QList<qint64> &ids)
{
    QStringList out;
    for (qint64 id : ids) {
        if (IsProcessAlive(id))
            out << QString::number(id);
    }
    return out.join(QLatin1Char(' '));
}

// Ends what a test's converter left, so that a failing test leaves nothing running either (never
// this process, which a converter run without a keeper has for its parent).
void endAll(const QList<qint64> &ids)
{
    for (qint64 id : ids) {
        if (id > 1 && id != QCoreApplication::applicationPid() && IsProcessAlive(id))
            ::kill(pid_t(id), SIGKILL);
    }
}

// Converter stand-ins write their process id, their keeper's (their parent's) and those of the
// processes they start into the folder d; each waits until its child has written its own.
QByteArray standIn(const QString &ids, const QByteArray &body)
{
    return "d='" + QFile::encodeName(ids) + "'\necho $$ > \"$d/converter\"\necho $PPID > \"$d/keeper\"\n" +
           body;
}
const QByteArray Child = "sh -c 'echo $$ > \"$0/child\"; exec sleep 300' \"$d\"";
const QByteArray WaitForChild = "while [ ! -s \"$d/child\" ]; do sleep 0.01; done";

// The cases run in a process of their own (see main).
int innerConversion();
int innerFullDisk();
} // namespace

class TstImportBounds : public QObject
{
    Q_OBJECT

    // The system's temporary folder while an import runs, watched for what the import leaves.
    ImportTemporaryFolder m_tmp;
    QString tmpFolder() const { return m_tmp.path(); }
    void importFile(const QString &file) { m_tmp.importFile(file); }

private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        QCOMPARE(m_tmp.left(), QStringList{QStringLiteral("tmp")});
    }

    void oversizedFiles_data();
    void oversizedFiles();
    void notPlainFiles_data();
    void notPlainFiles();
    void archiveBounds_data();
    void archiveBounds();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void fullDisk();
    void converterOutput_data();
    void converterOutput();
    void converterProcesses_data();
    void converterProcesses();
    void programEndsWhileConverting();
    void killedImportsSwept();
};

// A set or backup file larger than the limit is refused before it is read, whichever reader it
// goes to and wherever it comes from, and the message says the limit; the converter's is removed.
void TstImportBounds::oversizedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from"); // "file", "archive" or "converter"
    QTest::newRow("set file") << "words.qdp2"
                              << "file";
    QTest::newRow("backup") << "words.qdt2"
                            << "file";
    QTest::newRow("version-1 set file") << "words.qdp"
                                        << "file";
    QTest::newRow("version-1 backup") << "words.qdt"
                                      << "file";
    QTest::newRow("set file in an archive") << "words.qdp2"
                                            << "archive";
    QTest::newRow("the converter's set file") << "words.ldf"
                                              << "converter";
}

void TstImportBounds::oversizedFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, from);
    QTemporaryDir out;
    // Whole files of their kinds, which are read when no limit stands in the way.
    const QByteArray bytes = name.endsWith(QLatin1String(".qdt2")) ? tinyBackup() : smallSetFile();
    QString path = out.filePath(name);
    writeFile(path, bytes);
    if (from == QLatin1String("archive")) {
        path = out.filePath(QStringLiteral("words.zip"));
        QVERIFY(writeArchive(path, "zip", {{name, bytes}}));
    }
    TestDataFolder data;
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    if (from == QLatin1String("converter")) {
        const QString setFile = out.filePath(QStringLiteral("template.qdp2"));
        writeFile(setFile, bytes);
        SetDataValue(QLatin1String(OutsideConverter::PathSetting),
                     writeConverter(out.path(), convertingBody(setFile)));
    }
    ScopedLimits limits;
    limits->maxSetFileBytes = bytes.size() - 1;
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(path);

    QString said = QStringLiteral("The file is larger than %1, the largest set or backup file this program "
                                  "reads. Nothing was imported.")
                       .arg(ImportLimits::sizeText(bytes.size() - 1));
    if (from == QLatin1String("archive"))
        said += QLatin1Char('\n') + name;
    // A file read alone is named above the reason, whole.
    if (from == QLatin1String("file"))
        said = isolatePath(path) + QLatin1Char('\n') + said;
    // The converter's set file goes, and the message names the converter's input.
    if (from == QLatin1String("converter"))
        said = QStringLiteral("The converter wrote a set file larger than %1, the most this program reads; "
                              "that file was removed, and nothing was imported from:\n")
                   .arg(ImportLimits::sizeText(bytes.size() - 1)) +
               name;
    QCOMPARE(messages(), QStringList{said});
    QCOMPARE(databaseState(), before);
    QCOMPARE(flow->setsNamed, 0);
}

// A pipe, a link to a device or a folder chosen as a file to import is refused by name before it
// is opened, whichever reader or the converter it would go to: a pipe would hold the program in
// open() for good, a device be read without end. Each reader, too, takes nothing but a plain file,
// wherever the path comes from (a converter may leave a pipe or a link for its set file).
void TstImportBounds::notPlainFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("toReader"); // straight to its reader, not through the import entry
    QTest::addColumn<QString>("said");
    for (const char *kind : {"pipe", "device"}) {
        for (const char *name : {"s.qdp", "s.qdp2", "s.qdt", "b.qdt2", "w.zip", "n.ldf"})
            QTest::addRow("%s %s", kind, name)
                << kind << name << false << QStringLiteral("notafile\n") + name;
        const QString damaged = QStringLiteral("??\nsetfiledamaged"); // "%192%"
        QTest::addRow("%s version-1 set file to its reader", kind) << kind << "s.qdp" << true << damaged;
        QTest::addRow("%s set file to its reader", kind) << kind << "s.qdp2" << true << damaged;
        QTest::addRow("%s version-1 backup to its reader", kind) << kind << "s.qdt" << true << damaged;
        QTest::addRow("%s backup to its reader", kind) << kind << "b.qdt2" << true << "setfiledamaged";
        QTest::addRow("%s phone progress to its reader", kind)
            << kind << "p.qdj" << true << "??\nphoneprogressunread\np.qdj"; // "%100%"
        QTest::addRow("%s archive to its reader", kind) << kind << "w.zip" << true << "archive";
    }
    QTest::newRow("folder") << "folder"
                            << "s.qdp" << false << "notafile\ns.qdp";
}

void TstImportBounds::notPlainFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, toReader);
    QFETCH(QString, said);
    QTemporaryDir out;
    const QString path = out.filePath(name);
    QVERIFY(makeNonPlainFile(kind, path));
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    // A converter that would take anything.
    SetDataValue(QLatin1String(OutsideConverter::PathSetting), writeConverter(out.path(), "cat \"$1\""));
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    if (!toReader) {
        importFile(path);
    } else if (said == QLatin1String("archive")) {
        QTemporaryDir folder;
        QCOMPARE(int(ArchiveUnpack::unpack(path, folder.path()).failure),
                 int(ArchiveUnpack::Failure::Unreadable));
        return;
    } else if (name.endsWith(QLatin1String(".qdj"))) {
        PhoneProgressImport::ImportPhoneProgress(path);
    } else {
        using Reader = ImportEntry::Reader;
        switch (ImportEntry::readerFor(path)) {
        case Reader::SetFileV1:
            SetFileV1Import::ReadSetFileV1(path);
            break;
        case Reader::SetFileV2:
            SetFileImport::ReadSetFileV2(path);
            break;
        case Reader::BackupFileV1:
            BackupFileV1Import::ReadBackupFileV1(path);
            break;
        default:
            BackupFileImport::ImportBackupFile(path);
            break;
        }
    }
    QCOMPARE(messages(), QStringList{said});
    QCOMPARE(databaseState(), before);
    QCOMPARE(flow->setsNamed, 0);
}

// Archives that would fill the temporary folder stop with a message that says the bound they
// met; what was unpacked is gone and nothing is stored. Among them the real ones: a 10 KB
// sparse tar named .mqz holding a 100 GB set file, 49 bytes of mtree text named .zip, and a zip
// of zeros.
void TstImportBounds::archiveBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("archive"); // empty: the files below, zipped
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("said");
    const QByteArray set = smallSetFile();
    QTest::newRow("sparse tar of 100 GB")
        << "huge.mqz" << sparseTar("huge.qdp2", qint64(100) << 30, set.left(18)) << QStringList() << "total"
        << "Unpacked, the archive would take more than 1 MB, the most this program unpacks.";
    QTest::newRow("mtree text") << "lines.zip"
                                << QByteArray("#mtree\n./huge.qdp2 type=file size=107374182400\n")
                                << QStringList() << "total"
                                << "The archive could not be unpacked.";
    QTest::newRow("zip of zeros") << "zeros.zip" << QByteArray() << QStringList{"zeros.qdp2"} << "ratio"
                                  << "more than 10 times its size plus 64 kB";
    QTest::newRow("too many entries")
        << "many.zip" << QByteArray() << QStringList{"a.qdp2", "b.qdp2", "c.qdp2", "d.qdp2"} << "entries"
        << "The archive holds more than 3 files and folders";
    QTest::newRow("too little free space")
        << "words.zip" << QByteArray() << QStringList{"words.qdp2"} << "space"
        << "(1 EB is kept free)";
}

void TstImportBounds::archiveBounds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, files);
    QFETCH(QString, bound);
    QFETCH(QString, said);
    QTemporaryDir out;
    const QString path = out.filePath(name);
    if (archive.isEmpty()) {
        QList<Entry> entries;
        for (const QString &f : std::as_const(files))
            entries << Entry{f, bound == QLatin1String("ratio") ? QByteArray(4 << 20, '\0') : smallSetFile()};
        QVERIFY(writeArchive(path, "zip", entries));
    } else {
        writeFile(path, archive);
    }
    QVERIFY(QFileInfo(path).size() < 20000);

    TestDataFolder data;
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    ScopedLimits limits;
    limits->maxUnpackedBytes = ImportLimits::MiB;
    if (bound == QLatin1String("ratio")) {
        limits->maxUnpackedBytes = 16 * ImportLimits::MiB;
        limits->maxRatio = 10;
        limits->ratioFreeBytes = 64 * 1024;
    } else if (bound == QLatin1String("entries")) {
        limits->maxEntries = 3;
    } else if (bound == QLatin1String("space")) {
        limits->freeSpaceReserve = qint64(1) << 60;
    }
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(path);

    QCOMPARE(messages().size(), 1);
    QVERIFY2(messages().first().contains(said), qPrintable(messages().first()));
    QVERIFY(messages().first().endsWith(QLatin1Char('\n') + name));
    QCOMPARE(databaseState(), before);
}

// An archive of too many entries, or whose headers give too many bytes, is refused before a file
// is written, however far in the last entry stands.
void TstImportBounds::refusedBeforeWriting_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<int>("failure");
    QTest::newRow("entries") << "entries" << int(ArchiveUnpack::Failure::TooManyEntries);
    QTest::newRow("total") << "total" << int(ArchiveUnpack::Failure::TooLarge);
}

void TstImportBounds::refusedBeforeWriting()
{
    QFETCH(QString, bound);
    QFETCH(int, failure);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("sets.zip"));
    QList<Entry> entries;
    for (const char *name : {"a.qdp2", "b.qdp2", "c.qdp2", "d.qdp2"})
        entries << Entry{QString::fromLatin1(name), smallSetFile()};
    entries << Entry{QStringLiteral("last.bin"),
                     QByteArray(bound == QLatin1String("total") ? 2 << 20 : 10, 'x')};
    QVERIFY(writeArchive(path, "zip", entries));
    ScopedLimits limits;
    limits->maxEntries = 4;
    if (bound == QLatin1String("total")) {
        limits->maxEntries = 10;
        limits->maxUnpackedBytes = ImportLimits::MiB;
    }
    QTemporaryDir folder;
    QCOMPARE(int(ArchiveUnpack::unpack(path, folder.path()).failure), failure);
    QCOMPARE(tree(folder.path()), QStringList());
}

// A full disk while unpacking (a write the system takes only in part) fails the import with a
// message, stores nothing and leaves nothing. The temporary folder is a small file system of its
// own, mounted for a process of this test in a namespace of its own where the system allows one.
void TstImportBounds::fullDisk()
{
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("words.zip"));
    QByteArray sound(600 * 1024, '\0');
    for (qsizetype i = 0; i < sound.size(); ++i)
        sound[i] = char((i * 7919 + i / 251) % 251); // compresses poorly
    QVERIFY(writeArchive(archivePath, "zip",
                         {{QStringLiteral("words.qdp2"), smallSetFile()},
                          {QStringLiteral("words_Files/image/qnImageAAAAAAAAAAAAAAAA.png"), sound}}));
    const QString small = out.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(small));

    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENDAL_TEST_ARCHIVE"), archivePath);
    env.insert(QStringLiteral("QUENDAL_TEST_TMP"), small);
    env.insert(QStringLiteral("TMPDIR"), out.path()); // for the inner test's data folder
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    inner.start(
        QStringLiteral("unshare"),
        {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral(
             "mount -t tmpfs -o size=256k quendal \"$1\" && echo mounted && exec \"$2\" --inner fulldisk"),
         QStringLiteral("sh"), small, QCoreApplication::applicationFilePath()});
    QVERIFY(inner.waitForFinished(120000));
    const QString said = QString::fromUtf8(inner.readAllStandardOutput());
    if (!said.startsWith(QLatin1String("mounted")))
        QSKIP(qPrintable(QStringLiteral("no file system of its own here: ") + said.left(200)));
    QCOMPARE(inner.exitCode(), 0);
    QCOMPARE(said.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("mounted"), QStringLiteral("message: archivewritefailed|words.zip"),
                          QStringLiteral("stored: nothing"), QStringLiteral("left: nothing")}));
}

// The converter's set file is bounded too: one it writes whole but too large, also a sparse one of
// 100 GB, is refused and removed, the input named; one that keeps growing stops the converter and
// is removed.
void TstImportBounds::converterOutput_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("said");
    QTest::newRow("written whole") << QByteArray("head -c 3000 /dev/zero > \"${1%.*}.qdp2\"")
                                   << "converteroutputlarge\nnotes.ldf";
    QTest::newRow("a byte too large")
        << QByteArray("head -c 2001 /dev/zero > \"${1%.*}.QDP\"") << "converteroutputlarge\nnotes.ldf";
    QTest::newRow("sparse, 100 GB") << QByteArray("truncate -s 100G \"${1%.*}.qdp2\"")
                                    << "converteroutputlarge\nnotes.ldf";
    QTest::newRow("growing")
        << QByteArray("while :; do head -c 1000 /dev/zero >> \"${1%.*}.qdp2\"; sleep 0.01; done")
        << "convertertoolarge\nnotes.ldf";
}

void TstImportBounds::converterOutput()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, said);
    QTemporaryDir out;
    const QString input = out.filePath(QStringLiteral("notes.ldf"));
    writeFile(input, "foreign cards");
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    SetDataValue(QLatin1String(OutsideConverter::PathSetting), writeConverter(out.path(), body));
    SetDataValue(QLatin1String(OutsideConverter::TimeoutSetting), 60);
    ScopedLimits limits;
    limits->maxSetFileBytes = 2000;
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(input);
    QCOMPARE(messages(), QStringList{said});
    QCOMPARE(databaseState(), before);
    // Nothing the converter wrote stays beside its input.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("convert flashcards"), QStringLiteral("notes.ldf")}));
}

// Nothing the converter started outlives the conversion: not a background child of a converter
// that exits, not one that left its session or lost its parent, not the converter and what it
// started when the time-out passes or the user cancels. A cancel ends the conversion at once.
void TstImportBounds::converterProcesses_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("said");
    QTest::newRow("background child, converter exits")
        << Child + " &\n" + WaitForChild + "\nexit 0" << 60 << false << "converternooutput\nnotes.ldf";
    QTest::newRow("child in a session of its own") << "setsid " + Child + " &\n" + WaitForChild + "\nexit 0"
                                                   << 60 << false << "converternooutput\nnotes.ldf";
    QTest::newRow("orphaned grandchild") << "( " + Child + " & )\n" + WaitForChild + "\nexit 0" << 60 << false
                                         << "converternooutput\nnotes.ldf";
    QTest::newRow("time-out") << "setsid " + Child + " &\n" + WaitForChild + "\nexec sleep 300" << 1 << false
                              << "convertertimeout\nnotes.ldf";
    QTest::newRow("cancel") << "setsid " + Child + " &\n" + WaitForChild + "\nexec sleep 300" << 60 << true
                            << QString();
}

void TstImportBounds::converterProcesses()
{
    QFETCH(QByteArray, body);
    QFETCH(int, timeout);
    QFETCH(bool, cancel);
    QFETCH(QString, said);
    QTemporaryDir out;
    const QString ids = out.filePath(QStringLiteral("ids"));
    QVERIFY(QDir().mkpath(ids));
    const QString input = out.filePath(QStringLiteral("notes.ldf"));
    writeFile(input, "foreign cards");
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    SetDataValue(QLatin1String(OutsideConverter::PathSetting),
                 writeConverter(out.path(), standIn(ids, body)));
    SetDataValue(QLatin1String(OutsideConverter::TimeoutSetting), timeout);
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);

    // The user presses Cancel once the converter and its child run.
    QTimer user;
    user.setInterval(20);
    bool cancelled = false;
    connect(&user, &QTimer::timeout, this, [&] {
        if (!QFileInfo(QDir(ids).filePath(QStringLiteral("child"))).size())
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<FrmProgress *>(w);
            if (progress && progress->isVisible()) {
                cancelled = true;
                progress->CmdCancel->click();
                user.stop();
            }
        }
    });
    if (cancel)
        user.start();
    importFile(input);

    const QList<qint64> started = idsIn(ids);
    QCOMPARE(started.size(), 3);
    const QString left = alive(started);
    endAll(started);
    QCOMPARE(left, QString());
    // A cancel not taken at once would have run into the time-out, which says so.
    QCOMPARE(messages(), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(cancelled, cancel);
}

// When the program ends while the converter runs (here, killed outright), the converter and
// what it started end too.
void TstImportBounds::programEndsWhileConverting()
{
    QTemporaryDir out;
    const QString ids = out.filePath(QStringLiteral("ids"));
    QVERIFY(QDir().mkpath(ids));
    const QString input = out.filePath(QStringLiteral("notes.ldf"));
    writeFile(input, "foreign cards");
    const QString converter = writeConverter(
        out.path(), standIn(ids, "setsid " + Child + " &\n" + WaitForChild + "\nexec sleep 300"));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENDAL_TEST_CONVERTER"), converter);
    env.insert(QStringLiteral("QUENDAL_TEST_INPUT"), input);
    env.insert(QStringLiteral("TMPDIR"), out.path()); // for its data folder, which a kill leaves
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--inner"), QStringLiteral("conversion")});
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(idsIn(ids).size(), 3, 120000);
    const QList<qint64> started = idsIn(ids);
    const auto leaveNothing = qScopeGuard([&] { endAll(started); });
    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(alive(started), QString(), 120000);
}

// At start the folders of imports that were killed go: this user's import folders whose lock
// nobody holds. An import's folder in use, one without a lock however old (nothing shows it is
// the program's) and other folders stay.
void TstImportBounds::killedImportsSwept()
{
    const TemporaryFolderAt tmp(tmpFolder());
    const QDir temp(tmpFolder());
    const auto make = [&](const QString &name, bool lock) {
        QVERIFY(temp.mkpath(name + QStringLiteral("/words_Files")));
        writeFile(temp.filePath(name + QStringLiteral("/words.qdp2")), "set");
        if (lock)
            writeFile(temp.filePath(name + QStringLiteral("/.lock")), QByteArray());
    };
    make(QStringLiteral("quendal-import-killed"), true);
    make(QStringLiteral("quendal-import-old"), false);
    make(QStringLiteral("quendal-import-new"), false);
    make(QStringLiteral("quendal-import-busy12"), true);
    make(QStringLiteral("other-program"), true);
    const timeval twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    QCOMPARE(::utimes(QFile::encodeName(temp.filePath(QStringLiteral("quendal-import-old"))).constData(),
                      twoHoursAgo),
             0);
    // Another copy of the program importing: it holds its folder's lock.
    const int held =
        ::open(QFile::encodeName(temp.filePath(QStringLiteral("quendal-import-busy12/.lock"))).constData(),
               O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    auto running = std::make_unique<ImportFolder>();
    QVERIFY(running->isValid());

    ImportFolder::sweep();
    QStringList left = temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    left.removeAll(QFileInfo(running->path()).fileName());
    QCOMPARE(left, (QStringList{QStringLiteral("other-program"), QStringLiteral("quendal-import-busy12"),
                                QStringLiteral("quendal-import-new"), QStringLiteral("quendal-import-old")}));
    running.reset();
    ::close(held);
    ImportFolder::sweep(); // the other copy is done
    QCOMPARE(temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("other-program"), QStringLiteral("quendal-import-new"),
                          QStringLiteral("quendal-import-old")}));
    for (const QString &name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(temp.filePath(name)).removeRecursively();
}

namespace {
// A conversion that runs until this process is killed.
int innerConversion()
{
    TestDataFolder data;
    SetDataValue(QLatin1String(OutsideConverter::PathSetting),
                 qEnvironmentVariable("QUENDAL_TEST_CONVERTER"));
    OutsideConverter::convert(qEnvironmentVariable("QUENDAL_TEST_INPUT"));
    return 1;
}

// An import of an archive into a temporary folder too small for it; prints what came of it.
int innerFullDisk()
{
    const QString small = qEnvironmentVariable("QUENDAL_TEST_TMP");
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    // The bound on free space would refuse the archive before a byte is written.
    ImportLimits::active().checkFreeSpace = false;
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    {
        const TemporaryFolderAt tmp(small);
        QString path = qEnvironmentVariable("QUENDAL_TEST_ARCHIVE");
        ImportEntry::ImportSetFile(path);
    }
    QTextStream said(stdout);
    for (const QString &m : messages())
        said << "message: " << QString(m).replace(QLatin1Char('\n'), QLatin1Char('|')) << '\n';
    said << "stored: " << (databaseState() == before ? "nothing" : "something") << '\n';
    const QStringList left = tree(small);
    said << "left: " << (left.isEmpty() ? QStringLiteral("nothing") : left.join(QLatin1Char(' '))) << '\n';
    return 0;
}
} // namespace

// "--inner <case>" runs one of the cases above that need a process of their own.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc == 3 && qstrcmp(argv[1], "--inner") == 0) {
        if (qstrcmp(argv[2], "conversion") == 0)
            return innerConversion();
        if (qstrcmp(argv[2], "fulldisk") == 0)
            return innerFullDisk();
        return 2;
    }
    TstImportBounds tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_importbounds.moc"
