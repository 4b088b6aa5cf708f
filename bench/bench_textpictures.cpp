// A big picture inside a card side's text: how long the window's thread is held (a timer of 5 ms
// that does not come in time) while the user works around it.
//
//   bench_textpictures add [sides...]     (default: 2048 4096 8192 8192j)
//   bench_textpictures view [sides...]
//   bench_textpictures print [sides...]
//   bench_textpictures study [sides...]
//
// A side ending in "j" is a JPEG (quality 90) of the same picture, the others are PNGs; one ending
// in "n" is a PNG with a block of noise in it, some 1.7 MB.
//
// add: the add-card window, shown and active. A PNG of side x side pixels (a screenshot-like
// picture of a few tens of kilobytes) is pasted with Ctrl+V into side A; then a letter is typed
// into side B every 100 ms for four seconds while its caret blinks, then into side A for four
// seconds. Prints the longest hold during the paste and while typing into each side, and whether
// every typed letter reached its side.
//
// view: a card view, shown and active, loads a side whose text holds the picture (shown at its own
// size) in read mode; then its events run for three seconds and it is resized twice. Prints the
// longest hold of the load, of the three seconds and of the resizing.
//
// print: one card side whose text holds the picture rendered for the eight-a-page sheet at
// quality 1, 3 and 5, as the print and the Anki export render each side, with the window's events
// running. Prints the longest hold and the time of each.
//
// study: the study view on a set of six cards due, each with a picture of its own (of the same
// size) in the text of side A, opened from the event loop; "I know" is pressed every 1.5 s, both
// sides uncovered. Prints the longest hold of the opening (the view made, its first card shown)
// and of each answer (the next card filled into both views and its picture shown).
//
// paste: photos (JPEGs of noise of some 2.1, 2.8 and 6.5 MB) and a PNG whose data breaks off
// pasted into a shown box. Prints the side's stored size, the longest hold and the memory.
//
// many count side: a box shows a side of count different pictures of side x side pixels, each at
// its size, scrolled to its end, then another text. Prints the holds and the memory.
//
// manyview count side: the same in a card view in read mode, as the study view shows a side.
//
// printmany count side: such a side printed (quality 3) and exported (quality 3). Prints the
// times and the memory's peak.
//
// Run under a display (QT_QPA_PLATFORM=xcb) or the offscreen platform, the default.
#include "authoring/frmadd.h"
#include "benchsets.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "holdprobe.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/widgets/prompt.h"
#include "print/cardsiderenderer.h"
#include "study/quendal.h"
#if __has_include("platform/richtext/textpicturecopies.h")
#include "platform/richtext/textpicture.h"
#define BENCH_TELLS_SHOWN 1
#endif

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Whether every picture in the text is painted from a copy made for it: the time it takes to come
// is told where the program says it (a picture decoded aside).
bool picturesShown(const QTextDocument *doc)
{
    if (!doc)
        return false;
#ifdef BENCH_TELLS_SHOWN
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && TextPicture::copy(doc, format.toImageFormat().name()).isNull())
                return false;
        }
    }
#endif
    return true;
}

// When the text's pictures are shown: looked at every 5 ms from its start, as the events run.
class ShownWatch
{
public:
    // doc: the document shown, looked up each time (a view may be swapped for one filled ahead).
    explicit ShownWatch(std::function<const QTextDocument *()> doc) : m_doc(std::move(doc))
    {
        m_look.setInterval(5);
        QObject::connect(&m_look, &QTimer::timeout, [this] {
            if (m_shown < 0 && picturesShown(m_doc()))
                m_shown = double(m_clock.elapsed());
        });
    }
    void start()
    {
        m_shown = -1;
        m_clock.start();
        m_look.start();
    }
    // Milliseconds from the start; waits for it (the holds meanwhile into held).
    double shownAfter(HoldProbe &probe, double &held)
    {
        held = std::max(held, probe.runFor(0, {}, [this] { return m_shown >= 0; }));
        m_look.stop();
        return m_shown;
    }

private:
    std::function<const QTextDocument *()> m_doc;
    QElapsedTimer m_clock;
    QTimer m_look;
    double m_shown = -1;
};

