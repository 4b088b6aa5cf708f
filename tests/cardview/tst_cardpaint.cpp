// The picture editor's hand-offs: each picture handed to the editor is a working copy of its own,
// a card takes back only the picture handed out for it, and a save read while the editor may still
// be writing it is waited for, or said to be unreadable.
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cardview/cardbutton.h"
#include "cardview/cardmediacommands.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/languagetext.h"
#include "platform/pictures/picture.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/waitforprogram.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>

namespace {
QString rtfOf(const QString &plain)
{
    return QStringLiteral("{\\rtf1\\ansi ") + plain + QLatin1Char('}');
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray pictureBytes(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "png") ? bytes : QByteArray();
}
} // namespace

class TstCardPaint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    QTemporaryDir m_files;
    QStringList m_picked;
    QStringList m_asked;
    // Answers each message asked (its text), after it is recorded; No when unset.
    std::function<int(const QString &)> m_answer;
    QString m_menuItem;

    QString outside(const QString &name) const { return m_files.filePath(name); }

    // A card whose side A has a picture of its own of that colour, stored from a PNG file.
    int cardWithPicture(FlashCard &view, const QColor &colour)
    {
        const int id = storeCard(QStringLiteral("house"), rtfOf(QStringLiteral("house")));
        loadSide(view, id);
        const QString file = outside(QStringLiteral("picked%1.png").arg(id));
        if (!writeBytes(file, pictureBytes(20, 10, colour)))
            return 0;
        m_picked << file;
        m_menuItem = QStringLiteral("AddImageMnu");
        view.CmdAddImage->click();
        return id;
    }

    static void loadSide(FlashCard &view, int id)
    {
        FlashCardSide side = FlashCardRecord::load(id)->side(0);
        side.reveal = true;
        side.silent = true;
        ShowFlashCardSide(view, side);
    }

    static QString storedPicture(int id)
    {
        const QString name = cardValue(id, QStringLiteral("qnImage")).toString();
        return name.isEmpty() ? QString()
                              : MediaStore::filePath(appState().LibraryId(), MediaStore::Image, name);
    }

    // Makes the picture editor a stand-in that hands the picture to a window of its own and
    // returns at once: it notes each file it is given, one a line, in the log returned.
    QString handOffEditor(const QString &name)
    {
        const QString log = outside(name + QStringLiteral(".log"));
        const QString script = outside(name + QStringLiteral(".sh"));
        if (!writeBytes(script, "#!/bin/sh\necho \"$1\" >> \"" + log.toUtf8() + "\"\n"))
            return QString();
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        appState().EditImageProgram = script;
        return log;
    }

    // The paint command on the side shown.
    void paint(FlashCard &view)
    {
        m_menuItem = QStringLiteral("MnuPaintToFlashCard");
        view.CmdAddImage->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(openCardViewData(m_data) > 0);
        useShippedLanguage(QStringLiteral("en"));
        appState().MaxImageFileSize = 1000000;
        CardMediaCommands::setSaveWaitTime(2500);
    }

    void cleanupTestCase()
    {
        Prompt::setAnswerer({});
        appState().EditImageProgram.clear();
        m_data.reset();
    }

    void init()
    {
        m_asked.clear();
        m_answer = nullptr;
        Prompt::setAnswerer([this](const Prompt::Question &q) -> QVariant {
            switch (q.kind) {
            case Prompt::Modal:
                return q.text == QLatin1String("AImageMnu") ? QVariant(m_menuItem) : QVariant();
            case Prompt::OpenFile:
                return m_picked.isEmpty() ? QString() : m_picked.takeFirst();
            default:
                m_asked << q.text;
                return m_answer ? m_answer(q.text) : 7;
            }
        });
    }

    // Leaving a hand-off (No), the user is told that what is saved in the editor afterwards does
    // not come to the card: it does not, and the next start keeps it apart.
    void handOffLeft()
    {
        const QString log = handOffEditor(QStringLiteral("left"));
        RecordingHost host;
        FlashCard view(&host);
        const int id = cardWithPicture(view, Qt::red);
        QVERIFY(id > 0);
        const QByteArray before = bytesOf(storedPicture(id));
        paint(view);
        appState().EditImageProgram.clear();
        QCOMPARE(m_asked, QStringList{GetLangText(QStringLiteral("imageeditorhandedoff"))});
        QVERIFY2(m_asked.first().contains(QLatin1String("afterwards does not come to the card")),
                 qPrintable(m_asked.first()));
        const QString copy = QString::fromUtf8(bytesOf(log)).trimmed();
        QVERIFY(writeBytes(copy, pictureBytes(16, 12, Qt::green)));
        loadSide(view, id);
        QCOMPARE(bytesOf(storedPicture(id)), before);
        const QStringList kept = CardMediaCommands::clearEditorCopies();
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(kept.first()), pictureBytes(16, 12, Qt::green));
        QVERIFY(QFile::remove(kept.first()));
    }

    // An editor's window that saves again after the user said Yes: each later save reaches the
    // card while it is shown. Once the card is left, a save there reaches it no more, and the next
    // start keeps it apart in the data folder and says where, rather than clearing it.
    void laterSavesReachTheCard()
    {
        const QString log = outside(QStringLiteral("again.log"));
        const QString script = outside(QStringLiteral("again.sh"));
        const QByteArray saves[] = {pictureBytes(16, 12, Qt::green), pictureBytes(30, 20, Qt::blue),
                                    pictureBytes(24, 18, Qt::yellow)};
        QStringList flags;
        QByteArray background;
        for (int i = 0; i < 3; ++i) {
            const QString save = outside(QStringLiteral("save%1.png").arg(i));
            flags << outside(QStringLiteral("go%1").arg(i));
            QVERIFY(writeBytes(save, saves[i]));
            // Each save waits for the test to ask for it (for at most a minute).
            background += "n=0; while [ ! -e \"" + flags[i].toUtf8() +
                          "\" ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done; cp \"" + save.toUtf8() +
                          "\" \"$1\"; ";
        }
        QVERIFY(writeBytes(script, "#!/bin/sh\necho \"$1\" >> \"" + log.toUtf8() + "\"\n(" + background +
                                       ") >/dev/null 2>&1 &\n"));
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        const auto go = [&](int i) { QVERIFY(writeBytes(flags[i], "go")); };
        const auto finish = qScopeGuard([&] {
            for (const QString &flag : flags)
                writeBytes(flag, "go");
        });
        appState().EditImageProgram = script;
        RecordingHost host;
        FlashCard view(&host);
        const int id = cardWithPicture(view, Qt::red);
        const int other = cardWithPicture(view, Qt::blue);
        QVERIFY(id > 0 && other > 0);
        loadSide(view, id);

        QString copy;
        m_answer = [&](const QString &) {
            go(0);
            copy = QString::fromUtf8(bytesOf(log)).trimmed();
            QDeadlineTimer saved(60000);
            while (bytesOf(copy) != saves[0] && !saved.hasExpired())
                QThread::msleep(50);
            return 6;
        };
        paint(view);
        appState().EditImageProgram.clear();
        QCOMPARE(m_asked, QStringList{GetLangText(QStringLiteral("imageeditorhandedoff"))});
        QCOMPARE(LoadImageFile(storedPicture(id)).size(), QSize(16, 12));

        go(1);
        QTRY_COMPARE_WITH_TIMEOUT(LoadImageFile(storedPicture(id)).size(), QSize(30, 20), 60000);
        QCOMPARE(m_asked.size(), 1);

        loadSide(view, other);
        go(2);
        QTRY_COMPARE_WITH_TIMEOUT(bytesOf(copy), saves[2], 60000);
        QCOMPARE(LoadImageFile(storedPicture(id)).size(), QSize(30, 20));

        const QStringList kept = CardMediaCommands::clearEditorCopies();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(kept.first()), saves[2]);
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::remove(kept.first()));
    }

    // After No on card A's hand-off, the editor's window may still show A's working copy and save
    // there: card B is handed a copy of its own, and what is saved into A's does not reach B,
    // whatever the user answers.
    void handOffsKeepApart()
    {
        const QString log = handOffEditor(QStringLiteral("apart"));
        RecordingHost host;
        FlashCard view(&host);
        const int a = cardWithPicture(view, Qt::red);
        const int b = cardWithPicture(view, Qt::blue);
        QVERIFY(a > 0 && b > 0);
        const QByteArray pictureA = bytesOf(storedPicture(a));
        const QByteArray pictureB = bytesOf(storedPicture(b));

        loadSide(view, a);
        paint(view);
        QCOMPARE(m_asked, QStringList{GetLangText(QStringLiteral("imageeditorhandedoff"))});

        // B's hand-off: the window still showing A's copy saves A's edit there, the user says Yes
        // (nothing came of B's copy: asked again), then No.
        loadSide(view, b);
        m_asked.clear();
        int answers = 0;
        m_answer = [&](const QString &) {
            if (answers++ > 0)
                return 7;
            const QString copyOfA = QString::fromUtf8(bytesOf(log)).split(QLatin1Char('\n')).value(0);
            writeBytes(copyOfA, pictureBytes(16, 12, Qt::green));
            return 6;
        };
        paint(view);
        appState().EditImageProgram.clear();

        QCOMPARE(bytesOf(storedPicture(b)), pictureB);
        QCOMPARE(bytesOf(storedPicture(a)), pictureA);
        QCOMPARE(m_asked.size(), 2);
        const QStringList given =
            QString::fromUtf8(bytesOf(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(given.size(), 2);
        QVERIFY(given[0] != given[1]);
        // Both copies stay where the editor may still save, until the next start: it clears B's,
        // as it was handed out, and keeps apart what was saved into A's.
        QVERIFY(QFile::exists(given[0]) && QFile::exists(given[1]));
        const QStringList kept = CardMediaCommands::clearEditorCopies();
        QVERIFY(!QFile::exists(given[0]) && !QFile::exists(given[1]));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(kept.first()), pictureBytes(16, 12, Qt::green));
        QVERIFY(QFile::remove(kept.first()));
    }

    // The program's close ends the wait for an editor still open: nothing is said of it (it is no
    // editor left open for half an hour), and the card keeps its picture. The editor runs on.
    void closeWhileEditorOpen()
    {
        const QString pidFile = outside(QStringLiteral("closing.pid"));
        const QString script = outside(QStringLiteral("closing.sh"));
        QVERIFY(writeBytes(script, "#!/bin/sh\necho $$ > \"" + pidFile.toUtf8() + "\"\nexec sleep 600\n"));
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        appState().EditImageProgram = script;
        RecordingHost host;
        FlashCard view(&host);
        const int id = cardWithPicture(view, Qt::red);
        QVERIFY(id > 0);
        const QByteArray before = bytesOf(storedPicture(id));
        QTimer::singleShot(500, [] { EndEveryProgramWait(); });
        paint(view);
        appState().EditImageProgram.clear();
        QTRY_VERIFY_WITH_TIMEOUT(bytesOf(pidFile).trimmed().toLongLong() > 0, 30000);
        ::kill(pid_t(bytesOf(pidFile).trimmed().toLongLong()), SIGKILL);
        QCOMPARE(m_asked, QStringList());
        QCOMPARE(bytesOf(storedPicture(id)), before);
    }

    // A save the program reads while the editor is still writing it is read again once the file
    // has stayed the same: what the editor finished reaches the card's picture, or its text; a
    // file that stays unreadable is said, and the card keeps what it had. Both roads from the
    // editor read its save so. The card's picture is held to the size limit as the save is read
    // whole: a half-written save within it that grows past it is refused. A save finished but
    // still touched when the wait's bound is reached is read once more, as it is then.
    void saveReadWhileWritten_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("pastLimit");
        QTest::addColumn<bool>("touched");
        for (const char *command : {"MnuPaintToFlashCard", "MnuPaintToText"}) {
            QTest::addRow("%s, finished a moment later", command)
                << QString::fromLatin1(command) << true << false << false;
            QTest::addRow("%s, never readable", command)
                << QString::fromLatin1(command) << false << false << false;
            QTest::addRow("%s, finished and touched past the wait", command)
                << QString::fromLatin1(command) << true << false << true;
        }
        QTest::newRow("MnuPaintToFlashCard, finished past the size limit")
            << QStringLiteral("MnuPaintToFlashCard") << true << true << false;
    }

    void saveReadWhileWritten()
    {
        QFETCH(QString, command);
        QFETCH(bool, finished);
        QFETCH(bool, pastLimit);
        QFETCH(bool, touched);
        const bool intoText = command == QLatin1String("MnuPaintToText");
        const QString log = handOffEditor(QStringLiteral("written-%1-%2-%3-%4")
                                              .arg(command)
                                              .arg(int(finished))
                                              .arg(int(pastLimit))
                                              .arg(int(touched)));
        RecordingHost host;
        FlashCard view(&host);
        const int id = cardWithPicture(view, Qt::red);
        QVERIFY(id > 0);
        const QByteArray before = bytesOf(storedPicture(id));
        const QByteArray saved = pictureBytes(16, 12, Qt::green);
        const qint64 limit = appState().MaxImageFileSize;
        const auto restoreLimit = qScopeGuard([limit] { appState().MaxImageFileSize = limit; });
        if (pastLimit)
            appState().MaxImageFileSize = saved.size();
        const QString handedOff = GetLangText(QStringLiteral("imageeditorhandedoff"));
        // The user saves in the editor and says so while the editor is still writing: the file
        // holds half the picture, and the rest comes a moment later (or never). An editor that
        // touches the file it finished goes on changing it (its permissions) past the wait.
        QTimer toucher;
        toucher.setInterval(100);
        m_answer = [&](const QString &text) {
            if (text != handedOff)
                return 1;
            const QString copy = QString::fromUtf8(bytesOf(log)).trimmed();
            writeBytes(copy, finished ? saved.left(saved.size() / 2) : QByteArray("not a picture"));
            if (finished)
                QTimer::singleShot(100, [copy, saved] { writeBytes(copy, saved); });
            if (touched) {
                QObject::connect(&toucher, &QTimer::timeout, [copy] {
                    QFile::setPermissions(copy, QFile::permissions(copy) ^ QFileDevice::ReadOther);
                });
                toucher.start();
            }
            return 6;
        };
        m_menuItem = command;
        view.CmdAddImage->click();
        toucher.stop();
        appState().EditImageProgram.clear();

        QCOMPARE(m_asked.value(0), handedOff);
        QCOMPARE(m_asked.contains(GetLangText(QStringLiteral("imageeditorunreadable"))), !finished);
        QCOMPARE(m_asked.contains(GetLangText(QStringLiteral("%105%"))), pastLimit);
        const bool taken = finished && !pastLimit;
        const bool pictureInText =
            cardValue(id, QStringLiteral("qnrtext")).toString().contains(QLatin1String("\\pict"));
        QCOMPARE(pictureInText, taken && intoText);
        if (taken && !intoText)
            QCOMPARE(LoadImageFile(storedPicture(id)).size(), QSize(16, 12));
        else
            QCOMPARE(bytesOf(storedPicture(id)), before);
        // The editor's window may save again: the copy stays until the next start, which clears
        // it as it was taken.
        const QString copy = QString::fromUtf8(bytesOf(log)).trimmed();
        QVERIFY(QFile::exists(copy));
        if (taken) {
            QCOMPARE(CardMediaCommands::clearEditorCopies(), QStringList());
            QVERIFY(!QFile::exists(copy));
        }
    }
};

QTEST_MAIN(TstCardPaint)
#include "tst_cardpaint.moc"
