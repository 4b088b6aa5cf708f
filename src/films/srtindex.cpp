#include "srtindex.h"

#include "srtfile.h"

#include "core/startup.h"
#include "platform/files/pathutils.h"
#include "platform/richtext/richtextbox.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <cstdlib>
#include <cstring>

// --- The stored folder list ---------------------------------------------------------------------

QStringList SrtFolders::split(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    QStringList folders = stored.split(QLatin1Char('|'));
    for (QString &f : folders) {
        f.replace(QLatin1String("%7C"), QLatin1String("|"), Qt::CaseInsensitive);
        f.replace(QLatin1String("%25"), QLatin1String("%"));
    }
    return folders;
}

QString SrtFolders::join(const QStringList &folders)
{
    QStringList escaped;
    escaped.reserve(folders.size());
    for (QString f : folders) {
        f.replace(QLatin1String("%"), QLatin1String("%25"));
        f.replace(QLatin1String("|"), QLatin1String("%7C"));
        escaped << f;
    }
    return escaped.join(QLatin1Char('|'));
}

// --- UTF-8 helpers --------------------------------------------------------------------------------

namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The code point whose bytes begin at i (a broken sequence reads as U+FFFD).
char32_t codePointAt(QByteArrayView text, qsizetype i)
{
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = b(i);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80)
        return lead;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    if (i + extra >= text.size())
        return 0xFFFD;
    for (int k = 1; k <= extra; ++k) {
        if (!isContinuation(text[i + k]))
            return 0xFFFD;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    return cp;
}

// Letters of any script and the marks and joiners that stand inside words (Persian vowel signs,
// the zero-width non-joiner); digits, blanks and punctuation are no part of a word.
bool isWordLetter(char32_t cp)
{
    if (cp < 0x80)
        return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
    if (cp == 0x200C || cp == 0x200D)
        return true;
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetter(cp);
    }
}

// The length a run of UTF-8 bytes has in UTF-16 units.
qsizetype utf16Length(QByteArrayView bytes)
{
    qsizetype n = 0;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) != 0x80)
            n += u >= 0xF0 ? 2 : 1;
    }
    return n;
}

// Moves a byte position by so many characters, staying inside the text.
qsizetype stepBack(QByteArrayView text, qsizetype pos, int characters)
{
    while (characters-- > 0 && pos > 0) {
        --pos;
        while (pos > 0 && isContinuation(text[pos]))
            --pos;
    }
    return pos;
}

qsizetype stepForward(QByteArrayView text, qsizetype pos, int characters)
{
    while (characters-- > 0 && pos < text.size()) {
        ++pos;
        while (pos < text.size() && isContinuation(text[pos]))
            ++pos;
    }
    return pos;
}

qsizetype find(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    if (from < 0 || from + needle.size() > text.size())
        return -1;
    const void *hit =
        memmem(text.data() + from, size_t(text.size() - from), needle.data(), size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

qsizetype lineStart(QByteArrayView text, qsizetype pos)
{
    while (pos > 0 && text[pos - 1] != '\n' && text[pos - 1] != '\r')
        --pos;
    return pos;
}

qsizetype lineEnd(QByteArrayView text, qsizetype pos)
{
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
        ++pos;
    return pos;
}

// The path without its extension, lower-cased; empty when the file name has no ".".
QString baseOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.left(dot).toLower() : QString();
}

QString extensionOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot).toLower() : QString();
}

// The video files of a listing by their base, in listing order.
using FilmsByBase = QHash<QString, QString>;

FilmsByBase filmsOf(const QStringList &listing)
{
    FilmsByBase films;
    for (const QString &path : listing) {
        if (!Startup::isVideoExtension(extensionOf(path)))
            continue;
        const QString base = baseOf(path);
        if (!base.isEmpty() && !films.contains(base))
            films.insert(base, path);
    }
    return films;
}