// A picture of the bench: side x side pixels, a JPEG or a PNG; a noisy one holds a block of noise
// that makes its PNG some 1.7 MB, as large as a side's text lets it be.
struct Size
{
    int side = 0;
    bool jpeg = false;
    bool noisy = false;
    QString name() const
    {
        return QStringLiteral("%1 x %1 %2").arg(side).arg(jpeg ? "JPEG" : noisy ? "PNG (1.7 MB)" : "PNG ");
    }
    // From a side as the command line gives it: "4096", "4096j" (a JPEG), "4096n" (a noisy PNG).
    static Size parse(const QByteArray &arg)
    {
        const char last = arg.isEmpty() ? 0 : char(std::tolower(arg.back()));
        const bool suffix = last == 'j' || last == 'n';
        return {(suffix ? arg.chopped(1) : arg).toInt(), last == 'j', last == 'n'};
    }
};

// A screenshot-like picture: flat areas and a few lines, a few tens of kilobytes as a PNG. variant
// moves a block, so that pictures of different variants have different bytes.
QByteArray screenshot(const Size &size, int variant = 0)
{
    const int side = size.side;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, side, side / 16), QColor(40, 80, 160));
    for (int i = 0; i < 16; ++i)
        painter.fillRect(QRect(side / 20, side / 8 + i * side / 20, side / 2, side / 60), QColor(90, 90, 90));
    painter.fillRect(QRect(side * 2 / 3, side / 4, side / 4, side / 2), QColor(200, 60, 40));
    painter.fillRect(QRect(side / 20 + variant * side / 40, side * 7 / 8, side / 10, side / 20), Qt::black);
    painter.end();
    if (size.noisy) {
        QRandomGenerator random(quint32(variant + 1));
        const int block = std::min(side, 760);
        for (int y = 0; y < block; ++y)
            random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), block);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, size.jpeg ? "JPEG" : "PNG", size.jpeg ? 90 : -1);
    return bytes;
}

QString pictureRtf(const QByteArray &bytes, const Size &size)
{
    return QStringLiteral("{\\rtf1\\ansi Look: {\\pict\\%1blip\\picw%2\\pich%2\\picwgoal%3\\pichgoal%3 ")
               .arg(size.jpeg ? "jpeg" : "png")
               .arg(size.side)
               .arg(size.side * 15) +
           QString::fromLatin1(bytes.toHex()) + QStringLiteral("} and type.\\par}");
}

// The data folder in dir, open, with the bench's user and set; false when it could not be opened.
bool openBenchFolder(const QTemporaryDir &dir)
{
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return false;
    MediaStore::makeSetFolders(newBenchSet().second);
    return true;
}

void sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
}

// Types a letter into the box every 100 ms for that long; the longest hold meanwhile, and whether
// every letter reached the box.
std::pair<double, bool> typeInto(HoldProbe &probe, RichTextBox *box, int ms)
{
    box->setFocus();
    const int before = int(box->document()->characterCount());
    int typed = 0;
    QTimer typist;
    typist.setInterval(100);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        sendKey(box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        ++typed;
    });
    typist.start();
    const double held = probe.runFor(ms);
    typist.stop();
    return {held, box->document()->characterCount() - before == typed};
}

