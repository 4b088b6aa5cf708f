#include "films/frmmovie.h"
#include "films/frmsubtitle.h"

#include "cards/mainplayer.h"
#include "core/appstate.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_films.h"

#include <QApplication>
#include <QAudioOutput>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// gstreamer drops a seek made while a pause still settles, however long that takes on a loaded
// machine: the seek is made again until it holds.
bool seekUntil(const std::function<void()> &seek, const std::function<bool()> &held)
{
    return QTest::qWaitFor(
        [&] {
            seek();
            return QTest::qWaitFor(held, 500);
        },
        HangGuardMs);
}

const QByteArray EnglishCues = "1\r\n00:00:02,000 --> 00:00:04,000\r\n<i>Hello</i> there\r\n\r\n"
                               "2\r\n00:00:08,000 --> 00:00:09,000\r\nSecond cue\r\n\r\n"
                               "3\r\n00:00:14,000 --> 00:00:16,000\r\nThe last cue\r\n";
const QByteArray OtherCues = "1\r\n00:00:01,000 --> 00:00:02,000\r\nOther file\r\n";

void shotOf(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300);
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Playing in earnest: the film is loaded and its position moves (a seek before that is lost).
#define waitPlaying(m) QTRY_VERIFY_WITH_TIMEOUT((m)->isPlaying() && (m)->MPlayer->position() > 0, HangGuardMs)

QString bandText(FrmMovie *m)
{
    return m->subtitle()->RTB->Text();
}

// The interface languages the player is looked at in.
void addLanguageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

template <typename T> T *control(FrmMovie *m, const char *name)
{
    T *c = m->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

} // namespace

class TstMoviePlayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    QTemporaryDir m_films;
    QString m_clip;
    QPointer<FrmMovie> m_movie;

    FrmMovie *openClip()
    {
        appState().CommandLineMovie = m_clip;
        m_movie = FrmMovie::showPlayer();
        appState().CommandLineMovie.clear();
        return m_movie;
    }

    void key(FrmMovie *m, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(m->subtitle()->RTB, k, mods);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        m_clip = m_films.filePath(QStringLiteral("talk.avi"));
        if (!makeClip(m_clip))
            QSKIP("gst-launch-1.0 with the test sources and encoders is needed to make a clip");
        writeFile(m_films.filePath(QStringLiteral("talk-en.srt")), EnglishCues);
        writeFile(m_films.filePath(QStringLiteral("talk.srt")), OtherCues);
        useShippedLanguage(QStringLiteral("en"));
    }

    void cleanup()
    {
        delete m_movie;
        Prompt::setAnswerer({});
        Prompt::clear();
        useShippedLanguage(QStringLiteral("en"));
    }

    void opensTheFilmWithItsEnglishSubtitles()
    {
        FrmMovie *m = openClip();
        QCOMPARE(m->windowTitle(), QStringLiteral("talk.avi"));
        QCOMPARE(m->ChunkList.size(), 3); // the last cue too
        QCOMPARE(m->ChunkList.first().Text, QStringLiteral("<i>Hello</i> there"));
        waitPlaying(m);
        QCOMPARE(FrmMovie::showPlayer(), m); // a second open only brings it forward
    }

    void subtitleFilesBesideTheFilm_data()
    {
        QTest::addColumn<QString>("film");
        QTest::addColumn<QStringList>("subtitleFiles");
        QTest::addColumn<QString>("firstCue");
        QTest::newRow("-en before plain") << "a.avi" << QStringList{"a-en.srt", "a.srt"} << "English";
        QTest::newRow("plain alone") << "b.avi" << QStringList{"b.srt"} << "Plain";
        QTest::newRow("name without extension") << "c" << QStringList{"c.srt"} << "Plain";
        QTest::newRow("dots in the name") << "d.part.2.mp4" << QStringList{"d.part.2.srt"} << "Plain";
        QTest::newRow("none") << "e.avi" << QStringList{} << "";
        // Names written in other capitals than the film's.
        QTest::newRow("-en in capitals") << "Talk.avi" << QStringList{"TALK-EN.SRT", "talk.srt"} << "English";
        QTest::newRow("plain in capitals") << "talk.mp4" << QStringList{"Talk.Srt"} << "Plain";
    }

    void subtitleFilesBesideTheFilm()
    {
        QFETCH(QString, film);
        QFETCH(QStringList, subtitleFiles);
        QFETCH(QString, firstCue);
        QTemporaryDir dir;
        for (const QString &name : subtitleFiles)
            writeFile(dir.filePath(name),
                      "1\r\n00:00:01,000 --> 00:00:02,000\r\n" +
                          QByteArray(name.contains(QLatin1String("-en"), Qt::CaseInsensitive) ? "English"
                                                                                              : "Plain") +
                          "\r\n");
        FrmMovie m;
        m.ChunkList = {SrtChunk{1, 2, QStringLiteral("earlier film")}};
        m.CurrentChunk = 1;
        m.OpenMovie(dir.filePath(film));
        QCOMPARE(m.windowTitle(), film);
        QCOMPARE(m.CurrentChunk, 0);
        QCOMPARE(m.ChunkList.isEmpty() ? QString() : m.ChunkList.first().Text, firstCue);
        m.MPlayer->stop();
    }

    void openDialog()
    {
        FrmMovie *m = openClip();
        waitPlaying(m);
        // Cancel: the playing film goes on.
        Prompt::queueAnswers({QString()});
        m->CmdOpen_Click();
        QCOMPARE(m->film(), m_clip);
        QVERIFY(m->isPlaying());
        delete m;

        // Without a film on the command line the load step asks for one; Cancel plays nothing.
        Prompt::queueAnswers({QString()});
        m_movie = FrmMovie::showPlayer();
        QVERIFY(m_movie->MPlayer->source().isEmpty());
        QVERIFY(!m_movie->isPlaying());
        Prompt::queueAnswers({m_clip});
        m_movie->CmdOpen_Click();
        QCOMPARE(m_movie->windowTitle(), QStringLiteral("talk.avi"));
        waitPlaying(m_movie);
    }

    void seekByKeys()
    {
        FrmMovie *m = openClip();
        waitPlaying(m);
        key(m, Qt::Key_Space);
        QTRY_VERIFY(!m->isPlaying());
        QVERIFY(seekUntil([&] { m->setPosition(10); }, [&] { return m->MPlayer->position() == 10000; }));
        const auto seeks = [&](Qt::Key k, Qt::KeyboardModifiers mods, qint64 expected) {
            key(m, k, mods);
            QTRY_COMPARE(m->MPlayer->position(), expected);
        };
        seeks(Qt::Key_Right, Qt::NoModifier, 15000);
        seeks(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 10000); // Ctrl+Shift: 5 s
        seeks(Qt::Key_Left, Qt::ControlModifier, 0);                         // never below 0
        seeks(Qt::Key_Right, Qt::NoModifier, 5000);
        key(m, Qt::Key_Space);
        QTRY_VERIFY(m->isPlaying());
    }

    void cueAtThePlayingPosition()
    {
        FrmMovie *m = openClip();
        waitPlaying(m);
        m->MPlayer->pause();
        QVERIFY(seekUntil([&] { m->setPosition(3); }, [&] { return m->MPlayer->position() == 3000; }));
        QTRY_COMPARE_WITH_TIMEOUT(bandText(m), QStringLiteral("Hello there"), HangGuardMs);
        QCOMPARE(m->CurrentChunk, 1);
        // The markup became formatting.
        m->subtitle()->RTB->setSelStart(0);
        m->subtitle()->RTB->setSelLength(5);
        QCOMPARE(m->subtitle()->RTB->SelItalic(), std::optional<bool>(true));
        QCOMPARE(m->subtitle()->RTB->SelColor(), std::optional<int>(0xFFFFFF));

        // The last cue shows too.
        m->setPosition(15);
        QTRY_COMPARE_WITH_TIMEOUT(bandText(m), QStringLiteral("The last cue"), HangGuardMs);
        // Back into an earlier cue.
        m->setPosition(8.5);
        QTRY_COMPARE_WITH_TIMEOUT(bandText(m), QStringLiteral("Second cue"), HangGuardMs);

        // The cue buttons: the previous cue's start, just past the next cue's start.
        m->CmdBackChunk_Click();
        QTRY_COMPARE(m->MPlayer->position(), 2000);
        m->CurrentChunk = 2;
        m->CmdNextChunk_Click();
        QTRY_COMPARE(m->MPlayer->position(), 14200);
        m->CurrentChunk = 3;
        m->CmdNextChunk_Click(); // on the last cue: nothing
        QTest::qWait(200);
        QCOMPARE(m->MPlayer->position(), 14200);
    }

    // The cue shown for a position: strictly inside, the first cue that ends after it decides.
    void cueChoice_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<QString>("shown");
        QTest::newRow("before the first") << 0.5 << "";
        QTest::newRow("exactly at the start") << 1.0 << "";
        QTest::newRow("inside") << 1.5 << "one";
        QTest::newRow("into the next cue, within the extra second") << 4.7 << "one";
        QTest::newRow("exactly at the end: the next cue") << 5.0 << "two";
        QTest::newRow("between cues") << 8.5 << "";
        QTest::newRow("after all") << 30.0 << "";
    }

    void cueChoice()
    {
        QFETCH(double, at);
        QFETCH(QString, shown);
        FrmMovie m;
        m.ChunkList = {SrtChunk{1, 5, QStringLiteral("one")}, SrtChunk{4.5f, 8, QStringLiteral("two")}};
        m.showCueAt(at);
        QCOMPARE(m.subtitle()->RTB->Text(), shown);
    }

    void bandFadesWhenEmptyAndShowsAgain()
    {
        FrmMovie m;
        m.ChunkList = {SrtChunk{1, 5, QStringLiteral("one")}};
        m.Timer5.setInterval(50);
        m.Timer5.start();
        QTRY_VERIFY(m.SubtitleFaded);
        QCOMPARE(m.subtitle()->alpha(), 0);
        QCOMPARE(m.subtitle()->graphicsProxyWidget()->opacity(), 0.0);
        m.showCueAt(2);
        QVERIFY(!m.SubtitleFaded);
        QCOMPARE(m.subtitle()->alpha(), FrmSubtitle::ShownAlpha);
    }

    void searchWordMarked()
    {
        FrmMovie::SrtSearchWord = QStringLiteral("go");
        FrmMovie m;
        m.ChunkList = {SrtChunk{1, 5, QStringLiteral("Go on, going")}};
        m.showCueAt(2);
        FrmMovie::SrtSearchWord.clear();
        RichTextBox *rtb = m.subtitle()->RTB;
        for (int at : {0, 7}) {
            rtb->setSelStart(at);
            rtb->setSelLength(2);
            QCOMPARE(rtb->SelColor(), std::optional<int>(FrmSubtitle::SearchWordColor));
            QCOMPARE(rtb->SelBold(), std::optional<bool>(true));
        }
        rtb->setSelStart(3);
        rtb->setSelLength(2);
        QCOMPARE(rtb->SelBold(), std::optional<bool>(false));
    }

    void bandLiesOverThePicture()
    {
        FrmMovie *m = openClip();
        waitPlaying(m);
        const auto check = [&](int lift) {
            QGraphicsProxyWidget *band = m->subtitle()->graphicsProxyWidget();
            const int w = m->view()->viewport()->width();
            const int h = m->height(); // the band stands so high above the window's bottom edge
            QCOMPARE(m->subtitle()->width(), w);
            QCOMPARE(m->subtitle()->height(), w / 11);
            QCOMPARE(band->pos(), QPointF(0, h - w / 11 - lift));
            QCOMPARE(m->subtitle()->RTB->font().pointSizeF(), FrmSubtitle::fontPointsFor(w));
        };
        check(67);
        QVERIFY(m->width() >= 533 && m->height() >= 400);
        m->setPosition(3);
        QTRY_COMPARE_WITH_TIMEOUT(bandText(m), QStringLiteral("Hello there"), HangGuardMs);
        shotOf(*m, QStringLiteral("player-windowed"));
        m->CmdFullScreen_Click();
        QTRY_VERIFY(m->isFullScreen());
        check(0);
        shotOf(*m, QStringLiteral("player-fullscreen"));
    }

    // The player's own controls lie under the picture while windowed ("full") and are gone in
    // full screen ("none"); at the smallest size every control keeps its room, in either language.
    void controlBarFollowsUiMode_data() { addLanguageRows(); }

    void controlBarFollowsUiMode()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        FrmMovie *m = openClip();
        waitPlaying(m);
        m->resize(1, 1); // the smallest the window gets
        QTRY_COMPARE(m->size(), QSize(533, 400));
        QWidget *bar = m->controlBar();
        QCOMPARE(m->uiMode(), QStringLiteral("full"));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, m->height() - bar->height(), m->width(), bar->height()));
        QCOMPARE(m->view()->geometry(), QRect(0, 0, m->width(), m->height() - bar->height()));
        const QRectF band = m->subtitle()->graphicsProxyWidget()->geometry();
        QVERIFY(band.bottom() <= m->view()->height());

        // Each control whole inside the bar, side by side, left to right in either language: the
        // play button first, the button bar last, the match counter hidden while there is none.
        QVERIFY(!control<QLabel>(m, "LblChunk")->isVisible());
        QList<QWidget *> order;
        for (const char *name : {"CmdPlay", "SldPosition", "LblTime", "SldVolume", "Picture1"})
            order << control<QWidget>(m, name);
        for (qsizetype i = 0; i < order.size(); ++i) {
            QWidget *w = order.at(i);
            QVERIFY2(w->isVisible() && bar->rect().contains(w->geometry()), qPrintable(w->objectName()));
            if (i > 0)
                QVERIFY2(order.at(i - 1)->geometry().right() < w->geometry().left(),
                         qPrintable(w->objectName()));
        }
        QVERIFY(control<QSlider>(m, "SldPosition")->width() >= 100);
        auto *time = control<QLabel>(m, "LblTime");
        // The length shows once the player has read it, and the label makes room for it.
        QTRY_VERIFY_WITH_TIMEOUT(time->text().contains(QStringLiteral(" / 0:20")), HangGuardMs);
        QTRY_VERIFY2_WITH_TIMEOUT(time->width() >= time->sizeHint().width(), qPrintable(time->text()),
                                  HangGuardMs);
        shotOf(*m, QStringLiteral("player-smallest-") + language);

        m->CmdFullScreen_Click();
        QTRY_VERIFY(m->isFullScreen());
        QCOMPARE(m->uiMode(), QStringLiteral("none"));
        QVERIFY(!bar->isVisible());
        QCOMPARE(m->view()->geometry(), m->rect());
        m->CmdFullScreen_Click();
        QTRY_VERIFY(!m->isFullScreen());
        QCOMPARE(m->uiMode(), QStringLiteral("full"));
        QVERIFY(bar->isVisible());
        QCOMPARE(m->view()->height(), m->height() - bar->height());
    }

    // Play and pause, a click on the position bar, the time and the volume.
    void controlBarPlaysAndSeeks()
    {
        FrmMovie *m = openClip();
        waitPlaying(m);
        auto *play = control<QToolButton>(m, "CmdPlay");
        QCOMPARE(play->toolTip(), QStringLiteral("Pause"));
        play->click();
        QTRY_VERIFY(!m->isPlaying());
        QCOMPARE(play->toolTip(), QStringLiteral("Play"));

        auto *position = control<QSlider>(m, "SldPosition");
        QCOMPARE(position->maximum(), int(m->MPlayer->duration()));
        QVERIFY(seekUntil(
            [&] {
                QTest::mouseClick(position, Qt::LeftButton, {},
                                  QPoint(position->width() * 3 / 4, position->height() / 2));
            },
            [&] { return qAbs(m->MPlayer->position() - 15000) < 1500; }));
        QTRY_COMPARE(control<QLabel>(m, "LblTime")->text(),
                     QChar(0x2066) + QStringLiteral("0:%1 / 0:20").arg(m->MPlayer->position() / 1000) +
                         QChar(0x2069));
        play->click();
        QTRY_VERIFY(m->isPlaying());

        auto *volume = control<QSlider>(m, "SldVolume");
        QCOMPARE(volume->value(), 100);
        volume->setValue(40);
        QCOMPARE(m->MPlayer->audioOutput()->volume(), 0.4f);
    }

    // Caption, tooltips and the word menu come from the language file.
    void textsFromTheLanguageFile()
    {
        useShippedLanguage(QStringLiteral("fa"));
        FrmMovie m;
        QCOMPARE(m.windowTitle(), QStringLiteral("ویدیو"));
        QCOMPARE(control<QToolButton>(&m, "CmdOpen")->toolTip(), QStringLiteral("باز کردن پروندهٔ ویدیو"));
        QCOMPARE(m.MnuAddTextOnly->text(), QStringLiteral("&تنها متن"));
        // Nothing English is left: no tooltip, accessible name or menu entry holds a Latin letter.
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (QWidget *w : m.findChildren<QWidget *>()) {
            QVERIFY2(!w->toolTip().contains(latin), qPrintable(w->objectName() + ": " + w->toolTip()));
            QVERIFY2(!w->accessibleName().contains(latin),
                     qPrintable(w->objectName() + ": " + w->accessibleName()));
        }
        for (QAction *a : m.ShowMnu->findChildren<QAction *>())
            QVERIFY2(!a->text().contains(latin), qPrintable(a->text()));
        for (QMenu *menu : m.ShowMnu->findChildren<QMenu *>())
            QVERIFY2(!menu->title().contains(latin), qPrintable(menu->title()));

        // The Copy entry of a picked word.
        m.resize(600, 450);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.ChunkList = {SrtChunk{1, 5, QStringLiteral("سلام دنیا")}};
        m.showCueAt(2);
        RichTextBox *rtb = m.subtitle()->RTB;
        rtb->setSelStart(2);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1),
                            rtb->viewport()->mapToGlobal(QPointF(1, 1)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(rtb->viewport(), &release);
        QCOMPARE(m.CopyMnu->text(), QStringLiteral("سلام (&رونوشت)"));
        m.ShowMnu->hide();
    }

    void fullScreenAndBack()
    {
        FrmMovie *m = openClip();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        QTest::qWait(200); // the window manager's own placing comes first
        const QRect normal(100, 80, 600, 450);
        m->setGeometry(normal);
        QTRY_COMPARE(m->geometry(), normal);
        key(m, Qt::Key_Return); // plain Enter does nothing
        QVERIFY(!m->isFullScreen());
        key(m, Qt::Key_Return, Qt::AltModifier);
        QTRY_VERIFY(m->isFullScreen());
        QVERIFY(m->buttonBar()->isHidden());
        QCOMPARE(m->normalRect(), normal);
        key(m, Qt::Key_Escape);
        QTRY_VERIFY(!m->isFullScreen());
        QTRY_COMPARE(m->geometry(), normal);
        QVERIFY(!m->buttonBar()->isHidden());

        // Maximising enters full screen; leaving comes back to the place before the maximising.
        m->showMaximized();
        QTRY_VERIFY(m->isFullScreen());
        QCOMPARE(m->normalRect(), normal);
        m->CmdFullScreen_Click();
        QTRY_COMPARE(m->geometry(), normal);

        // A double click on the picture: play and pause twice, full screen once.
        QWidget *picture = m->view()->viewport();
        const bool playing = m->isPlaying();
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(m->isFullScreen());
        QTRY_COMPARE(m->isPlaying(), playing);
    }

    void escapeInTheWindowPausesAndMinimises()
    {
        FrmMovie *m = openClip();
        waitPlaying(m);
        key(m, Qt::Key_Escape);
        QTRY_VERIFY(!m->isPlaying());
        QVERIFY(m->isMinimized());
    }

    void keyHTogglesTheBandText()
    {
        FrmMovie m;
        m.show();
        RichTextBox *rtb = m.subtitle()->RTB;
        QVERIFY(!rtb->isHidden());
        QTest::keyClick(rtb, Qt::Key_H);
        QVERIFY(rtb->isHidden());
        QCOMPARE(rtb->Text(), QString()); // the key typed nothing
        QTest::keyClick(&m, Qt::Key_H);
        QVERIFY(!rtb->isHidden());
    }

    void wordPick()
    {
        FrmMovie m;
        m.resize(600, 450);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.ChunkList = {SrtChunk{1, 5, QStringLiteral("I don't know.")}};
        m.showCueAt(2);
        RichTextBox *rtb = m.subtitle()->RTB;
        const auto clickAt = [&](int pos) {
            rtb->setSelStart(pos);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1),
                                rtb->viewport()->mapToGlobal(QPointF(1, 1)), Qt::RightButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(rtb->viewport(), &release);
        };
        clickAt(3); // inside "don"
        QCOMPARE(m.pWord, QStringLiteral("don"));
        QCOMPARE(m.pSubtitle, QStringLiteral("I don't know."));
        QCOMPARE(m.CopyMnu->text(), QStringLiteral("don (&Copy)"));
        QTRY_VERIFY(m.ShowMnu->isVisible());
        // Without the program around the player there is no add-card window to fill.
        for (QAction *a : {m.CopyMnu, m.MnuTranslate, m.MnuSpeech})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        for (QAction *a : {m.AddMnu, m.MnuAddTextOnly})
            QVERIFY2(!a->isEnabled() && !a->toolTip().isEmpty(), qPrintable(a->text()));
        m.ShowMnu->hide();

        clickAt(12); // right after "know", before the full stop
        QCOMPARE(m.pWord, QStringLiteral("know"));
        m.ShowMnu->hide();
        clickAt(1); // beside the one-letter "I": nothing
        QCOMPARE(m.pWord, QStringLiteral("know"));
        QVERIFY(!m.ShowMnu->isVisible());
    }

    // The keyboard reaches the bar: Tab leads from the band to the play button and on through the
    // bar, and the control it reaches keeps the focus while the film plays. The sliders are named
    // for screen readers, and a click on either puts its handle where it was clicked.
    void barTakesTheKeyboard()
    {
        FrmMovie *m = openClip();
        waitPlaying(m);
        m->activateWindow();
        QTRY_VERIFY(m->isActiveWindow());
        QTRY_VERIFY(m->subtitle()->RTB->hasFocus());
        QTest::keyClick(m->view(), Qt::Key_Tab);
        auto *play = control<QToolButton>(m, "CmdPlay");
        QTRY_COMPARE(QApplication::focusWidget(), play);
        QTest::qWait(3 * m->Timer3.interval()); // the band's focus keeper leaves it there
        QCOMPARE(QApplication::focusWidget(), play);
        QTest::keyClick(play, Qt::Key_Tab);
        auto *position = control<QSlider>(m, "SldPosition");
        QCOMPARE(QApplication::focusWidget(), position);
        for (const char *name :
             {"CmdOpen", "CmdFullScreen", "CmdBackChunk", "CmdNextChunk", "CmdBack", "CmdNext", "CmdClose"})
            QVERIFY2(control<QToolButton>(m, name)->focusPolicy() & Qt::TabFocus, name);

        auto *volume = control<QSlider>(m, "SldVolume");
        QCOMPARE(position->accessibleName(), QStringLiteral("Position"));
        QCOMPARE(volume->accessibleName(), QStringLiteral("Volume"));
        QVERIFY(volume->focusPolicy() & Qt::TabFocus);
        QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(volume->width() / 4, volume->height() / 2));
        QVERIFY2(volume->value() < 40, qPrintable(QString::number(volume->value())));
    }

    void persianCueShot()
    {
        useShippedLanguage(QStringLiteral("fa"));
        FrmMovie *m = openClip();
        waitPlaying(m);
        m->MPlayer->pause();
        m->ChunkList = {SrtChunk{1, 30, QStringLiteral("<b>سلام</b> دنیا\r\nخط دوم")}};
        m->setPosition(2);
        QTRY_COMPARE_WITH_TIMEOUT(bandText(m), QStringLiteral("سلام دنیا\r\nخط دوم"), HangGuardMs);
        shotOf(*m, QStringLiteral("player-persian"));
        useShippedLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TstMoviePlayer)
#include "tst_movieplayer.moc"
