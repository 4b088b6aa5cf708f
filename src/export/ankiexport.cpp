#include "ankiexport.h"

#include "jarfile.h"
#include "sidesound.h"

#include "cards/mediastore.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/refusedpictures.h"
#include "platform/processes/asidework.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/textpicture.h"
#include "print/cardsiderenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <QTextDocument>
#include <QThread>

#include <chrono>
#include <limits>

namespace {
// The side's text as the box holds it, a picture as the character in its place.
const QString &sideText(const PrintCard &card, PrintSide side)
{
    return side == PrintSide::A ? card.QnPlain : card.AnsPlain;
}

QString prefixOf(PrintSide side)
{
    return side == PrintSide::A ? QStringLiteral("a") : QStringLiteral("b");
}

// Only blanks are trimmed: a word followed by a line break is no listed word.
QString lookupText(const QString &plain)
{
    qsizetype from = 0;
    qsizetype to = plain.size();
    while (from < to && plain.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && plain.at(to - 1) == QLatin1Char(' '))
        --to;
    return plain.mid(from, to - from).toLower();
}

QString piece(const QString &name)
{
    return QStringLiteral("<div><img src=\"") + name + QStringLiteral("\" /></div>");
}
} // namespace

AnkiExport::AnkiExport(const Options &options, QList<PrintCard> cards, int start, int end, int setId,
                       const QString &folder)
    : m_options(options), m_cards(std::move(cards)), m_start(start), m_end(end), m_setId(setId),
      m_folder(folder), m_renderer(std::make_unique<CardSideRenderer>())
{
    m_options.quality = qBound(1, m_options.quality, 5);
    m_options.width = qBound(MinWidth, m_options.width, MaxWidth);
    m_start = qMax(1, m_start);
    m_end = qMin(m_end, int(m_cards.size()));
    // Every file name is built from the guid: one that is no guid gets a fresh one here.
    for (PrintCard &card : m_cards)
        if (!IsGuid(card.guid))
            card.guid = NewGuid();
    m_flags.resize(qMax(0, m_end - m_start + 1));
    m_savers = std::make_unique<QThreadPool>();
    m_saveSlots.release(2 * qMax(1, m_savers->maxThreadCount()));
}

// No saver may still write into the folder when it goes.
AnkiExport::~AnkiExport()
{
    if (m_drawers) {
        m_drawers->clear();
        m_drawers->waitForDone();
    }
    m_savers->clear();
    m_savers->waitForDone();
}

int AnkiExport::heldWidth(const QString &text)
{
    const int typed = text.trimmed().toInt();
    return typed > MaxWidth ? MaxWidth : qMax(MinWidth, typed);
}

namespace {
int megabytes(qint64 bytes)
{
    return int(qMin<qint64>((bytes + (1 << 20) - 1) >> 20, std::numeric_limits<int>::max()));
}

// What writing a picture takes: the picture, and the copies the encoder makes of it.
int saveCost(const QImage &image)
{
    return qBound(1, megabytes(image.sizeInBytes() * 4), int(AnkiExport::SaveReserveMb));
}

// A side's own picture as the package carries it: at its own size, on white.
QImage onWhite(const QImage &picture)
{
    QImage own = CardSideRenderer::bitmap(picture.size());
    QPainter(&own).drawImage(0, 0, picture);
    return own;
}
} // namespace

