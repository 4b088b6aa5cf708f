// Another program's clipboard on X11 is measured before it is read and read within a whole time:
// a paste past its bound takes nothing from the owner, one that outgrows what its owner announced
// stops at the bound, one within it comes whole; an owner that hands its data over slowly or
// never, or breaks its transfer off, holds the window no longer than the paste's time and is
// said; Esc stops the read; HTML offered alone is taken. The owner is a copy of this test
// (support/clipboardowner.h) that counts the bytes it hands over. Run on a virtual X display
// (tst_pasteddata_x11); elsewhere the cases skip.
#include "platform/pasteddata.h"
#include "platform/pastedhtml.h"
#include "platform/pastelimits.h"
#include "platform/picture.h"
#include "platform/richtextbox.h"
#include "support/forgedpicture.h"
#include "support/hangguard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include "support/clipboardowner.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress

namespace {

// Opens the paste handler to the test.
class PasteBox : public RichTextBox
{
public:
    using RichTextBox::insertFromMimeData;
};

// Presses and lets go of Esc, as the user does, through the X server.
void pressEscape()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, escape, True, CurrentTime);
    XTestFakeKeyEvent(d, escape, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

} // namespace

class TstPastedData : public QObject
{
    Q_OBJECT

    QProcess m_owner;
    QTemporaryDir m_dir;
    QList<PastedData::Refusal> m_refusals;

