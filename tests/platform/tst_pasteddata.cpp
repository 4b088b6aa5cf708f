// Another program's clipboard on X11 is measured before it is read: a paste past its bound takes
// nothing from the owner, one that outgrows what its owner announced stops at the bound, and one
// within it comes whole. The owner is a copy of this test that serves the clipboard through Xlib
// and counts the bytes it hands over. Run on a virtual X display (tst_pasteddata_x11); elsewhere
// the cases skip.
#include "platform/pasteddata.h"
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
#include <QtTest>

#include <cstdio>
#include <vector>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
const char *const OwnerFlag = "--own-clipboard";
constexpr qint64 Piece = 64 * 1024;

int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// Text of size bytes, lines of 80.
QByteArray lines(qint64 from, qint64 size)
{
    QByteArray text(size, 'a');
    for (qint64 i = 0; i < size; ++i) {
        if ((from + i) % 80 == 79)
            text[i] = '\n';
    }
    return text;
}

// The owner: takes the clipboard and serves it as mode says ("pieces": a transfer in pieces that
// announces `announced` bytes and sends `actual`; "whole": `actual` bytes in one property;
// "late": leaves the first request for text unanswered, then serves `actual` bytes whole;
// "picture": a PNG claiming 20,000 x 20,000 pixels), writing to the log how many bytes it has
// handed over.
int ownClipboard(char **argv)
{
    const QByteArray mode = argv[2];
    const qint64 announced = QByteArray(argv[3]).toLongLong();
    const qint64 actual = QByteArray(argv[4]).toLongLong();
    const QString log = QString::fromLocal8Bit(argv[5]);
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    XSetErrorHandler(ignoreError);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom plain = XInternAtom(d, "text/plain;charset=utf-8", False);
    const Atom png = XInternAtom(d, "image/png", False);
    const Atom incremental = XInternAtom(d, "INCR", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    if (XGetSelectionOwner(d, clipboard) != w)
        return 3;
    qint64 handedOver = 0;
    const auto tell = [&](qint64 bytes) {
        handedOver += bytes;
        QFile f(log);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray::number(handedOver));
    };
    tell(0);
    std::printf("owned\n");
    std::fflush(stdout);
    struct Transfer
    {
        Window requestor;
        Atom property;
        Atom type;
        qint64 sent;
    };
    std::vector<Transfer> transfers;
    const bool picture = mode == "picture";
    bool answerText = mode != "late";
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) {
            const XSelectionRequestEvent &r = e.xselectionrequest;
            if (!answerText && (r.target == utf8 || r.target == plain)) {
                answerText = true;
                continue;
            }
            XSelectionEvent n = {};
            n.type = SelectionNotify;
            n.display = r.display;
            n.requestor = r.requestor;
            n.selection = r.selection;
            n.target = r.target;
            n.property = r.property ? r.property : r.target;
            n.time = r.time;
            if (r.target == targets) {
                const Atom list[] = {targets, picture ? png : utf8, plain};
                XChangeProperty(d, r.requestor, n.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(list), picture ? 2 : 3);
            } else if (picture && r.target == png) {
                const QByteArray bytes = pngClaiming(20000, 20000);
                XChangeProperty(d, r.requestor, n.property, png, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(bytes.constData()),
                                int(bytes.size()));
                tell(bytes.size());
            } else if (!picture && (r.target == utf8 || r.target == plain) && mode == "pieces") {
                XSelectInput(d, r.requestor, PropertyChangeMask);
                const long size = long(announced);
                XChangeProperty(d, r.requestor, n.property, incremental, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(&size), 1);
                transfers.push_back({r.requestor, n.property, r.target, 0});
            } else if (!picture && (r.target == utf8 || r.target == plain)) {
                const QByteArray bytes = lines(0, actual);
                XChangeProperty(d, r.requestor, n.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(bytes.constData()),
                                int(bytes.size()));
                tell(bytes.size());
            } else {
                n.property = 0;
            }
            XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent *>(&n));
            XFlush(d);
        } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
            for (Transfer &t : transfers) {
                if (t.requestor != e.xproperty.window || t.property != e.xproperty.atom || t.sent < 0)
                    continue;
                const qint64 size = qMin(Piece, actual - t.sent);
                const QByteArray piece = lines(t.sent, size);
                XChangeProperty(d, t.requestor, t.property, t.type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(piece.constData()),
                                int(piece.size()));
                XFlush(d);
                tell(size);
                t.sent = size > 0 ? t.sent + size : -1; // an empty piece ends the transfer
            }
        }
    }
}

// Opens the paste handler to the test.
class PasteBox : public RichTextBox
{
public:
    using RichTextBox::insertFromMimeData;
};
} // namespace

class TstPastedData : public QObject
{
    Q_OBJECT