void add(const QList<Size> &sizes)
{
    for (const Size &size : sizes) {
        QTemporaryDir dir;
        if (!openBenchFolder(dir))
            return;
        const QByteArray png = screenshot(size);
        FrmAdd *w = FrmAdd::load();
        w->resize(1000, 650);
        w->show();
        QApplication::setActiveWindow(w);
        HoldProbe probe;
        probe.runFor(500);
        RichTextBox *a = w->flashCard(1)->RTBHwnd();
        RichTextBox *b = w->flashCard(2)->RTBHwnd();
        a->setFocus();
        auto *data = new QMimeData;
        data->setData(size.jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png"), png);
        QApplication::clipboard()->setMimeData(data);
        // The paste ends when the picture is in.
        QElapsedTimer pasteClock;
        pasteClock.start();
        ShownWatch watch([a] { return a->document(); });
        watch.start();
        const double paste = probe.runFor(
            500, [&] { sendKey(a, Qt::Key_V, Qt::ControlModifier, QString()); },
            [&] { return a->toPlainText().contains(QChar::ObjectReplacementCharacter); });
        double paste2 = paste;
        const double pasteMs = watch.shownAfter(probe, paste2);
        const auto [typeB, allB] = typeInto(probe, b, 4000);
        const auto [typeA, allA] = typeInto(probe, a, 4000);
        const QString written = RtfWriter::write(a->document());
        std::printf("%s %6lld KB: paste held %7.0f ms; typing into B held %7.0f ms (%s), into A "
                    "%7.0f ms (%s); RTF %lld KB (picture shown after %.0f ms)\n",
                    qPrintable(size.name()), qint64(png.size() / 1024), std::max(paste, paste2), typeB,
                    allB ? "all shown" : "LETTERS LOST", typeA, allA ? "all shown" : "LETTERS LOST",
                    qint64(written.size() / 1024), pasteMs);
        std::fflush(stdout);
        w->CmdClear_Click();
        w->close();
        probe.runFor(300);
        Database::CloseDB(true);
    }
}

void view(const QList<Size> &sizes)
{
    for (const Size &size : sizes) {
        QTemporaryDir dir;
        if (!openBenchFolder(dir))
            return;
        const QString rtf = pictureRtf(screenshot(size), size);
        QWidget host;
        host.resize(820, 620);
        FlashCard card(&host);
        card.resize(800, 600);
        host.show();
        QApplication::setActiveWindow(&host);
        HoldProbe probe;
        probe.runFor(300);
        ShownWatch watch([&card] { return card.RTBHwnd()->document(); });
        double load = probe.runFor(500, [&] {
            watch.start();
            card.setRTFText(rtf);
            card.setLocked(true);
            card.RTBHwnd()->setFocus();
        });
        const double blink = probe.runFor(3000);
        const double resize = probe.runFor(1000, [&] {
            host.resize(700, 500);
            card.resize(680, 480);
            QTimer::singleShot(300, [&] {
                host.resize(900, 650);
                card.resize(880, 630);
            });
        });
        const double shownAfter = watch.shownAfter(probe, load);
        const bool shown = card.RTBHwnd()->toPlainText().contains(QChar::ObjectReplacementCharacter);
        std::printf("%s: load held %7.0f ms; blinking %7.0f ms; resizing %7.0f ms; picture shown after %.0f "
                    "ms%s\n",
                    qPrintable(size.name()), load, blink, resize, shownAfter,
                    shown ? "" : " (NO PICTURE SHOWN)");
        std::fflush(stdout);
        Database::CloseDB(true);
    }
}

void print(const QList<Size> &sizes)
{
    for (const Size &size : sizes) {
        const QString rtf = pictureRtf(screenshot(size), size);
        CardSideRenderer renderer;
        HoldProbe probe;
        for (const int quality : {1, 3, 5}) {
            CardSideRenderer::Settings settings;
            settings.quality = quality;
            settings.baseHeight = 282;
            QElapsedTimer clock;
            RenderedSide rendered;
            bool done = false;
            const double held = probe.runFor(
                0,
                [&] {
                    clock.start();
                    rendered = renderer.render(rtf, QString(), 0, 1, 0, settings);
                    done = true;
                },
                [&] { return done; });
            std::printf("%s quality %d: held %7.0f ms, rendered in %7.0f ms (%dx%d)\n",
                        qPrintable(size.name()), quality, held, double(clock.nsecsElapsed()) / 1e6,
                        rendered.text.width(), rendered.text.height());
            std::fflush(stdout);
        }
    }
}

// Six cards due, each with a picture of its own in side A's text.
void makeStudyCards(int set, int user, const Size &size)
{
    const double now = SerialDate::now();
    for (int i = 1; i <= 6; ++i) {
        const QString guid = QStringLiteral("BENCHCARDGUIDXX") + QChar(u'A' + i);
        const QString rtf = pictureRtf(screenshot(size, i), size);
        const QString column = MediaStore::storeSideRtf(set, 0, guid, rtf);
        Database::exec(
            QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,"
                           "ansrtext,boxnumber,nextaskdate,qntype,anstype,flashmod) "
                           "VALUES(?,?,?,?,?,?,?,1,?,1,1,1)"),
            {user, set, i, guid, QStringLiteral("card %1").arg(i), column,
             QStringLiteral("{\\rtf1 meaning %1\\par}").arg(i), now - 1});
    }
}