void AnkiExport::draw(const QStringList &paths)
{
    QList<std::shared_ptr<std::promise<Drawing>>> promises;
    QStringList files;
    for (const QString &path : paths) {
        promises << std::make_shared<std::promise<Drawing>>();
        files << QDir(m_folder).filePath(
            QStringLiteral("drawings/%1.png").arg(qulonglong(m_drawings.size())));
        m_drawings[path] = promises.last()->get_future().share();
    }
    m_drawers->start([this, promises, paths, files] {
        // Drawing and writing each take their part of the budget in turn: a drawer waiting for
        // its part holds none, so the drawers never wait on each other for ever. A batch holds
        // its metafiles' bytes, what the drawer hands back and one picture at a time: no more
        // than a metafile drawn alone.
        const int drawingCost = megabytes(MetafileReader::MaxReadBytes);
        m_budget.acquire(drawingCost);
        QList<QByteArray> metafiles;
        for (const QString &path : paths) {
            QFile f(path);
            metafiles << (OpenRegularFile(f) && f.size() <= MetafileReader::MaxWmfBytes ? f.read(f.size())
                                                                                        : QByteArray());
        }
        MetafileReader::readMany(metafiles, [&](qsizetype i, QImage drawn, PictureRefusal why) {
            metafiles[i] = QByteArray();
            if (drawn.isNull()) {
                RefusedPictures::add(PictureSource::ofFile(paths.at(i)), why);
                promises.at(i)->set_value({});
                return;
            }
            // The writing's part comes on top of the drawing's, which this drawer holds: when it
            // must wait for it, it gives the drawing's part back and waits for both together, so
            // that drawers holding theirs never wait on each other for ever.
            const int cost = saveCost(drawn);
            if (!m_budget.tryAcquire(cost)) {
                m_budget.release(drawingCost);
                m_budget.acquire(drawingCost + cost);
            }
            QImage own = onWhite(drawn);
            drawn = QImage();
            const bool written = SavePicture(own, files.at(i));
            own = QImage();
            m_budget.release(cost);
            promises.at(i)->set_value({true, written ? files.at(i) : QString()});
        });
        m_budget.release(drawingCost);
    });
}

std::optional<QStringList> AnkiExport::unreadablePictures(const std::function<bool()> &goOn)
{
    struct Shown
    {
        QString name; // "number (side)"
        QString path;
    };
    QList<Shown> pictures;
    // Whether a metafile could be drawn can only be known by drawing it: each file once, a few at
    // a time within the memory budget, its picture kept for the run.
    if (!m_drawers) {
        m_drawers = std::make_unique<QThreadPool>();
        m_drawers->setMaxThreadCount(
            qBound(1, QThread::idealThreadCount(), BudgetMb / megabytes(MetafileReader::MaxReadBytes)));
        QDir(m_folder).mkdir(QStringLiteral("drawings"));
    }
    // Those named: the memory of refused pictures lets the oldest go.
    QSet<QString> unreadable;
    QStringList metafiles; // to be drawn, each once
    QSet<QString> queued;
    // Sides whose text holds a picture known not to be shown: its place stays blank.
    QStringList inText;
    for (int i = m_start; i <= m_end; ++i) {
        const PrintCard &card = m_cards.at(i - 1);
        for (const PrintSide side : {PrintSide::A, PrintSide::B}) {
            if (!(side == PrintSide::A ? m_options.sideA : m_options.sideB))
                continue;
            const QString name =
                QStringLiteral("%1 (%2)").arg(card.flashcardnumber).arg(side == PrintSide::A ? 'A' : 'B');
            if (card.text(side).contains(QLatin1String("\\pict"))) {
                // A side's text may take a while to read: the window goes on between sides, and a
                // second click stops there (nothing is drawn yet).
                if (goOn && !goOn())
                    return std::nullopt;
                QTextDocument text;
                RtfReader::read(QStringView(card.text(side)), &text);
                if (TextPicture::anyUnshown(&text))
                    inText << name;
            }
            if (card.picture(side).isEmpty())
                continue;
            const QFileInfo file(MediaStore::findFile(m_setId, MediaStore::Image, card.picture(side)));
            if (!file.isFile() || file.size() == 0)
                continue;
            const QString path = file.filePath();
            pictures.append(
                {QStringLiteral("%1 (%2)").arg(card.flashcardnumber).arg(side == PrintSide::A ? 'A' : 'B'),
                 path});
            if (unreadable.contains(path) || m_drawings.count(path))
                continue;
            const PictureSource source = PictureSource::ofFile(path);
            if (RefusedPictures::contains(source)) {
                unreadable.insert(path);
            } else if (MetafileReader::kindOfFile(path) != MetafileReader::Kind::NotMetafile) {
                if (!queued.contains(path)) {
                    queued.insert(path);
                    metafiles << path;
                }
            } else if (PictureCost(path) == 0) {
                RefusedPictures::add(source);
                unreadable.insert(path);
            }
        }
    }
    // A batch of small metafiles at a time; the batches on the drawers in turn.
    for (qsizetype at = 0; at < metafiles.size();) {
        QStringList batch;
        qint64 bytes = 0;
        for (; at < metafiles.size() && batch.size() < MetafileBounds::MaxBatchDrawings; ++at) {
            const qint64 size = QFileInfo(metafiles.at(at)).size();
            if (!batch.isEmpty() && bytes + size > MetafileBounds::MaxBatchBytes)
                break;
            batch << metafiles.at(at);
            bytes += size;
        }
        draw(batch);
    }
    for (const auto &[path, drawing] : m_drawings) {
        while (drawing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (goOn && !goOn()) {
                // The drawings under way end before the run goes, with the window painting.
                m_drawers->clear();
                AsideWork::waitUntil([this] { return m_drawers->waitForDone(0); });
                m_drawings.clear();
                return std::nullopt;
            }
        }
        if (!drawing.get().drawn)
            unreadable.insert(path);
    }
    m_judged = true;
    QStringList found;
    for (const Shown &picture : pictures) {
        if (unreadable.contains(picture.path))
            found << picture.name;
    }
    for (const QString &name : std::as_const(inText)) {
        if (!found.contains(name))
            found << name;
    }
    return found;
}