    QProcess m_owner;
    QTemporaryDir m_dir;

    qint64 handedOver() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toLongLong() : -1;
    }

    // Starts the owner and waits until the clipboard shows what it offers.
    bool startOwner(const QByteArray &mode, qint64 announced, qint64 actual)
    {
        m_owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_owner.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(OwnerFlag), QString::fromLatin1(mode), QString::number(announced),
                       QString::number(actual), m_dir.filePath(QStringLiteral("log"))});
        if (!m_owner.waitForStarted(HangGuardMs))
            return false;
        while (!m_owner.canReadLine()) {
            if (!m_owner.waitForReadyRead(HangGuardMs))
                return false;
        }
        const QString format = mode == "picture" ? QStringLiteral("image/png") : QStringLiteral("text/plain");
        return QTest::qWaitFor(
            [&] {
                const QMimeData *data = QGuiApplication::clipboard()->mimeData();
                return data && data->hasFormat(format);
            },
            HangGuardMs);
    }

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("another program's clipboard needs an X display (tst_pasteddata_x11)");
    }

    void cleanup()
    {
        m_owner.kill();
        m_owner.waitForFinished(HangGuardMs);
        PastedData::setRefusalTeller({});
    }

    void foreignText_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<qint64>("actual");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<qint64>("mostHandedOver");
        const qint64 bound = PasteLimits::MaxTextBytes;
        const qint64 past = bound + 1024 * 1024;
        QTest::newRow("past the bound, in pieces")
            << QByteArray("pieces") << past << past << true << false << qint64(0);
        QTest::newRow("100 MB, in pieces") << QByteArray("pieces") << 100 * PasteLimits::MiB
                                           << 100 * PasteLimits::MiB << true << false << qint64(0);
        // Its owner said 1000 bytes: the reading stops once the bound is passed.
        QTest::newRow("outgrowing what it announced")
            << QByteArray("pieces") << qint64(1000) << 100 * PasteLimits::MiB << true << false
            << bound + 2 * Piece;
        QTest::newRow("past the bound, whole")
            << QByteArray("whole") << past << past << true << false << past;
        QTest::newRow("within the bound, in pieces")
            << QByteArray("pieces") << qint64(300000) << qint64(300000) << false << true << qint64(300000);
        QTest::newRow("within the bound, whole")
            << QByteArray("whole") << qint64(5000) << qint64(5000) << false << true << qint64(5000);
        // An owner that gave no answer in time is not asked again by another reader that would
        // take whatever it sends.
        QTest::newRow("past the bound, answering late")
            << QByteArray("late") << past << past << false << false << qint64(0);
    }

    void foreignText()
    {
        QFETCH(QByteArray, mode);
        QFETCH(qint64, announced);
        QFETCH(qint64, actual);
        QFETCH(bool, refused);
        QFETCH(bool, pasted);
        QFETCH(qint64, mostHandedOver);
        QVERIFY(startOwner(mode, announced, actual));
        QList<PastedData::Refusal> refusals;
        PastedData::setRefusalTeller([&](const PastedData::Refusal &r) { refusals << r; });

        PasteBox box;
        box.insertFromMimeData(QGuiApplication::clipboard()->mimeData());
        if (refused) {
            QCOMPARE(box.Text(), QString());
            QCOMPARE(refusals.size(), 1);
            QCOMPARE(int(refusals.first().kind), int(PastedData::Refusal::TextBytes));
            QVERIFY2(refusals.first().size > PasteLimits::MaxTextBytes,
                     qPrintable(QString::number(refusals.first().size)));
        } else if (!pasted) {
            QCOMPARE(box.Text(), QString());
            QCOMPARE(refusals.size(), 0);
        } else {
            QCOMPARE(refusals.size(), 0);
            QString expected = QString::fromLatin1(lines(0, actual));
            expected.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            QCOMPARE(box.Text(), expected);
        }
        QVERIFY2(handedOver() <= mostHandedOver, qPrintable(QString::number(handedOver())));
    }

    // A picture whose header claims 20,000 x 20,000 pixels is refused for its pixels.
    void foreignPicture()
    {
        QVERIFY(startOwner("picture", 0, 0));
        QList<PastedData::Refusal> refusals;
        PastedData::setRefusalTeller([&](const PastedData::Refusal &r) { refusals << r; });
        PasteBox box;
        box.insertFromMimeData(QGuiApplication::clipboard()->mimeData());
        QCOMPARE(box.Text(), QString());
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(int(refusals.first().kind), int(PastedData::Refusal::PicturePixels));
        QCOMPARE(refusals.first().pixels, QSize(20000, 20000));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], OwnerFlag) == 0)
        return ownClipboard(argv);
    QApplication app(argc, argv);
    TstPastedData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pasteddata.moc"