void study(const QList<Size> &sizes)
{
    for (const Size &size : sizes) {
        QTemporaryDir dir;
        appState().DataFolder = dir.path() + QLatin1Char('/');
        if (Database::OpenDB() != 0)
            return;
        const auto [user, set] = newBenchSet();
        MediaStore::makeSetFolders(set);
        makeStudyCards(set, user, size);
        appState().LibraryName = QStringLiteral("Big");
        {
            // The set is opened from the event loop, as the user opens it: the view made, its first
            // card filled and shown, then its events run.
            std::unique_ptr<Quendal> opened;
            double made = 0;
            HoldProbe probe;
            ShownWatch firstShown([&opened]() -> const QTextDocument * {
                return opened ? opened->FlashCard1->RTBHwnd()->document() : nullptr;
            });
            double first = probe.runFor(1500, [&] {
                firstShown.start();
                QElapsedTimer clock;
                clock.start();
                opened = std::make_unique<Quendal>();
                appState().hostedView = opened.get();
                opened->resize(1000, 700);
                opened->show();
                QApplication::setActiveWindow(opened.get());
                made = double(clock.elapsed());
            });
            const double firstAfter = firstShown.shownAfter(probe, first);
            Quendal &view = *opened;
            QString list;
            for (int i = 0; i < 5 && view.CardShown(); ++i) {
                view.FlashCard1->setShow(3);
                view.FlashCard2->setShow(3);
                ShownWatch watch([&view] { return view.FlashCard1->RTBHwnd()->document(); });
                double held = probe.runFor(1500, [&] {
                    watch.start();
                    view.CmdIKnow_Click();
                });
                const double shown = watch.shownAfter(probe, held);
                list += QStringLiteral(" %1 (%2)").arg(held, 0, 'f', 0).arg(shown, 0, 'f', 0);
            }
            std::printf("%s: set opened, first card held %6.0f ms (view made and shown in %.0f ms, picture "
                        "shown after %.0f ms); I know -> next card held ms (picture shown after ms):%s\n",
                        qPrintable(size.name()), first, made, firstAfter, qPrintable(list));
            std::fflush(stdout);
            appState().hostedView = nullptr;
        }
        Database::CloseDB(true);
    }
}

// The process's memory now and at its peak, in megabytes.
std::pair<double, double> memoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2 && words.at(0) == "VmRSS:")
                now = words.at(1).toDouble() / 1024;
            else if (words.size() >= 2 && words.at(0) == "VmHWM:")
                peak = words.at(1).toDouble() / 1024;
        }
    }
    return {now, peak};
}

// A photo-like picture of noise, as a JPEG of quality 90 (about 0.9 bytes a pixel).
QByteArray noiseJpeg(int width, int height, quint32 seed = 1)
{
    QImage noise(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), width);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "JPEG", 90);
    return bytes;
}