    qint64 handedOver() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toLongLong() : -1;
    }

    // Starts the owner (see support/clipboardowner.h) and waits until it holds the clipboard;
    // source, when given, is the data it offers.
    bool startOwner(const QByteArray &mode, const QByteArray &target, qint64 announced, qint64 actual,
                    const QByteArray &source = QByteArray())
    {
        QStringList arguments{QLatin1String(ClipboardOwner::Flag),
                              QString::fromLatin1(mode),
                              QString::fromLatin1(target),
                              QString::number(announced),
                              QString::number(actual),
                              m_dir.filePath(QStringLiteral("log"))};
        if (!source.isNull()) {
            QFile f(m_dir.filePath(QStringLiteral("source")));
            if (!f.open(QIODevice::WriteOnly) || f.write(source) != source.size())
                return false;
            arguments << f.fileName();
        }
        m_owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_owner.start(QCoreApplication::applicationFilePath(), arguments);
        if (!m_owner.waitForStarted(HangGuardMs))
            return false;
        while (!m_owner.canReadLine()) {
            if (!m_owner.waitForReadyRead(HangGuardMs))
                return false;
        }
        return true;
    }

    static const QMimeData *clipboard() { return QGuiApplication::clipboard()->mimeData(); }

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("another program's clipboard needs an X display (tst_pasteddata_x11)");
        m_refusals.clear();
        PastedData::setRefusalTeller([this](const PastedData::Refusal &r) { m_refusals << r; });
    }

    void cleanup()
    {
        m_owner.kill();
        m_owner.waitForFinished(HangGuardMs);
        // The paste ends once events run, and says what it has to say.
        QCoreApplication::processEvents();
        PastedData::setRefusalTeller({});
        PastedHtml::setFormatter({});
    }

    void foreignText_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<qint64>("actual");
        QTest::addColumn<int>("refusal"); // -1: none
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<qint64>("mostHandedOver");
        const qint64 bound = PasteLimits::MaxTextBytes;
        const qint64 past = bound + 1024 * 1024;
        const int tooLarge = PastedData::Refusal::TextBytes;
        QTest::newRow("past the bound, in pieces")
            << QByteArray("pieces") << past << past << tooLarge << false << qint64(0);
        QTest::newRow("100 MB, in pieces") << QByteArray("pieces") << 100 * PasteLimits::MiB
                                           << 100 * PasteLimits::MiB << tooLarge << false << qint64(0);
        // Its owner said 1000 bytes: the reading stops once the bound is passed.
        QTest::newRow("outgrowing what it announced")
            << QByteArray("pieces") << qint64(1000) << 100 * PasteLimits::MiB << tooLarge << false
            << bound + 2 * ClipboardOwner::Piece;
        QTest::newRow("past the bound, whole")
            << QByteArray("whole") << past << past << tooLarge << false << past;
        QTest::newRow("within the bound, in pieces")
            << QByteArray("pieces") << qint64(300000) << qint64(300000) << -1 << true << qint64(300000);
        QTest::newRow("within the bound, whole")
            << QByteArray("whole") << qint64(5000) << qint64(5000) << -1 << true << qint64(5000);
        // An owner that gave no answer in time is not asked again by another reader that would
        // take whatever it sends; it is said.
        QTest::newRow("past the bound, answering late")
            << QByteArray("late") << past << past << int(PastedData::Refusal::NoAnswer) << false << qint64(0);
    }

    void foreignText()
    {
        QFETCH(QByteArray, mode);
        QFETCH(qint64, announced);
        QFETCH(qint64, actual);
        QFETCH(int, refusal);
        QFETCH(bool, pasted);
        QFETCH(qint64, mostHandedOver);
        QVERIFY(startOwner(mode, "text", announced, actual));

        PasteBox box;
        box.insertFromMimeData(clipboard());
        if (pasted) {
            QString expected = QString::fromLatin1(ClipboardOwner::lines(0, actual));
            expected.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            QCOMPARE(box.Text(), expected);
        } else {
            QCOMPARE(box.Text(), QString());
        }
        QTRY_COMPARE(m_refusals.size(), refusal < 0 ? 0 : 1);
        if (refusal >= 0)
            QCOMPARE(int(m_refusals.first().kind), refusal);
        if (refusal == PastedData::Refusal::TextBytes)
            QVERIFY2(m_refusals.first().size > PasteLimits::MaxTextBytes,
                     qPrintable(QString::number(m_refusals.first().size)));
        QVERIFY2(handedOver() <= mostHandedOver, qPrintable(QString::number(handedOver())));
    }

    // An owner that sends a byte a second, or never answers at all, holds the window no longer than
    // the paste's time, and the window's events run meanwhile: nothing is taken, and the user hears
    // that the other program did not hand its data over. The copy-and-add key looks at the
    // clipboard through the same reader.
    void slowOwner_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("lookOnly");
        QTest::newRow("a byte a second, pasted") << QByteArray("trickle") << false;
        QTest::newRow("a byte a second, looked at") << QByteArray("trickle") << true;
        QTest::newRow("never answering, pasted") << QByteArray("silent") << false;
        QTest::newRow("never answering, looked at") << QByteArray("silent") << true;
    }

    void slowOwner()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, lookOnly);
        QVERIFY(startOwner(mode, "text", 40, 40));
        bool reading = true;
        bool eventsRan = false;
        QTimer::singleShot(0, this, [&] { eventsRan = reading; });
        PasteBox box;
        if (lookOnly)
            QVERIFY(!PastedData::clipboardHoldsText());
        else
            box.insertFromMimeData(clipboard());
        reading = false;
        QVERIFY(eventsRan);
        QCOMPARE(box.Text(), QString());
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::NoAnswer));
        QCOMPARE(m_refusals.first().bound, qint64(PasteLimits::MaxReadSeconds));
    }

    // Esc pressed while the owner keeps the paste waiting ends the read and reaches no window.
    void escapeStopsTheRead()
    {
        QVERIFY(startOwner("silent", "text", 40, 40));
        PasteBox box;
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        int escapes = 0;
        box.installEventFilter(this);
        connect(this, &TstPastedData::escapeSeen, &box, [&escapes] { ++escapes; });
        // Pressed once the read surely waits: well within the paste's time, long after it began.
        QTimer::singleShot(1000, this, pressEscape);
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QString());
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::Stopped));
        QCOMPARE(escapes, 0);
    }

    // A transfer that its owner breaks off half way puts nothing in, and is said.
    void brokenOff()
    {
        QVERIFY(startOwner("broken", "text", 200000, 200000));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QString());
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::BrokenOff));
        QCOMPARE(handedOver(), ClipboardOwner::Piece);
    }

    // HTML offered alone is taken: the part a browser marks, laid out as HTML lays it out, through
    // the program's formatter.
    void htmlAlone()
    {
        QString given;
        PastedHtml::setFormatter([&given](RichTextBox &box) { given = box.Text(); });
        QVERIFY(startOwner("whole", "text/html", 0, 0,
                           "<html><body>\n<!--StartFragment--><b>Hello</b>\n   world &amp; "
                           "more<!--EndFragment-->\n</body></html>"));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QCOMPARE(given, QStringLiteral("<b>Hello</b> world &amp; more"));
        QCOMPARE(box.Text(), QStringLiteral("<b>Hello</b> world & more"));
        QCoreApplication::processEvents();
        QCOMPARE(m_refusals.size(), 0);
    }

    // A picture whose header claims 20,000 x 20,000 pixels is refused for its pixels.
    void foreignPicture()
    {
        QVERIFY(startOwner("whole", "image/png", 0, 0, pngClaiming(20000, 20000)));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QString());
        QCOMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::PicturePixels));
        QCOMPARE(m_refusals.first().pixels, QSize(20000, 20000));
    }

Q_SIGNALS:
    void escapeSeen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            emit escapeSeen();
        return QObject::eventFilter(watched, event);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], ClipboardOwner::Flag) == 0)
        return ClipboardOwner::serve(argc, argv);
    QApplication app(argc, argv);
    TstPastedData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pasteddata.moc"
