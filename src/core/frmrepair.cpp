#include "frmrepair.h"

#include "appstate.h"
#include "database.h"
#include "frmmsgbox.h"
#include "languagetext.h"
#include "platform/files/wholefile.h"
#include "platform/widgets/windowutils.h"
#include "windowlook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <unistd.h>

namespace {
const char *const CheckConnection = "quendal-repair";

struct Snapshot
{
    QStringList objects;        // "type name" of every table and index
    QMap<QString, qint64> rows; // rows of every table
};

QString quoted(QString identifier)
{
    identifier.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Runs fn on a connection of its own to file, closed afterwards, so that no query keeps the
// file open.
template <typename Fn> QString withConnection(const QString &file, Fn &&fn)
{
    QString error;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(CheckConnection));
        db.setDatabaseName(file);
        if (!db.open())
            error = db.lastError().text();
        else
            error = fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(CheckConnection));
    return error;
}

// The objects and row counts of a database; the rows are counted from the tables themselves,
// so a damaged index does not hide them.
QString snapshot(QSqlDatabase &db, Snapshot *s)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT type, name FROM sqlite_master WHERE type IN ('table','index') ORDER BY type, name")))
        return q.lastError().text();
    QStringList tables;
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        s->objects << type + QLatin1Char(' ') + name;
        if (type == QLatin1String("table"))
            tables << name;
    }
    if (q.lastError().isValid())
        return q.lastError().text();
    for (const QString &t : tables) {
        if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + quoted(t) + QStringLiteral(" NOT INDEXED")) ||
            !q.next())
            return q.lastError().text();
        s->rows.insert(t, q.value(0).toLongLong());
    }
    return QString();
}

bool syncFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(f.handle()) == 0;
}
} // namespace

FrmRepair::FrmRepair(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmRepair"));
    setWindowTitle(QStringLiteral("Repair"));
    setFixedSizeTwips(this, 3765, 1245);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::Box);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(tahomaFont(11.25));
    Label1->setGeometry(rect());

    QString text = GetLangText(QStringLiteral("%150%"));
    // Started from the command line, no interface texts are loaded yet.
    if (text == QLatin1String("??") || text.isEmpty())
        text = QStringLiteral("Repairing Database...\r\nPlease wait.");
    Label1->setText(text);
    applyFormBackColor(this);

    Timer1.setInterval(2000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &FrmRepair::timer1Tick);
    Timer2.setInterval(200);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &FrmRepair::timer2Tick);
    Timer1.start();
    centreOnScreen(this);
}

void FrmRepair::timer1Tick()
{
    Timer1.stop();
    const bool wasOpen = Database::isOpen();
    Database::CloseDB(true);
    m_compacted = CompactDatabase(Database::path());
    // The main window's shutdown still writes its place and the logged-out ids.
    if (wasOpen)
        Database::OpenDB();
    Timer2.start();
}

void FrmRepair::timer2Tick()
{
    Timer2.stop();
    if (!endsProgram)
        return;
    for (const char *name : {"FrmMain", "FrmFlash"}) {
        if (QWidget *w = FindForm(QLatin1String(name)))
            w->close();
    }
    close();
    QCoreApplication::quit();
}

bool FrmRepair::CompactDatabase(const QString &databasePath)
{
    const QString error = compact(databasePath);
    if (error.isEmpty())
        return true;
    ShowMsgBox(error, 64, QStringLiteral("Notice"));
    return false;
}

QString FrmRepair::compact(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    if (!info.isFile())
        return QStringLiteral("The database file %1 does not exist.").arg(databasePath);
    const QString scratch = info.absolutePath() + QLatin1Char('/') + QLatin1String(ScratchName);
    const QString backup = databasePath + QStringLiteral(".bak");
    // A scratch file left by an earlier failed repair goes first.
    for (const QString &f : {scratch, scratch + QStringLiteral("-wal"), scratch + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(f) && !QFile::remove(f))
            return QStringLiteral("Cannot delete %1.").arg(f);
    }

    Snapshot before;
    QString error = withConnection(databasePath, [&](QSqlDatabase &db) -> QString {
        QSqlQuery q(db);
        // Everything of the write-ahead log goes into the file, so nothing is left beside it.
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString e = snapshot(db, &before);
        if (!e.isEmpty())
            return e;
        if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
            return q.lastError().text();
        q.addBindValue(scratch);
        if (!q.exec())
            return q.lastError().text();
        return QString();
    });
    auto fail = [&](const QString &why) {
        QFile::remove(scratch);
        return QStringLiteral("The database was not repaired: %1\nThe database file was left as it was.")
            .arg(why);
    };
    if (!error.isEmpty())
        return fail(error);
    if (!before.rows.contains(QStringLiteral("flashcard")))
        return fail(QStringLiteral("%1 holds no flashcards database.").arg(databasePath));

    Snapshot after;
    error = withConnection(scratch, [&](QSqlDatabase &db) -> QString {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
            return q.lastError().text();
        QStringList problems;
        while (q.next())
            problems << q.value(0).toString();
        if (problems != QStringList{QStringLiteral("ok")})
            return QStringLiteral("the compacted copy is damaged (%1)")
                .arg(problems.join(QLatin1String("; ")));
        return snapshot(db, &after);
    });
    if (!error.isEmpty())
        return fail(error);
    if (after.objects != before.objects)
        return fail(QStringLiteral("the compacted copy lacks tables or indexes"));
    if (after.rows != before.rows)
        return fail(QStringLiteral("the compacted copy lacks rows"));
    if (!syncFile(scratch))
        return fail(QStringLiteral("cannot write %1").arg(scratch));
    // A log that is still there belongs to another connection: swapping now would lose it.
    const QFileInfo wal(databasePath + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0)
        return fail(QStringLiteral("the database is in use"));
    QFile::remove(wal.filePath());
    QFile::remove(databasePath + QStringLiteral("-shm"));

    // The old file keeps a second name until the new one has taken its place.
    QFile::remove(backup);
    if (::link(QFile::encodeName(databasePath).constData(), QFile::encodeName(backup).constData()) != 0 &&
        !WholeFile::copyFile(databasePath, backup))
        return fail(QStringLiteral("cannot keep a copy of the database as %1").arg(backup));
    if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(databasePath).constData()) !=
        0) {
        QFile::remove(backup);
        return QStringLiteral("The database was not repaired: it cannot be replaced.\n"
                              "The database file was left as it was; the compacted copy is %1.")
            .arg(scratch);
    }
    WholeFile::syncFolder(QFileInfo(databasePath).path());
    QFile::remove(backup);
    return QString();
}