QString partnerIn(const QString &subtitle, const FilmsByBase &films)
{
    const QString base = baseOf(subtitle);
    if (base.isEmpty())
        return {};
    const QString english = films.value(base + QStringLiteral("-en"));
    return english.isEmpty() ? films.value(base) : english;
}

} // namespace

// --- The index ------------------------------------------------------------------------------------

SrtIndex &SrtIndex::shared()
{
    static SrtIndex index;
    return index;
}

void SrtIndex::clear()
{
    m_entries.clear();
    m_builtFrom.clear();
    m_built = false;
}

bool SrtIndex::isBuiltFrom(const QString &storedFolders) const
{
    // An index that came out empty is tried again: the folders may have been filled since.
    return m_built && m_builtFrom == storedFolders && !m_entries.isEmpty();
}

void SrtIndex::ensureBuilt(const QString &storedFolders, const Progress &progress)
{
    if (m_building || isBuiltFrom(storedFolders))
        return;
    build(SrtFolders::split(storedFolders), progress);
    m_builtFrom = storedFolders;
}

void SrtIndex::build(const QStringList &folders, const Progress &progress)
{
    if (m_building)
        return;
    m_building = true;
    m_entries.clear();
    m_built = true;
    const auto report = [&](int done, int total) {
        if (progress)
            progress(done, total);
    };
    // Every listing first, so that the progress knows the count.
    report(0, 0);
    QList<QStringList> listings;
    int total = 0;
    for (const QString &folder : libraryFolders(folders)) {
        listings << listFolder(folder);
        total += int(listings.constLast().size());
        report(0, 0);
    }
    int done = 0;
    for (const QStringList &listing : std::as_const(listings)) {
        const FilmsByBase films = filmsOf(listing);
        for (const QString &path : listing) {
            if (m_entries.size() >= MaxEntries)
                break;
            report(done++, total);
            const qint64 size = QFileInfo(path).size();
            const QString extension = extensionOf(path);
            if (extension == QLatin1String(".srt")) {
                if (size >= MaxSubtitleBytes)
                    continue;
                const QString film = partnerIn(path, films);
                if (!film.isEmpty())
                    addSubtitle(path, film);
            } else if ((extension == QLatin1String(".txt") || extension == QLatin1String(".rtf")) &&
                       size < MaxTextBytes) {
                addText(path);
            }
        }
    }
    report(total, total);
    m_building = false;
}

void SrtIndex::addSubtitle(const QString &path, const QString &film)
{
    QFile file(path);
    // Within the size the listing allowed, whatever the file has become since.
    if (!OpenRegularFile(file))
        return;
    QByteArray bytes = file.read(MaxSubtitleBytes);
    const bool cut = SrtFile::endsInsideCharacter(bytes, bytes, bytes.size());
    // UTF-8, the common case, is lower-cased where it stands; UTF-16 goes through a string.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (utf16 || !lowerUtf8InPlace(bytes))
        bytes = lowerUtf8(SrtFile::decode(file.seek(0) ? file.read(MaxSubtitleBytes) : QByteArray()));
    // As the player reads the file: the cue a cut character ends is left out.
    if (cut)
        dropOpenCue(bytes);
    bytes.squeeze();
    m_entries << SrtEntry{path, film, std::move(bytes)};
}

void SrtIndex::dropOpenCue(QByteArray &text)
{
    const qsizetype arrow = QByteArrayView(text).lastIndexOf(QByteArrayView("-->"));
    if (arrow < 0)
        return;
    // The last cue runs to the end of the text, blank lines and all, as the player reads it.
    text.truncate(lineStart(text, arrow));
}