// paste: pictures pasted into a shown box as another program offers them: photos as JPEGs
// (noise) of some 2.1, 2.8 and 6.5 MB, and a PNG of noise broken off at 12.8 MB. Prints the
// side's stored size, the longest hold and the process's memory.
void paste()
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *format;
    };
    QImage noise(2900, 2200, QImage::Format_RGB32);
    QRandomGenerator random(9);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    const QList<Case> cases{{"JPEG 2.1 MB", noiseJpeg(1540, 1510), "image/jpeg"},
                            {"JPEG 2.8 MB", noiseJpeg(1800, 1720), "image/jpeg"},
                            {"JPEG 6.5 MB", noiseJpeg(3100, 2330), "image/jpeg"},
                            {"PNG broken off", png.left(png.size() * 2 / 3), "image/png"}};
    for (const Case &c : cases) {
        RichTextBox box;
        box.resize(600, 400);
        box.show();
        QMimeData data;
        data.setData(QString::fromLatin1(c.format), c.bytes);
        HoldProbe probe;
        bool taken = false;
        const double held = probe.runFor(
            200, [&] { taken = box.pasteWithin(&data); }, [&] { return taken || !box.TextRTF().isEmpty(); });
        const double shownHeld = probe.runFor(1500);
        std::printf("%-15s (%8lld bytes): %s, side %9lld characters; held %5.0f ms, then %5.0f ms; memory "
                    "%5.0f MB\n",
                    c.name, qint64(c.bytes.size()), taken ? "taken  " : "refused",
                    qint64(box.TextRTF().size()), held, shownHeld, memoryMb().first);
        std::fflush(stdout);
    }
}

// A side of count different pictures of side x side pixels, each laid out at its size.
QString manyRtf(int count, const Size &size)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi ");
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes = screenshot(size, i);
        rtf += QStringLiteral("{\\pict\\%1blip\\picw%2\\pich%2\\picwgoal%3\\pichgoal%3 ")
                   .arg(size.jpeg ? "jpeg" : "png")
                   .arg(size.side)
                   .arg(size.side * 15) +
               QString::fromLatin1(bytes.toHex()) + QStringLiteral("} word %1\\par ").arg(i);
    }
    return rtf + QLatin1Char('}');
}

// Scrolls a text to its end in twenty steps, 150 ms each; the longest hold meanwhile.
double scrollThrough(HoldProbe &probe, QScrollBar *bar)
{
    double held = 0;
    for (int i = 0; i < 20; ++i)
        held = std::max(held, probe.runFor(150, [bar, i] { bar->setValue(bar->maximum() * (i + 1) / 20); }));
    return held;
}

// many count side: a box shows a side of count different pictures, scrolled through to its end;
// then it shows another text (the card left). Prints the longest hold and the memory of each.
void many(int count, const Size &size)
{
    const QString rtf = manyRtf(count, size);
    const double before = memoryMb().first;
    RichTextBox box;
    box.resize(600, 400);
    box.show();
    HoldProbe probe;
    const double shown = probe.runFor(1000, [&] { box.setTextRTF(rtf); });
    const double scrolled = scrollThrough(probe, box.verticalScrollBar());
    const double whileShown = memoryMb().first;
    const double heldShown = TextPicture::heldBytes() / 1048576.0;
    const double left = probe.runFor(500, [&] { box.setTextRTF(QStringLiteral("{\\rtf1 another card}")); });
    const auto [after, peak] = memoryMb();
    std::printf("%d x %s: side %lld characters; shown: held %5.0f ms, scrolling %5.0f ms; memory %5.0f MB "
                "before, %5.0f MB shown, %5.0f MB after the card was left (held %3.0f ms), peak %5.0f MB; "
                "copies held %5.0f MB while shown\n",
                count, qPrintable(size.name()), qint64(rtf.size()), shown, scrolled, before, whileShown,
                after, left, peak, heldShown);
    std::fflush(stdout);
}

