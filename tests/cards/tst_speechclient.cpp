#include "cards/mainplayer.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "platform/processes/shellapp.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"
#include "support/testpaths.h"
#include "support_fakespeech.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {
constexpr int HangGuardSeconds = HangGuardMs / 1000;

// The processes this one started that have not ended.
QList<qint64> liveChildren()
{
    QList<qint64> children;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "id (name) state parent ...": the name may hold anything, so its last ")" ends it.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) != "Z" && fields.at(1) == self.toLatin1())
            children << entry.toLongLong();
    }
    return children;
}

QString readTempText(const QString &folder)
{
    QFile f(folder + QStringLiteral("temp.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TstSpeechClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_player.clear();
        MainPlayer::setObserver([this](MainPlayer::Action a, const QString &) {
            m_player << (a == MainPlayer::Action::Stop    ? "stop"
                         : a == MainPlayer::Action::Clear ? "clear"
                                                          : "play");
        });
    }

    void cleanup()
    {
        EndSpeech();
        MainPlayer::setObserver({});
        SetSpeechProgramPath(QString());
    }

    void prepareSpeechText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("sth and sb") << "Do sth for sb."
                                    << "Do something for somebody.;";
        QTest::newRow("Sth at the start") << "Sth else"
                                          << "something else";
        QTest::newRow("capital boundary") << "STH"
                                          << "something";
        QTest::newRow("inside words") << "asthma in Lisbon"
                                      << "asthma in Lisbon";
        QTest::newRow("digits are boundaries") << "2sb3"
                                               << "2somebody3";
        QTest::newRow("long bracket") << "(noun) word"
                                      << "  word";
        QTest::newRow("short bracket") << "(a) word"
                                       << ",a) word";
        QTest::newRow("only the first bracket") << "(a) b (noun) c"
                                                << ",a) b ,noun) c";
        QTest::newRow("gap mark") << "I ..... go"
                                  << "I .; blank.;  go";
        QTest::newRow("audio marker") << "a<12)b"
                                      << "ab";
        QTest::newRow("marker at the start") << "<01)word"
                                             << "word";
        QTest::newRow("markers in a row") << "x<01)<02)y"
                                          << "xy";
        QTest::newRow("line end") << "one\r\ntwo"
                                  << "one.\ntwo";
        QTest::newRow("marks removed") << "Go! *now*"
                                       << "Go now";
        QTest::newRow("underscore") << "ice_cream"
                                    << "ice cream";
        QTest::newRow("persian") << QStringLiteral("کتاب (اسم) خوب.") << QStringLiteral("کتاب   خوب.;");
    }
    void prepareSpeechText()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(PrepareSpeechText(text), spoken);
    }

    void speakTextWritesOneLineAndStartsSpeech()
    {
        TestDataFolder data;
        FakeSpeechProgram fake;
        SetSpeechProgramPath(fake.path());
        SpeakText(QStringLiteral("  Do sth. سلام  "));
        QTRY_COMPARE(fake.calls().size(), 1);
        const FakeSpeechProgram::Call call = fake.calls().first();
        QCOMPARE(call.mode, QStringLiteral("speech"));
        QCOMPARE(call.folder, data.path());
        QTRY_COMPARE(fake.texts(), QStringLiteral("Do something.; سلام\r\n"));
        QVERIFY(IsSpeechRunning());
        QCOMPARE(m_player, QStringList{"stop"}); // the card's audio stops for the speech
    }

    void speakTextKeepsFirst3000Characters()
    {
        TestDataFolder data;
        SetSpeechProgramPath(QStringLiteral("/nonexistent/speech"));
        SpeakText(QStringLiteral(" ") + QString(3500, QLatin1Char('a')));
        QCOMPARE(readTempText(data.path()), QString(3000, QLatin1Char('a')) + QStringLiteral("\r\n"));
    }

    void emptyTextLeavesSpeechAlone()
    {
        TestDataFolder data;
        FakeSpeechProgram fake;
        SetSpeechProgramPath(fake.path());
        SpeakText(QStringLiteral("first"));
        QTRY_COMPARE(fake.calls().size(), 1);
        SpeakText(QStringLiteral("   "));
        QVERIFY(IsSpeechRunning());
        QCOMPARE(fake.calls().size(), 1);
    }

    void newRequestEndsTheOneBefore()
    {
        TestDataFolder data;
        FakeSpeechProgram fake;
        SetSpeechProgramPath(fake.path());
        SpeakText(QStringLiteral("first"));
        QTRY_COMPARE(fake.calls().size(), 1);
        const qint64 first = fake.calls().at(0).pid;
        SpeakText(QStringLiteral("second"));
        QTRY_COMPARE(fake.calls().size(), 2);
        QVERIFY(!IsProcessAlive(first));
        QVERIFY(IsProcessAlive(fake.calls().at(1).pid));
        QVERIFY(IsSpeechRunning());
    }

    // The speech program is ended with whatever it started.
    void endingTakesWhatItStarted()
    {
        TestDataFolder data;
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("speech"));
        const QString helperFile = dir.filePath(QStringLiteral("helper"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nsleep 600 &\necho $! > \"$0.part\"\nmv \"$0.part\" \"" +
                     helperFile.toUtf8() + "\"\nwait\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetSpeechProgramPath(program);
        SpeakText(QStringLiteral("words"));
        QTRY_VERIFY(QFile::exists(helperFile));
        QFile f(helperFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const qint64 helper = f.readAll().trimmed().toLongLong();
        auto tidy = qScopeGuard([helper] { ::kill(pid_t(helper), SIGKILL); });
        QVERIFY(IsProcessAlive(helper));
        EndSpeech();
        QVERIFY(!IsProcessAlive(helper));
    }

    void stopPlaybackEndsSpeechAndPlayer()
    {
        TestDataFolder data;
        FakeSpeechProgram fake;
        SetSpeechProgramPath(fake.path());
        SpeakText(QStringLiteral("words"));
        QTRY_COMPARE(fake.calls().size(), 1);
        m_player.clear();
        StopPlayback();
        QCOMPARE(m_player, QStringList{"stop"});
        QVERIFY(!IsSpeechRunning());
        QVERIFY(!IsProcessAlive(fake.calls().at(0).pid));
    }

    void waveModeWaits()
    {
        TestDataFolder data;
        FakeSpeechProgram fake;
        SetSpeechProgramPath(fake.path());
        QVERIFY(WriteSpeechText(QStringLiteral("card")));
        QVERIFY(RunSpeech(true));
        QCOMPARE(fake.calls().size(), 1);
        QCOMPARE(fake.calls().at(0).mode, QStringLiteral("wave"));
        QVERIFY(QFile::exists(data.path() + QStringLiteral("tempr.wav")));
        QVERIFY(!IsSpeechRunning());
        QVERIFY(m_player.isEmpty()); // rendering leaves the player alone
    }

    void hungRenderingIsEndedAfterTimeOut()
    {
        TestDataFolder data;
        FakeSpeechProgram fake;
        fake.setHang(true);
        SetSpeechProgramPath(fake.path());
        QVERIFY(!RunSpeech(true, 1));
        QVERIFY(!IsSpeechRunning());
        // Ended, whether or not it had come as far as saying so.
        QCOMPARE(liveChildren(), QList<qint64>());
        QVERIFY(fake.calls().size() <= 1);
    }

    // While a rendering runs the window events run too, not only when keepGoing is asked: a
    // Cancel pressed meanwhile (here a timer, which keepGoing does not run) ends it at the next
    // question.
    void renderingLeavesTheEventLoopFree()
    {
        TestDataFolder data;
        FakeSpeechProgram fake;
        fake.setHang(true);
        SetSpeechProgramPath(fake.path());
        QVERIFY(WriteSpeechText(QStringLiteral("card")));
        bool cancelled = false;
        int asked = 0;
        int askedBeforeCancel = -1;
        QTimer cancel;
        connect(&cancel, &QTimer::timeout, this, [&] {
            if (fake.calls().isEmpty())
                return; // not rendering yet
            cancel.stop();
            askedBeforeCancel = asked;
            cancelled = true;
        });
        cancel.start(10);
        QVERIFY(!RunSpeech(true, HangGuardSeconds, [&] {
            ++asked;
            return !cancelled;
        }));
        QVERIFY(cancelled);
        QCOMPARE(asked, askedBeforeCancel + 1);
        QCOMPARE(fake.calls().size(), 1);
        QVERIFY(!IsProcessAlive(fake.calls().at(0).pid));
    }

    // The pause before a rendering as well.
    void pauseLeavesTheEventLoopFree()
    {
        bool cancelled = false;
        int asked = 0;
        QTimer::singleShot(0, [&] { cancelled = true; });
        QVERIFY(!PauseWithEvents(HangGuardSeconds * 1000, [&] {
            ++asked;
            return !cancelled;
        }));
        QCOMPARE(asked, 1);
    }

    void missingProgramIsQuiet()
    {
        TestDataFolder data;
        SetSpeechProgramPath(QStringLiteral("/nonexistent/speech"));
        QVERIFY(!RunSpeech(true));
        QVERIFY(!RunSpeech(false));
        QVERIFY(!IsSpeechRunning());
    }

    void realProgramRendersIntoDataFolder()
    {
        TestDataFolder data;
        SetSpeechProgramPath(TestPaths::build() + QStringLiteral("/bin/speech"));
        QVERIFY(WriteSpeechText(QStringLiteral("Good morning.")));
        QVERIFY(RunSpeech(true));
        QVERIFY(!QFile::exists(data.path() + QStringLiteral("temp.txt")));
        QFile wave(data.path() + QStringLiteral("tempr.wav"));
        QVERIFY(wave.open(QIODevice::ReadOnly));
        QVERIFY(wave.size() > 44 + 44100);
        QCOMPARE(wave.read(4), QByteArray("RIFF"));
    }

private:
    QStringList m_player;
};

QTEST_MAIN(TstSpeechClient)
#include "tst_speechclient.moc"