bool SrtIndex::lowerUtf8InPlace(QByteArray &bytes)
{
    char *p = bytes.data();
    const qsizetype n = bytes.size();
    // Letters A to Z first, eight bytes at a time; bytes from 0x80 on stay as they are.
    constexpr quint64 High = 0x8080808080808080ull;
    constexpr quint64 Low7 = 0x7F7F7F7F7F7F7F7Full;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        const quint64 seven = w & Low7;
        const quint64 atLeastA = seven + 0x3F3F3F3F3F3F3F3Full; // high bit: byte >= 'A'
        const quint64 beyondZ = seven + 0x2525252525252525ull;  // high bit: byte > 'Z'
        const quint64 upper = atLeastA & ~beyondZ & ~w & High;
        w |= upper >> 2;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 'A' && c <= 'Z')
            p[i] = char(c | 0x20);
    }
    // Then the letters of other scripts; runs of plain ASCII are passed over a word at a time.
    for (i = 0; i < n;) {
        if (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (!(w & High)) {
                i += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(p[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const char32_t cp = codePointAt(QByteArrayView(bytes), i);
        if (length == 1 || cp == 0xFFFD) {
            ++i; // a broken sequence stays as it is
            continue;
        }
        const char32_t lower = QChar::toLower(cp);
        if (lower != cp) {
            char encoded[4];
            int k = 0;
            if (lower < 0x800) {
                encoded[k++] = char(0xC0 | (lower >> 6));
            } else if (lower < 0x10000) {
                encoded[k++] = char(0xE0 | (lower >> 12));
                encoded[k++] = char(0x80 | ((lower >> 6) & 0x3F));
            } else {
                encoded[k++] = char(0xF0 | (lower >> 18));
                encoded[k++] = char(0x80 | ((lower >> 12) & 0x3F));
                encoded[k++] = char(0x80 | ((lower >> 6) & 0x3F));
            }
            encoded[k++] = char(0x80 | (lower & 0x3F));
            if (k != length)
                return false;
            std::memcpy(p + i, encoded, size_t(k));
        }
        i += length;
    }
    return true;
}

void SrtIndex::addText(const QString &path)
{
    RichTextBox box;
    if (!loadText(box, path))
        return;
    SrtEntry entry{path, QString(), lowerUtf8(box.PlainText())};
    entry.LowerText.squeeze();
    m_entries << std::move(entry);
}

bool SrtIndex::loadText(RichTextBox &box, const QString &path)
{
    // Within the size the listing allowed, whatever the file has become since.
    return box.LoadFile(path, MaxTextBytes - 1);
}

QString SrtIndex::plainText(const QString &path)
{
    RichTextBox box;
    return loadText(box, path) ? box.PlainText() : QString();
}

QByteArray SrtIndex::lowerUtf8(const QString &text)
{
    QString lower(text.size(), Qt::Uninitialized);
    const auto *from = reinterpret_cast<const char16_t *>(text.utf16());
    auto *to = reinterpret_cast<char16_t *>(lower.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = from[i];
        if (u < 0x80) {
            to[i] = (u >= 'A' && u <= 'Z') ? char16_t(u | 0x20) : u;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(from[i + 1])) {
            const char32_t cp = QChar::toLower(QChar::surrogateToUcs4(u, from[i + 1]));
            if (QChar::requiresSurrogates(cp)) {
                to[i] = QChar::highSurrogate(cp);
                to[i + 1] = QChar::lowSurrogate(cp);
            } else {
                to[i] = u;
                to[i + 1] = from[i + 1];
            }
            ++i;
        } else {
            to[i] = char16_t(QChar::toLower(char32_t(u)));
        }
    }
    return lower.toUtf8();
}

bool SrtIndex::isWholeWord(QByteArrayView text, qsizetype at, qsizetype len)
{
    if (at > 0) {
        qsizetype lead = at - 1;
        while (lead > 0 && isContinuation(text[lead]))
            --lead;
        if (isWordLetter(codePointAt(text, lead)))
            return false;
    }
    return at + len >= text.size() || !isWordLetter(codePointAt(text, at + len));
}

namespace {

// The time lines of a subtitle text, met in the order a search goes through it: each arrow is
// found once, each line's bounds are looked for once and each time line is read once, so that a
// search stays linear whatever the text holds (a time line that reads as no time, many arrows on
// one line).
class TimeLines
{
public:
    TimeLines(QByteArrayView text, qint64 &work) : m_text(text), m_work(work) { locateNext(0); }

    // Passes every arrow that ends at or before pos.
    void passTo(qsizetype pos)
    {
        while (m_next >= 0 && m_next + 3 <= pos) {
            const bool sameLine = m_last >= 0 && m_nextLineStart == m_lastLineStart;
            m_last = m_next;
            m_lastLineStart = m_nextLineStart;
            if (!sameLine) {
                m_lastLineEnd = lineEnd(m_text, m_last);
                m_work += m_lastLineEnd - m_last;
            }
            m_read = false;
            locateNext(m_last + 1);
        }
    }

    // The last arrow passed and its line; last() < 0 before the first.
    qsizetype last() const { return m_last; }
    qsizetype lastLineEnd() const { return m_lastLineEnd; }
    // The first arrow not passed and where its line starts; next() < 0 when none is left.
    qsizetype next() const { return m_next; }
    qsizetype nextLineStart() const { return m_nextLineStart; }

    // The times of the last arrow's line; false when they do not read as times.
    bool times(float *start, float *end)
    {
        if (!m_read) {
            m_read = true;
            const qsizetype afterArrow = m_last + 3;
            m_work += m_lastLineEnd - m_lastLineStart;
            m_valid =
                SrtFile::readTime(QString::fromUtf8(m_text.sliced(m_lastLineStart, m_last - m_lastLineStart)),
                                  &m_start) &&
                SrtFile::readTime(QString::fromUtf8(m_text.sliced(afterArrow, m_lastLineEnd - afterArrow)),
                                  &m_end);
        }
        *start = m_start;
        *end = m_end;
        return m_valid;
    }

private:
    void locateNext(qsizetype from)
    {
        static const QByteArrayView arrow("-->");
        m_next = find(m_text, arrow, from);
        m_work += (m_next < 0 ? m_text.size() : m_next + 3) - from;
        if (m_next < 0)
            return;
        // No line break since the last arrow: the same line.
        const qsizetype floor = m_last < 0 ? 0 : m_last;
        qsizetype p = m_next;
        while (p > floor && m_text[p - 1] != '\n' && m_text[p - 1] != '\r')
            --p;
        m_work += m_next - p;
        m_nextLineStart = p == floor && m_last >= 0 ? m_lastLineStart : p;
    }

    QByteArrayView m_text;
    qint64 &m_work;
    qsizetype m_next = -1;
    qsizetype m_nextLineStart = 0;
    qsizetype m_last = -1;
    qsizetype m_lastLineStart = 0;
    qsizetype m_lastLineEnd = 0;
    bool m_read = false;
    bool m_valid = false;
    float m_start = 0;
    float m_end = 0;
};

// The UTF-16 length of the text up to a position that moves mostly forward.
class Utf16Position
{
public:
    Utf16Position(QByteArrayView text, qint64 &work) : m_text(text), m_work(work) {}
    qsizetype at(qsizetype pos)
    {
        if (pos >= m_pos)
            m_units += utf16Length(m_text.sliced(m_pos, pos - m_pos));
        else
            m_units -= utf16Length(m_text.sliced(pos, m_pos - pos));
        m_work += std::abs(pos - m_pos);
        m_pos = pos;
        return m_units;
    }

private:
    QByteArrayView m_text;
    qint64 &m_work;
    qsizetype m_pos = 0;
    qsizetype m_units = 0;
};

} // namespace

QList<SrtMatch> SrtIndex::search(const QString &word, qint64 *bytesRead) const
{
    QList<SrtMatch> matches;
    qint64 work = 0;
    const QByteArray w = lowerUtf8(word);
    if (w.isEmpty())
        return matches;
    constexpr int Around = 250; // characters of a text match's paragraph on either side of the word
    const auto done = [&] {
        if (bytesRead)
            *bytesRead = work;
        return matches;
    };
    for (const SrtEntry &e : m_entries) {
        const QByteArrayView text(e.LowerText);
        TimeLines lines(e.isSubtitle() ? text : QByteArrayView(), work);
        Utf16Position paragraphStart(text, work);
        Utf16Position paragraphEnd(text, work);
        qsizetype lastParagraph = 0; // where the last text match's paragraph starts
        qsizetype from = 0;
        qsizetype h;
        while ((h = find(text, w, from)) >= 0) {
            work += h - from + w.size();
            if (!isWholeWord(text, h, w.size())) {
                from = h + 1;
                continue;
            }
            if (matches.size() >= MaxMatches)
                return done();
            if (e.isSubtitle()) {
                // The cue's time line is the last one before the word; words before the first
                // cue, or inside a time line, are no match.
                lines.passTo(h);
                if (lines.last() < 0) {
                    // Before the first cue: go on at the first time line.
                    if (lines.next() < 0)
                        break;
                    from = std::max(lines.nextLineStart(), h + 1);
                    continue;
                }
                float start = 0;
                float end = 0;
                if (lines.lastLineEnd() >= h || !lines.times(&start, &end)) {
                    from = h + 1;
                    continue;
                }
                matches << SrtMatch{e.MoviePath, e.FilePath, start, std::floor(end) + 1};
                // One match a cue: go on at the next cue's time line.
                if (lines.next() < 0)
                    break;
                from = std::max(lines.nextLineStart(), h + 1);
            } else {
                // The paragraph around the word: from the line break before the point 250
                // characters back to the one after the point 250 characters on. Paragraphs come
                // in order, so the search back ends at the last one's start.
                const qsizetype back = stepBack(text, h, Around);
                qsizetype p = back;
                while (p > lastParagraph && text[p - 1] != '\n' && text[p - 1] != '\r')
                    --p;
                lastParagraph = p;
                const qsizetype ahead = std::max(stepForward(text, h, Around), h + w.size());
                const qsizetype q = lineEnd(text, ahead);
                work += (h - p) + (q - h);
                matches << SrtMatch{QString(), e.FilePath, float(paragraphStart.at(p)),
                                    float(paragraphEnd.at(q))};
                from = q + 1;
            }
        }
        work += text.size() - std::min(from, text.size());
    }
    return done();
}

// --- Folders --------------------------------------------------------------------------------------

QStringList SrtIndex::libraryFolders(const QStringList &folders)
{
    QStringList canonical;
    for (const QString &f : folders) {
        if (f.isEmpty())
            continue;
        const QString c = QFileInfo(f).canonicalFilePath();
        if (!c.isEmpty() && QFileInfo(c).isDir() && !canonical.contains(c))
            canonical << c;
    }
    QStringList kept;
    for (const QString &c : canonical) {
        const bool inside = std::any_of(canonical.cbegin(), canonical.cend(), [&](const QString &other) {
            return other != c &&
                   c.startsWith(other.endsWith(QLatin1Char('/')) ? other : other + QLatin1Char('/'));
        });
        if (!inside)
            kept << c;
    }
    return kept;
}

QStringList SrtIndex::listFolder(const QString &folder, int limit)
{
    QStringList paths;
    QStringList pending{folder};
    // Depth first, each folder's files before its subfolders, as a recursive listing gives them.
    while (!pending.isEmpty() && paths.size() < limit) {
        const QDir dir(pending.takeFirst());
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &f : files) {
            if (paths.size() >= limit)
                break;
            paths << f.filePath();
        }
        const QFileInfoList subfolders = dir.entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
        QStringList next;
        for (const QFileInfo &d : subfolders)
            next << d.filePath();
        pending = next + pending;
    }
    return paths;
}

QString SrtIndex::partnerFilm(const QString &subtitle, const QStringList &listing)
{
    return partnerIn(subtitle, filmsOf(listing));
}