// manyview count side: the same side in a card view (read mode), as the study view shows it:
// loaded, scrolled through to its end, then another text. Prints the holds, the memory of each
// and the memory's peak.
void manyView(int count, const Size &size)
{
    QTemporaryDir dir;
    if (!openBenchFolder(dir))
        return;
    const QString rtf = manyRtf(count, size);
    const double before = memoryMb().first;
    QWidget host;
    host.resize(620, 420);
    FlashCard card(&host);
    card.resize(600, 400);
    // Filled while it is not shown yet, as the study view fills a card before it comes.
    card.setRTFText(rtf);
    card.setLocked(true);
    HoldProbe probe;
    const double shown = probe.runFor(1000, [&] { host.show(); });
    const double scrolled = scrollThrough(probe, card.RTBHwnd()->verticalScrollBar());
    const double whileShown = memoryMb().first;
    const double heldShown = TextPicture::heldBytes() / 1048576.0;
    const double left = probe.runFor(500, [&] { card.setRTFText(QStringLiteral("{\\rtf1 another card}")); });
    const auto [after, peak] = memoryMb();
    std::printf("%d x %s in a card view: shown: held %5.0f ms, scrolling %5.0f ms; memory %5.0f MB before, "
                "%5.0f MB shown, %5.0f MB after the card was left (held %3.0f ms), peak %5.0f MB; copies "
                "held %5.0f MB while shown\n",
                count, qPrintable(size.name()), shown, scrolled, before, whileShown, after, left, peak,
                heldShown);
    std::fflush(stdout);
    Database::CloseDB(true);
}

// printmany count side: one side's text of count different pictures printed (eight a page,
// quality 3) and exported (300 pixels wide, quality 3). Prints the time and the memory's peak.
void printMany(int count, const Size &size)
{
    const QString rtf = manyRtf(count, size);
    const double before = memoryMb().first;
    CardSideRenderer renderer;
    CardSideRenderer::Settings settings;
    settings.quality = 3;
    QElapsedTimer clock;
    clock.start();
    const RenderedSide side = renderer.render(rtf, QString(), 0, 1, 0, settings);
    const double printed = double(clock.restart());
    const double printPeak = memoryMb().second;
    const QImage exported = renderer.renderFitted(rtf, 300, 3);
    std::printf(
        "%d x %s: side %lld characters; memory %5.0f MB before; print %6.0f ms (%dx%d), peak %5.0f MB; "
        "export %6.0f ms (%dx%d), peak %5.0f MB\n",
        count, qPrintable(size.name()), qint64(rtf.size()), before, printed, side.text.width(),
        side.text.height(), printPeak, double(clock.elapsed()), exported.width(), exported.height(),
        memoryMb().second);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
    Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return 7; });
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("add");
    if (mode == "paste") {
        paste();
        return 0;
    }
    if ((mode == "many" || mode == "manyview" || mode == "printmany") && argc > 3) {
        const Size size = Size::parse(QByteArray(argv[3]));
        if (mode == "many")
            many(QByteArray(argv[2]).toInt(), size);
        else if (mode == "manyview")
            manyView(QByteArray(argv[2]).toInt(), size);
        else
            printMany(QByteArray(argv[2]).toInt(), size);
        return 0;
    }
    QList<Size> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.append(Size::parse(QByteArray(argv[i])));
    }
    if (sizes.isEmpty())
        sizes = {{2048, false}, {4096, false}, {8192, false}, {8192, true}};
    if (mode == "add") {
        add(sizes);
    } else if (mode == "view") {
        view(sizes);
    } else if (mode == "print") {
        print(sizes);
    } else if (mode == "study") {
        study(sizes);
    } else {
        std::printf("bench_textpictures add|view|print|study [sides...] | paste | many|manyview|printmany "
                    "count side\n");
        return 2;
    }
    return 0;
}
