#include "metafile.h"

#include "platform/files/pathutils.h"
#include "platform/processes/containedprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <csignal>
#include <cstring>
#include <optional>

static_assert(MetafileBounds::MaxSide == MaxPictureSide && MetafileBounds::MaxPixels == MaxPicturePixels / 4,
              "a metafile's drawing is a picture within the picture bounds");

namespace {

quint16 metafileWord(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint16(p[0] | (p[1] << 8));
}

quint32 metafileDword(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The drawer gets the drawing's time in processor seconds (its own deadline ends the drawing
// first), a time asleep, and a clock time that only a drawer given no processor for a minute
// reaches.
constexpr int DrawerCpuSeconds = MetafileReader::MaxMilliseconds / 1000 + 1;

std::atomic<int> s_drawerRuns{0};
std::atomic<int> s_drawerDrawings{0};
std::atomic<int> s_drawerCrashes{0};
std::atomic<int> s_drawerBackstops{0};

using MetafileBounds::DrawerDrawn;
using MetafileBounds::DrawerNotConfined;
using MetafileBounds::DrawerNotDrawn;
using MetafileBounds::DrawerOutOfTime;
using MetafileBounds::DrawerTooMuchWork;
// The system's loader cannot run it (a library it needs is missing).
constexpr int DrawerNotLoaded = 127;

// The drawer file that failed to start, as it was then, and when: it is not started again until
// it changes or a while has passed (a start can fail for want of memory or processes). The drawer
// last said in the log to be missing or failing.
constexpr int DrawerRetryMilliseconds = 60000;
QMutex s_drawerLock;
QString s_failedDrawer;
QDeadlineTimer s_drawerRetry;
QString s_loggedDrawer;

QString identityOf(const QFileInfo &file)
{
    return file.absoluteFilePath() + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|') +
           QString::number(file.lastModified().toMSecsSinceEpoch());
}

// Said once in the log for each drawer that cannot be run, until one can.
void logDrawerState(const QString &program, bool canRun)
{
    const QMutexLocker locker(&s_drawerLock);
    if (canRun) {
        s_loggedDrawer.clear();
        return;
    }
    if (s_loggedDrawer == program)
        return;
    s_loggedDrawer = program;
    qWarning("Metafiles are not drawn: the metafile drawer %s is missing or cannot be run",
             qUtf8Printable(program));
}

// What a run of the drawer is given beside the metafiles: its bounds, and the memory its drawings
// are handed back in.
ContainedProcess::Options drawerOptions(const QByteArray &input, qint64 maxOutput)
{
    ContainedProcess::Options options{input, maxOutput, DrawerCpuSeconds};
    options.stallMilliseconds = MetafileBounds::MaxStallMilliseconds;
    options.outputInMemory = true;
    return options;
}

// Why a drawer's run waited for until the deadline left no drawing, from how it ended: more work
// than the bound, or a drawing that ran out of its processor time (its own deadline, SIGXCPU, then
// SIGKILL past the hard limit) or its time on the clock, is too much work; a failure, a crash, or a
// drawer that slept past its bound on something that never came, a damaged metafile. A run this
// program ended before the deadline (its close: ContainedProcess::endEveryWait) was interrupted.
// What a time bound ended is counted.
PictureRefusal refusalOf(ContainedProcess &drawer, const QDeadlineTimer &deadline)
{
    switch (drawer.state()) {
    case ContainedProcess::State::Exited:
        if (drawer.exitCode() == DrawerOutOfTime)
            ++s_drawerBackstops;
        return drawer.exitCode() == DrawerTooMuchWork || drawer.exitCode() == DrawerOutOfTime
                   ? PictureRefusal::TooMuchWork
                   : PictureRefusal::Damaged;
    case ContainedProcess::State::Crashed:
        if (drawer.exitSignal() != SIGXCPU && drawer.exitSignal() != SIGKILL)
            return PictureRefusal::Damaged;
        ++s_drawerBackstops;
        return PictureRefusal::TooMuchWork;
    case ContainedProcess::State::Ended:
        if (!deadline.hasExpired())
            return PictureRefusal::Interrupted;
        ++s_drawerBackstops;
        return PictureRefusal::TooMuchWork;
    case ContainedProcess::State::Stalled:
        ++s_drawerBackstops;
        return PictureRefusal::Damaged;
    default:
        return PictureRefusal::Damaged;
    }
}

// Runs the drawer on the metafile, within its bounds: whether it ended with a drawing, which its
// output holds; else why not.
bool runDrawer(ContainedProcess &drawer, const char *kind, const QByteArray &bytes, PictureRefusal *why)
{
    *why = PictureRefusal::Damaged;
    const QString program = MetafileReader::drawerProgram();
    const bool canRun = MetafileReader::drawerCanRun();
    logDrawerState(program, canRun);
    if (!canRun) {
        *why = PictureRefusal::DrawerMissing;
        return false;
    }
    ++s_drawerRuns;
    ++s_drawerDrawings;
    // A start can fail for want of memory or processes, or as the application goes: the drawing
    // is tried again at its next showing.
    if (!drawer.start(program, {QString::fromLatin1(kind)}, QString(),
                      drawerOptions(bytes, MetafileBounds::MaxDrawingBytes))) {
        *why = PictureRefusal::Interrupted;
        return false;
    }
    const QDeadlineTimer deadline(MetafileReader::MaxWallMilliseconds);
    const bool ended = drawer.waitHere(deadline);
    const ContainedProcess::State state = drawer.state();
    const int status = state == ContainedProcess::State::Exited ? drawer.exitCode() : -1;
    // Ended by its processor time (SIGXCPU, then SIGKILL past the hard limit) it ran out of time;
    // on another signal it crashed.
    if (state == ContainedProcess::State::Crashed && drawer.exitSignal() != SIGXCPU &&
        drawer.exitSignal() != SIGKILL)
        ++s_drawerCrashes;
    if (state == ContainedProcess::State::ExecFailed || status == DrawerNotLoaded ||
        status == DrawerNotConfined) {
        {
            const QMutexLocker locker(&s_drawerLock);
            s_failedDrawer = identityOf(QFileInfo(program));
            s_drawerRetry.setRemainingTime(DrawerRetryMilliseconds);
        }
        logDrawerState(program, false);
        *why = PictureRefusal::DrawerMissing;
        return false;
    }
    if (!ended || status != DrawerDrawn) {
        *why = refusalOf(drawer, deadline);
        return false;
    }
    *why = PictureRefusal::None;
    return true;
}

// --- The drawer's pixels ---------------------------------------------------------------------------

// The canvas the drawer handed back for a metafile of the kind given, length bytes of its output
// from at: its width and height, then its pixels; a WMF's opaque, an EMF's premultiplied with
// their transparency. expected, when given, is the size it must have. The pixels are read once,
// straight into the picture.
QImage imageOf(const ContainedProcess &drawer, qint64 at, qint64 length, QImage::Format format,
               const std::optional<QSize> &expected, PictureRefusal *why)
{
    *why = PictureRefusal::Damaged;
    quint32 size[2];
    if (length < MetafileBounds::DrawingHeadBytes || !drawer.outputAt(at, size, sizeof size))
        return QImage();
    const auto [width, height] = size;
    if (width == 0 || height == 0 || width > quint32(MaxPictureSide) || height > quint32(MaxPictureSide) ||
        qint64(width) * height > MetafileReader::MaxPixels ||
        length != MetafileBounds::DrawingHeadBytes + qint64(width) * height * 4 ||
        (expected && *expected != QSize(int(width), int(height))))
        return QImage();
    QImage picture(int(width), int(height), format);
    // Its lines lie one after the other, each of width pixels, as the drawer writes them.
    if (picture.isNull() || picture.bytesPerLine() != qsizetype(width) * 4 ||
        !drawer.outputAt(at + MetafileBounds::DrawingHeadBytes, picture.bits(), picture.sizeInBytes()))
        return QImage();
    *why = PictureRefusal::None;
    return picture;
}

QImage readDrawing(const char *kind, const QByteArray &bytes, QImage::Format format,
                   const std::optional<QSize> &expected, PictureRefusal *why)
{
    ContainedProcess drawer;
    if (!runDrawer(drawer, kind, bytes, why))
        return QImage();
    return imageOf(drawer, 0, drawer.outputSize(), format, expected, why);
}

// --- EMF ----------------------------------------------------------------------------------------

constexpr quint32 EmfHeaderRecord = 1;
constexpr quint32 EmfEndRecord = 14;
// The texts the converter draws, each of which has its font looked up.
constexpr quint32 EmfTextRecordA = 83;
constexpr quint32 EmfTextRecordW = 84;
constexpr qsizetype EmfHeaderBytes = 88;

// The drawing's size from the header's bounds, as the converter takes it; nothing when the
// records do not lie whole inside the bytes, one after the other, up to the end record (damaged),
// or are too many, or hold too many texts.
std::optional<QSize> emfCanvas(const QByteArray &bytes, PictureRefusal *why)
{
    *why = PictureRefusal::Damaged;
    const qsizetype n = bytes.size();
    if (n < EmfHeaderBytes)
        return std::nullopt;
    qsizetype at = 0;
    bool ended = false;
    int texts = 0;
    for (int records = 0; at + 8 <= n; ++records) {
        if (records == MetafileReader::MaxEmfRecords) {
            *why = PictureRefusal::Unreadable;
            return std::nullopt;
        }
        const quint32 type = metafileDword(bytes, at);
        const quint32 size = metafileDword(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || size > quint32(n - at) || (at == 0) != (type == EmfHeaderRecord))
            return std::nullopt;
        if ((type == EmfTextRecordA || type == EmfTextRecordW) && ++texts > MetafileReader::MaxEmfTexts) {
            *why = PictureRefusal::TooManyTexts;
            return std::nullopt;
        }
        at += size;
        if (type == EmfEndRecord) {
            ended = true;
            break;
        }
    }
    if (!ended || metafileDword(bytes, 4) < EmfHeaderBytes)
        return std::nullopt;
    const auto canvas =
        MetafileBounds::emfCanvas(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    if (!canvas)
        return std::nullopt;
    return QSize(canvas->width, canvas->height);
}

QImage readEmf(const QByteArray &bytes, PictureRefusal *why)
{
    const auto canvas = emfCanvas(bytes, why);
    if (!canvas)
        return QImage();
    return readDrawing("emf", bytes, QImage::Format_ARGB32_Premultiplied, *canvas, why);
}

} // namespace

MetafileReader::Kind MetafileReader::kindOf(const QByteArray &bytes)
{
    if (bytes.size() >= 4 && metafileDword(bytes, 0) == 0x9AC6CDD7)
        return Kind::Wmf;
    if (bytes.size() >= 18 && (metafileWord(bytes, 0) == 1 || metafileWord(bytes, 0) == 2) &&
        metafileWord(bytes, 2) == 9 && (metafileWord(bytes, 4) == 0x0100 || metafileWord(bytes, 4) == 0x0300))
        return Kind::Wmf;
    if (bytes.size() >= 44 && metafileDword(bytes, 0) == EmfHeaderRecord && bytes.mid(40, 4) == " EMF")
        return Kind::Emf;
    return Kind::NotMetafile;
}

MetafileReader::Kind MetafileReader::kindOfFile(const QString &path)
{
    QFile f(path);
    return OpenRegularFile(f) ? kindOf(f.read(EmfHeaderBytes)) : Kind::NotMetafile;
}

QImage MetafileReader::read(const QByteArray &bytes, PictureRefusal *why)
{
    PictureRefusal refusal = PictureRefusal::Unreadable;
    QImage picture;
    const Kind kind = kindOf(bytes);
    if (kind == Kind::Wmf && bytes.size() <= MaxWmfBytes)
        picture = readDrawing("wmf", bytes, QImage::Format_RGB32, std::nullopt, &refusal);
    else if (kind == Kind::Emf && bytes.size() <= MaxEmfBytes)
        picture = readEmf(bytes, &refusal);
    if (why)
        *why = picture.isNull() ? refusal : PictureRefusal::None;
    return picture;
}

void MetafileReader::readMany(const QList<QByteArray> &metafiles, const Take &take)
{
    // What goes to the drawer: each metafile its reader takes, with the size an EMF is drawn at.
    struct Sent
    {
        qsizetype index;
        std::optional<QSize> size;
    };
    QList<Sent> toDraw;
    QList<qsizetype> alone; // drawn one at a time: what a batch did not draw
    for (qsizetype i = 0; i < metafiles.size(); ++i) {
        const QByteArray &bytes = metafiles.at(i);
        const Kind kind = kindOf(bytes);
        std::optional<QSize> size;
        PictureRefusal why = PictureRefusal::Unreadable;
        if (kind == Kind::Emf && bytes.size() <= MaxEmfBytes) {
            size = emfCanvas(bytes, &why);
            if (!size) {
                take(i, QImage(), why);
                continue;
            }
        } else if (kind != Kind::Wmf || bytes.size() > MaxWmfBytes) {
            take(i, QImage(), why);
            continue;
        }
        if (5 + bytes.size() > MetafileBounds::MaxBatchBytes)
            alone << i;
        else
            toDraw.append({i, size});
    }
    // Once this program ended a drawing (its close), nothing more is started: what is left is
    // handed over as interrupted.
    bool interrupted = false;
    // Draws the batch; how many of it, from its start, are settled (handed over, or left to be
    // drawn alone). A batch ended as one of its drawers slept past its bound hands back those before
    // it: that one is damaged, and those after it are drawn in another batch. A batch ended here,
    // past its deadline or by this program's close, hands back those it finished; the rest are
    // drawn alone, or, after the close, interrupted.
    const auto drawBatch = [&](const QList<Sent> &sent, const QByteArray &batch) -> qsizetype {
        const QString program = drawerProgram();
        const bool canRun = drawerCanRun();
        logDrawerState(program, canRun);
        ContainedProcess drawer;
        const QDeadlineTimer deadline(qint64(MaxWallMilliseconds) * sent.size());
        bool ran = false;
        if (canRun) {
            ++s_drawerRuns;
            s_drawerDrawings += int(sent.size());
            ran = drawer.start(program, {QStringLiteral("batch")}, QString(),
                               drawerOptions(batch, MetafileBounds::MaxDrawingBytes +
                                                        5 * MetafileBounds::MaxBatchDrawings)) &&
                  drawer.waitHere(deadline);
        }
        const ContainedProcess::State state = canRun ? drawer.state() : ContainedProcess::State::NotStarted;
        const bool stalled = state == ContainedProcess::State::Stalled;
        if (stalled)
            ++s_drawerBackstops;
        const bool endedHere = !ran && state == ContainedProcess::State::Ended;
        if (endedHere && !deadline.hasExpired())
            interrupted = true;
        // The rest of the batch from n, not handed back.
        const auto leave = [&](qsizetype n) {
            for (qsizetype rest = n; rest < sent.size(); ++rest) {
                if (interrupted)
                    take(sent.at(rest).index, QImage(), PictureRefusal::Interrupted);
                else
                    alone << sent.at(rest).index;
            }
            return sent.size();
        };
        const qint64 size = ran || stalled || endedHere ? drawer.outputSize() : 0;
        qint64 at = 0;
        for (qsizetype n = 0; n < sent.size(); ++n) {
            const Sent &s = sent.at(n);
            uchar head[5] = {};
            quint32 length = 0;
            const bool whole = size - at >= 5 && drawer.outputAt(at, head, sizeof head);
            std::memcpy(&length, head + 1, sizeof length);
            if (!whole || length > quint64(size - at - 5)) {
                if (!stalled)
                    return leave(n);
                take(s.index, QImage(), PictureRefusal::Damaged);
                return n + 1;
            }
            const uchar status = head[0];
            PictureRefusal why = PictureRefusal::Damaged;
            if (status == DrawerDrawn) {
                QImage picture = imageOf(drawer, at + 5, length,
                                         s.size ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                                         s.size, &why);
                take(s.index, std::move(picture), why);
            } else if (status == DrawerTooMuchWork || status == DrawerOutOfTime ||
                       status == MetafileBounds::BatchOutOfTime) {
                if (status != DrawerTooMuchWork)
                    ++s_drawerBackstops;
                take(s.index, QImage(), PictureRefusal::TooMuchWork);
            } else if (status == DrawerNotDrawn || status == MetafileBounds::BatchCrashed) {
                if (status == MetafileBounds::BatchCrashed)
                    ++s_drawerCrashes;
                take(s.index, QImage(), PictureRefusal::Damaged);
            } else if (interrupted) {
                take(s.index, QImage(), PictureRefusal::Interrupted);
            } else {
                alone << s.index; // later, or a drawer that could not confine itself: said alone
            }
            at += 5 + length;
        }
        return sent.size();
    };
    for (qsizetype next = 0; next < toDraw.size();) {
        if (interrupted) {
            for (; next < toDraw.size(); ++next)
                take(toDraw.at(next).index, QImage(), PictureRefusal::Interrupted);
            break;
        }
        QList<Sent> sent;
        QByteArray batch;
        for (qsizetype i = next; i < toDraw.size() && sent.size() < MetafileBounds::MaxBatchDrawings; ++i) {
            const QByteArray &bytes = metafiles.at(toDraw.at(i).index);
            if (batch.size() + 5 + bytes.size() > MetafileBounds::MaxBatchBytes)
                break;
            const auto length = quint32(bytes.size());
            batch += kindOf(bytes) == Kind::Wmf ? 'w' : 'e';
            batch += QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length);
            batch += bytes;
            sent.append(toDraw.at(i));
        }
        next += drawBatch(sent, batch);
    }
    for (const qsizetype i : alone) {
        PictureRefusal why = PictureRefusal::Interrupted;
        QImage picture = interrupted ? QImage() : read(metafiles.at(i), &why);
        interrupted = interrupted || why == PictureRefusal::Interrupted;
        take(i, std::move(picture), why);
    }
}

bool MetafileReader::drawerCanRun()
{
    const QFileInfo drawer(drawerProgram());
    if (!drawer.isFile() || !drawer.isExecutable())
        return false;
    const QMutexLocker locker(&s_drawerLock);
    return s_failedDrawer != identityOf(drawer) || s_drawerRetry.hasExpired();
}

int MetafileReader::drawerRuns()
{
    return s_drawerRuns;
}

int MetafileReader::drawerDrawings()
{
    return s_drawerDrawings;
}

int MetafileReader::drawerCrashes()
{
    return s_drawerCrashes;
}

int MetafileReader::drawerBackstops()
{
    return s_drawerBackstops;
}

bool MetafileReader::wellFormed(const QByteArray &bytes)
{
    const Kind kind = kindOf(bytes);
    if (kind == Kind::Emf) {
        PictureRefusal why = PictureRefusal::None;
        return bytes.size() <= MaxEmfBytes && emfCanvas(bytes, &why).has_value();
    }
    if (kind != Kind::Wmf || bytes.size() > MaxWmfBytes)
        return false;
    // The record functions of the format.
    static const QSet<quint16> functions{
        0x0000, 0x001E, 0x0035, 0x0037, 0x00F7, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108,
        0x0127, 0x012A, 0x012B, 0x012C, 0x012D, 0x012E, 0x0139, 0x0142, 0x0149, 0x01F0, 0x01F9, 0x0201,
        0x0209, 0x020A, 0x020B, 0x020C, 0x020D, 0x020E, 0x020F, 0x0211, 0x0213, 0x0214, 0x0220, 0x0228,
        0x0231, 0x0234, 0x02FA, 0x02FB, 0x02FC, 0x0324, 0x0325, 0x0400, 0x0410, 0x0412, 0x0415, 0x0416,
        0x0418, 0x0419, 0x041B, 0x041F, 0x0429, 0x0436, 0x0521, 0x0538, 0x0548, 0x061C, 0x061D, 0x0626,
        0x06FF, 0x0817, 0x081A, 0x0830, 0x0922, 0x0940, 0x0A32, 0x0B23, 0x0B41, 0x0D33, 0x0F43};
    const qsizetype placeable = metafileDword(bytes, 0) == 0x9AC6CDD7 ? 22 : 0;
    qsizetype at = placeable + 18;
    if (bytes.size() < at || metafileWord(bytes, placeable + 2) != 9)
        return false;
    // Record by record, each whole and of a known function, up to the end record.
    while (at + 6 <= bytes.size()) {
        const quint32 words = metafileDword(bytes, at);
        const quint16 function = metafileWord(bytes, at + 4);
        if (words < 3 || words > quint32((bytes.size() - at) / 2) || !functions.contains(function))
            return false;
        if (function == 0)
            return true;
        at += qsizetype(words) * 2;
    }
    return false;
}

QString MetafileReader::drawerProgram()
{
    const QString named = qEnvironmentVariable("QUENDAL_METAFILE_DRAWER");
    if (!named.isEmpty())
        return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/drawmetafile");
}
