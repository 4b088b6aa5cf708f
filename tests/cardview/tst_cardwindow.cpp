// A window holding two card views shows a stored card with its media, covers and reveals it,
// edits and saves both sides, and the row and the media store agree afterwards. With
// QUENDAL_SHOTS set to a folder, it leaves pictures of each side type there to look at.
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/cardbutton.h"
#include "cardview/cardformatbar.h"
#include "cardview/cardvideoplayer.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>

namespace {
QStringList mediaLog;

// Two card views side by side, answering "fullscreen" as the study view does.
class TwoCardWindow : public RecordingHost
{
public:
    FlashCard *a;
    FlashCard *b;

    TwoCardWindow()
    {
        resize(1000, 520);
        a = new FlashCard(this);
        b = new FlashCard(this);
        a->setHost(this);
        b->setHost(this);
        lay();
    }

    void lay()
    {
        a->setGeometry(5, 5, 490, 510);
        b->setGeometry(505, 5, 490, 510);
    }

    std::optional<bool> fullScreenRequested(FlashCard &view, bool on) override
    {
        RecordingHost::fullScreenRequested(view, on);
        if (on) {
            FlashCard *other = &view == a ? b : a;
            if (other->y() > 0) {
                view.setGeometry(QRect(a->geometry().topLeft(), b->geometry().bottomRight()));
                other->move(other->x(), -40000 / 15);
            }
        } else {
            lay();
        }
        return on;
    }
};

void show(FlashCard &view, const FlashCardRecord &card, int qnAns, bool reveal)
{
    FlashCardSide side = card.side(qnAns);
    side.reveal = reveal;
    side.silent = true;
    side.label = qnAns == 0 ? QStringLiteral("Side A (card 1)") : QStringLiteral("Side B");
    side.title = qnAns == 0 ? card.title : QString();
    ShowFlashCardSide(view, side);
}

// Key events that carry their text (QTest::keyClicks cannot type Persian).
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch == QLatin1Char('\r') ? Qt::Key_Return : Qt::Key_unknown, {},
                        QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

void shoot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QApplication::processEvents();
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

FlashCardRecord mediaCard()
{
    const int set = appState().LibraryId();
    MediaStore::makeSetFolders(set);
    FlashCardRecord c;
    c.libraryid = set;
    c.userid = appState().UserId();
    c.guid = QStringLiteral("QWERTYUIOPASDFGH");
    c.title = QStringLiteral("Apple");
    c.qnrtext =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs32 An {\\b apple} a day\\par "
                       "{\\i keeps the doctor away}}");
    c.ansrtext = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\rtlpar\\qr\\f0\\fs32 "
                                "\\u1587?\\u1740?\\u1576? (\\u1605?\\u1740?\\u1608?\\u1607?)\\par}");
    c.qnImage = MediaStore::mediaFileName(0, MediaStore::Picture, c.guid, QStringLiteral(".png"));
    c.qnaudio = MediaStore::mediaFileName(0, MediaStore::AudioClip, c.guid, QStringLiteral(".mp3"));
    c.ansvideo = MediaStore::mediaFileName(1, MediaStore::VideoClip, c.guid, QStringLiteral(".mp4"));
    c.qntype = 5;
    c.anstype = 3;
    c.flashmod = 1;
    c.boxnumber = 2;
    QImage picture(480, 320, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    {
        QPainter p(&picture);
        p.setBrush(QColor(60, 160, 60));
        p.drawEllipse(QRect(140, 60, 200, 200));
    }
    picture.save(MediaStore::filePath(set, MediaStore::Image, c.qnImage));
    QFile audio(MediaStore::filePath(set, MediaStore::Audio, c.qnaudio));
    audio.open(QIODevice::WriteOnly);
    audio.write("ID3 not really audio");
    audio.close();
    QFile video(MediaStore::filePath(set, MediaStore::Video, c.ansvideo));
    video.open(QIODevice::WriteOnly);
    video.write("not really video");
    video.close();
    c.insert();
    return c;
}
} // namespace

class TstCardWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Prompt::queueAnswers({}); // any question a test does not expect aborts it
        MainPlayer::setObserver([](MainPlayer::Action action, const QString &file) {
            mediaLog << QStringLiteral("main %1 %2").arg(int(action)).arg(QFileInfo(file).fileName());
        });
        CardVideoPlayer::setObserver(
            [](CardVideoPlayer *, CardVideoPlayer::Action action, const QString &file) {
                mediaLog << QStringLiteral("video %1 %2").arg(int(action)).arg(QFileInfo(file).fileName());
            });
    }

    void init()
    {
        Prompt::clear();
        mediaLog.clear();
    }

    void storedCardRoundTrip()
    {
        TestDataFolder data;
        data.addUserAndSet();
        const FlashCardRecord card = mediaCard();
        TwoCardWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        show(*window.a, card, 0, false);
        show(*window.b, card, 1, false);
        QTest::qWait(80); // the layout timer
        shoot(window, QStringLiteral("1-covered"));

        // Covered: the cover hides everything; side B's video is already loaded and playing.
        QVERIFY(!window.a->PicCover->isHidden() && !window.b->PicCover->isHidden());
        QCOMPARE(window.b->MPlayer->URL(),
                 MediaStore::filePath(card.libraryid, MediaStore::Video, card.ansvideo));
        QVERIFY(mediaLog.contains(QStringLiteral("video 0 ") + card.ansvideo));
        QVERIFY(!window.a->CmdAudio1->isHidden());
        QCOMPARE(window.a->LblTitle->text(), isolateDirection(QStringLiteral("Apple")));

        // A click on the cover, or Space on its words, stops other sound and reveals the side.
        mediaLog.clear();
        QTest::mouseClick(window.a->PicCover, Qt::LeftButton);
        QVERIFY(window.b->Label1->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(window.b->Label1, Qt::Key_Space);
        QVERIFY(window.a->PicCover->isHidden() && window.b->PicCover->isHidden());
        QCOMPARE(mediaLog.count(QStringLiteral("main 0 ")), 2);
        QVERIFY(!window.a->Picture1->isHidden() && !window.a->Image1->isHidden());
        QTRY_VERIFY(window.a->Image1->width() > 100); // placed by the layout timer
        QVERIFY(!window.b->MPlayer->isHidden());
        shoot(window, QStringLiteral("2-revealed"));

        // Full screen for side A, then back.
        window.a->CmdFullScreen->click();
        QVERIFY(window.a->FullScreen());
        QVERIFY(window.b->y() < 0);
        QTest::qWait(80);
        shoot(window, QStringLiteral("3-fullscreen"));
        window.a->CmdFullScreen->click();
        QVERIFY(!window.a->FullScreen());
        QCOMPARE(window.b->y(), 5);
        QTest::qWait(80);

        // Edit and save side A (left to right), answering the title question.
        QTest::keyClick(window.a->RTB, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!window.a->Locked());
        window.a->RTB->setSelStart(int(window.a->RTB->Text().size()));
        QTest::keyClicks(window.a->RTB, " today");
        shoot(window, QStringLiteral("4-editing"));
        Prompt::queueAnswers({QStringLiteral("Apple a day")});
        QTest::keyClick(window.a->RTB, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(window.a->Locked());

        // Edit and save side B (right to left), long enough for the side's text file.
        window.b->setLocked(false);
        window.b->RTB->setSelStart(0);
        for (int i = 0; i < 120; ++i)
            typeInto(window.b->RTB, QStringLiteral("سیب روزانه "));
        window.b->textEditor()->PicFont->CmdSave->click();
        QVERIFY(window.b->Locked());
        shoot(window, QStringLiteral("5-saved"));

        // The row and its files agree with the views.
        const FlashCardRecord stored = *FlashCardRecord::load(card.id);
        QCOMPARE(stored.title, QStringLiteral("Apple a day"));
        QCOMPARE(stored.qnrtext, window.a->RTFText());
        QVERIFY(window.a->text().endsWith(QLatin1String("away today")));
        QCOMPARE(stored.ansrtext, QStringLiteral("File"));
        QCOMPARE(ReadSideRtf(stored.ansrtext, stored.guid, QStringLiteral("ans")), window.b->RTFText());
        QVERIFY(window.b->RTFText().contains(QLatin1String("\\rtlpar")));
        QVERIFY(window.b->text().startsWith(QStringLiteral("سیب روزانه سیب")));
        for (const auto &[folder, name] :
             QList<std::pair<MediaStore::Folder, QString>>{{MediaStore::Image, stored.qnImage},
                                                           {MediaStore::Audio, stored.qnaudio},
                                                           {MediaStore::Video, stored.ansvideo}})
            QVERIFY(QFile::exists(MediaStore::filePath(stored.libraryid, folder, name)));

        // Shown again from the row, both sides read as they were saved.
        TwoCardWindow again;
        show(*again.a, stored, 0, true);
        show(*again.b, stored, 1, true);
        QCOMPARE(again.a->text(), window.a->text());
        QCOMPARE(again.b->text(), window.b->text());
    }

    // Pictures of the side types and of the Persian interface, for a person to look at.
    void sideTypeShots()
    {
        if (qEnvironmentVariableIsEmpty("QUENDAL_SHOTS"))
            QSKIP("QUENDAL_SHOTS names no folder");
        TestDataFolder data;
        data.addUserAndSet();
        const FlashCardRecord card = mediaCard();
        QStringList names;
        const QList<QColor> colors{Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta};
        for (int i = 0; i < 5; ++i)
            names << makePicture(QStringLiteral("t%1.png").arg(i), 100 + 80 * (i % 3), 300 - 60 * i,
                                 colors.at(i));

        for (const QString &language : {QStringLiteral("en"), QStringLiteral("fa")}) {
            useShippedLanguage(language);
            TwoCardWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Side A: text only; side B: picture only.
            FlashCardRecord c = card;
            c.qntype = 1;
            c.anstype = 4;
            c.ansImage = c.qnImage;
            show(*window.a, c, 0, true);
            show(*window.b, c, 1, true);
            QTest::qWait(80);
            shoot(window, language + QStringLiteral("-text-and-picture"));
            // A picture test on side B, choices of different shapes.
            FlashCardSide test = c.side(1);
            test.id = -1;
            test.flashtype = 8;
            test.reveal = true;
            test.silent = true;
            test.imgFiles = QStringLiteral("2|");
            for (const QString &n : names)
                test.imgFiles += n + QStringLiteral("|ABCDEFGHIJKLMNOP|0|");
            ShowFlashCardSide(*window.b, test);
            // Side A in edit mode with a Persian paragraph.
            window.a->setLocked(false);
            window.a->RTB->setSelStart(int(window.a->RTB->Text().size()));
            typeInto(window.a->RTB, QStringLiteral("\rیک سیب در روز"));
            QTest::mouseClick(window.a->textEditor()->PicFont->CmdRightDir, Qt::LeftButton);
            QTest::qWait(80);
            shoot(window, language + QStringLiteral("-edit-and-picture-test"));
            window.a->setLocked(true);
            // Video with text, picture over text.
            c.qntype = 5;
            c.mediapercenta = 40;
            show(*window.a, c, 0, true);
            show(*window.b, card, 1, true);
            QTest::qWait(80);
            shoot(window, language + QStringLiteral("-picture-and-video"));
            // Covered.
            show(*window.a, c, 0, false);
            QTest::qWait(80);
            shoot(window, language + QStringLiteral("-covered"));
        }
    }
};

QTEST_MAIN(TstCardWindow)
#include "tst_cardwindow.moc"