std::optional<AnkiExport::Drawing> AnkiExport::drawing(int position, PrintSide side) const
{
    const auto it = m_drawings.find(
        MediaStore::findFile(m_setId, MediaStore::Image, m_cards.at(position - 1).picture(side)));
    if (it == m_drawings.end())
        return std::nullopt;
    return it->second.get();
}

qint64 AnkiExport::readCost(const QString &path) const
{
    if (m_drawings.count(path) || RefusedPictures::contains(PictureSource::ofFile(path)))
        return 0;
    if (MetafileReader::kindOfFile(path) != MetafileReader::Kind::NotMetafile)
        return MetafileReader::MaxReadBytes;
    return PictureCost(path);
}

bool AnkiExport::save(const QImage &image, const QString &name)
{
    if (m_saveFailed)
        return false;
    const int cost = saveCost(image);
    m_saveSlots.acquire();
    m_budget.acquire(cost);
    const QString path = QDir(m_folder).filePath(name);
    m_savers->start([this, image, path, cost] {
        if (!SavePicture(image, path))
            m_saveFailed = true;
        m_budget.release(cost);
        m_saveSlots.release();
    });
    return true;
}

QImage AnkiExport::ownPicture(int position, PrintSide side)
{
    if (side != m_readSide) {
        dropReads();
        m_readSide = side;
    }
    // The next pictures are read meanwhile while the budget allows, always leaving the reserve
    // that a picture being written may need: so a save never waits on pictures not yet drawn.
    const int ahead = 2 * qMax(1, m_savers->maxThreadCount());
    for (int i = position + 1; i <= qMin(m_end, position + ahead); ++i) {
        const QString &name = m_cards.at(i - 1).picture(side);
        if (name.isEmpty() || m_reads.count(i))
            continue;
        const QString path = MediaStore::findFile(m_setId, MediaStore::Image, name);
        const qint64 bytes = readCost(path);
        if (bytes == 0)
            continue; // refused, or not there: read in its turn, which finds the same
        const int cost = megabytes(bytes);
        if (cost > BudgetMb - SaveReserveMb || !m_budget.tryAcquire(cost + SaveReserveMb))
            break;
        m_budget.release(SaveReserveMb);
        m_readCosts[i] = cost;
        auto promise = std::make_shared<std::promise<QImage>>();
        m_reads[i] = promise->get_future().share();
        m_savers->start([promise, path] { promise->set_value(RefusedPictures::readFile(path)); });
    }
    QImage read;
    if (const auto it = m_reads.find(position); it != m_reads.end()) {
        // The window goes on painting while a picture is still being read (a metafile is drawn
        // by a program of its own, for up to seconds).
        const std::shared_future<QImage> picture = it->second;
        AsideWork::waitUntil(
            [&picture] { return picture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        read = picture.get();
        m_reads.erase(position);
    } else {
        const QString &name = m_cards.at(position - 1).picture(side);
        if (name.isEmpty())
            return QImage();
        const QString path = MediaStore::findFile(m_setId, MediaStore::Image, name);
        if (RefusedPictures::contains(PictureSource::ofFile(path)))
            return QImage();
        read = AsideWork::read([path] { return RefusedPictures::readFile(path); }).value_or(QImage());
    }
    // Another side showing the same file is not drawn again: the reads remember it.
    return read;
}

void AnkiExport::readDrawn(int position)
{
    const auto it = m_readCosts.find(position);
    if (it == m_readCosts.end())
        return;
    m_budget.release(it->second);
    m_readCosts.erase(it);
}

void AnkiExport::dropReads()
{
    for (auto &[position, read] : m_reads)
        read.wait();
    m_reads.clear();
    for (const auto &[position, cost] : m_readCosts)
        m_budget.release(cost);
    m_readCosts.clear();
}

bool AnkiExport::savesDone()
{
    // A picture still read ahead after a stop may be a metafile drawn for seconds: the window goes
    // on painting meanwhile.
    AsideWork::waitUntil([this] { return m_savers->waitForDone(0); });
    m_savers->waitForDone();
    return !m_saveFailed;
}

bool AnkiExport::sidePictures(int position, PrintSide side)
{
    const PrintCard &card = m_cards.at(position - 1);
    SideFlags &flags = m_flags[position - m_start];
    const bool hasText = !sideText(card, side).isEmpty();
    const QString plainName = prefixOf(side) + card.guid + QStringLiteral(".png");
    bool plainWritten = false;

    if (!card.picture(side).isEmpty()) {
        const QString ownName =
            hasText ? prefixOf(side) + QStringLiteral("p") + card.guid + QStringLiteral(".png") : plainName;
        bool placed = false;
        if (const std::optional<Drawing> drawn = drawing(position, side)) {
            // A metafile's picture was made when it was drawn to judge it.
            if (drawn->drawn && drawn->file.isEmpty())
                return false;
            if (drawn->drawn)
                m_entryFiles[ownName] = drawn->file;
            placed = drawn->drawn;
        } else {
            // A picture that cannot be read counts as none (the run was told of it before it began).
            QImage read = ownPicture(position, side);
            if (!read.isNull()) {
                const QImage own = onWhite(read);
                read = QImage();
                readDrawn(position);
                if (!save(own, ownName))
                    return false;
                placed = true;
            }
        }
        if (placed && hasText) {
            addToMap(ownName);
            (side == PrintSide::A ? flags.a : flags.b) |= OwnPictureWritten;
        }
        plainWritten = placed && !hasText;
    }
    // The note always shows the side's plain name: a side with neither text nor a picture shows
    // an empty text picture.
    if (hasText || !plainWritten) {
        if (!save(m_renderer->renderFitted(card.text(side), m_options.width, m_options.quality), plainName))
            return false;
        plainWritten = true;
    }
    addToMap(plainName);
    return true;
}

bool AnkiExport::sideSound(int position, PrintSide side, const std::function<bool()> &keepGoing)
{
    const PrintCard &card = m_cards.at(position - 1);
    const bool a = side == PrintSide::A;
    const QString recording =
        a ? OwnRecordingFile(m_setId, card.QnAudio, QStringLiteral("qnaudio"), card.guid, MinRecording,
                             MaxRecordingA)
          : OwnRecordingFile(m_setId, card.AnsAudio, QStringLiteral("ansaudio"), card.guid, MinRecording,
                             std::numeric_limits<qint64>::max());
    const QString plain = RichTextBox::plainTextOf(sideText(card, side));
    const SideSound sound =
        GetSideSound(recording, lookupText(plain), plain, m_options.speech, SpeechLimit, keepGoing);
    if (sound.source == SideSound::NoSound)
        return true;
    const QString name = prefixOf(side) + card.guid + QStringLiteral(".mp3");
    if (!WholeFile::writeFile(QDir(m_folder).filePath(name), sound.bytes))
        return false;
    addToMap(name);
    (a ? m_flags[position - m_start].a : m_flags[position - m_start].b) |= SoundWritten;
    return true;
}

AnkiExport::Outcome AnkiExport::renderSides(const std::function<bool(int)> &progress)
{
    const int n = m_end - m_start + 1;
    if (n < 1)
        return Done;
    // Metafiles are drawn before the passes, the window painting meanwhile.
    if (!m_judged && !unreadablePictures([&progress] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return !progress || progress(0);
        }))
        return Stopped;
    // The speech step lets window events run through progress, with no modal pause of its own:
    // a stop asked for meanwhile is heard.
    int percent = 0;
    bool stopped = false;
    const auto keepGoing = [&] {
        stopped = stopped || (progress && !progress(percent));
        return !stopped;
    };
    // Each side's sound is made in the pass of the other side.
    const auto pass = [&](PrintSide pictures, bool sound, int base) {
        const PrintSide other = pictures == PrintSide::A ? PrintSide::B : PrintSide::A;
        for (int i = m_start; i <= m_end; ++i) {
            if (!sidePictures(i, pictures))
                return Failed;
            const int done = pictures == PrintSide::B ? i - m_start : i - m_start + 1;
            percent = int(double(done) / n * 50 + base);
            if (!keepGoing())
                return Stopped;
            if (sound && !sideSound(i, other, keepGoing))
                return stopped ? Stopped : Failed;
            if (stopped)
                return Stopped;
        }
        return Done;
    };
    Outcome outcome = Done;
    if (m_options.sideB)
        outcome = pass(PrintSide::B, m_options.audioA, 0);
    if (outcome == Done && m_options.sideA)
        outcome = pass(PrintSide::A, m_options.audioB, 50);
    if (outcome == Stopped)
        m_savers->clear();
    const bool saved = savesDone();
    dropReads();
    return outcome == Done && !saved ? Failed : outcome;
}

QString AnkiExport::fieldsText(const QString &guid, int flagA, int flagB)
{
    QString a;
    if (flagA & SoundWritten)
        a += QStringLiteral("[sound:a") + guid + QStringLiteral(".mp3]");
    a += piece(QStringLiteral("a") + guid + QStringLiteral(".png"));
    if (flagA & OwnPictureWritten)
        a += piece(QStringLiteral("ap") + guid + QStringLiteral(".png"));
    QString b;
    if (flagB & SoundWritten)
        b += QStringLiteral("[sound:b") + guid + QStringLiteral(".mp3]");
    b += piece(QStringLiteral("b") + guid + QStringLiteral(".png"));
    if (flagB & OwnPictureWritten)
        b += piece(QStringLiteral("bp") + guid + QStringLiteral(".png"));
    return a + QChar(31) + b;
}

QByteArray AnkiExport::mediaFile(const QStringList &files)
{
    // Written by hand to keep the entries in the map's order; each value is a JSON text.
    QByteArray text = "{";
    for (qsizetype k = 0; k < files.size(); ++k) {
        if (k > 0)
            text += ',';
        const QByteArray value =
            QJsonDocument(QJsonObject{{QStringLiteral("v"), files.at(k)}}).toJson(QJsonDocument::Compact);
        // {"v":"..."} less its first five and last characters is the value itself.
        text += '"' + QByteArray::number(k) + "\":" + value.mid(5, value.size() - 6);
    }
    return text + "}\r\n";
}

QList<AnkiCollection::Note> AnkiExport::notes() const
{
    QList<AnkiCollection::Note> notes;
    for (int i = m_start; i <= m_end; ++i) {
        const PrintCard &card = m_cards.at(i - 1);
        const SideFlags &flags = m_flags.at(i - m_start);
        notes.append({card.guid, fieldsText(card.guid, flags.a, flags.b), card.flashcardnumber + 100000LL});
    }
    return notes;
}

bool AnkiExport::writeCollection(const QString &deckName, const QDateTime &now) const
{
    const QDir folder(m_folder);
    const QString collection = folder.filePath(QStringLiteral("collection.anki2"));
    QFile::remove(collection);
    if (!AnkiCollection::write(collection, deckName, notes(), now))
        return false;
    return WholeFile::writeFile(folder.filePath(QStringLiteral("media")), mediaFile(m_media));
}

bool AnkiExport::writePackage(const QString &path) const
{
    const QDir folder(m_folder);
    const QString collection = folder.filePath(QStringLiteral("collection.anki2"));
    const QString media = folder.filePath(QStringLiteral("media"));
    QList<JarFile::Entry> entries{{QStringLiteral("collection.anki2"), collection}};
    for (qsizetype k = 0; k < m_media.size(); ++k) {
        const auto file = m_entryFiles.find(m_media.at(k));
        entries.append(
            {QString::number(k), file != m_entryFiles.end() ? file->second : folder.filePath(m_media.at(k))});
    }
    entries.append({QStringLiteral("media"), media});
    return JarFile::write(QString(), entries, path) == JarFile::Written;
}
