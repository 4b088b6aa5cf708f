#include "rtfpictures.h"

#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/widgets/windowutils.h"
#include "rtfreaderparts.h"
#include "textpicture.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <limits>

#include <string_view>
#include <vector>

namespace {

using Picture = RtfPictures::Picture;
using Kind = RtfPictures::Kind;

bool isWordLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Groups deeper than this share the state of the deepest one kept, as the reader's do; their
// braces are still counted, so the text's groups keep their ends.
constexpr size_t MaxKeptDepth = 4096;

} // namespace

// Named for Settling to hold one.
namespace RtfPictureScan {

// One pass over a rich text given in pieces, each unit looked at once, whatever its groups' depth
// and wherever a piece ends. It finds the picture groups, counts the characters outside them and
// the groups a reader skips, and may keep the text without its pictures and without the stand-ins
// for older readers (\nonshppict), which are dropped as they are met rather than held.
class Scanner
{
public:
    // out, when given, gets the text kept (bytes only); each picture is handed to onPicture as it
    // closes, its data read within cap bytes when withBytes.
    Scanner(bool withBytes, qint64 cap, QByteArray *out, std::function<void(Picture &&)> onPicture)
        : m_withBytes(withBytes), m_cap(cap), m_out(out), m_onPicture(std::move(onPicture))
    {}

    template <typename Unit> void feed(const Unit *p, qsizetype n)
    {
        const qsizetype base = m_pos;
        qsizetype i = 0;
        while (i < n) {
            if (m_state == State::Normal) {
                i = plainRun(p, n, i);
                if (i >= n)
                    break;
            }
            m_pos = base + i;
            step(char16_t(p[i]), i, n, p);
        }
        m_pos = base + n;
    }

    // The text ended: a word at its end is read, a picture or skipped group left open ends there.
    void finish()
    {
        if (m_state == State::Letters || m_state == State::Digits)
            endWord();
        m_state = State::Normal;
        if (m_pictDepth > 0)
            closePicture(m_pos);
        if (m_skippedFrom >= 0)
            m_hidden += m_pos - m_skippedFrom;
        m_skippedFrom = -1;
    }

    // The characters so far outside the pictures and the groups a reader skips.
    qint64 outside() const
    {
        const qint64 open = m_skippedFrom >= 0 ? m_pos - m_skippedFrom
                            : m_pictDepth > 0  ? m_pos - m_picture.begin
                                               : 0;
        return qMax<qint64>(0, m_pos - m_hidden - open);
    }

    // Where in out the last picture handed over stood.
    qsizetype pictureAt() const { return m_pictureOut; }

private:
    enum class State { Normal, Escape, Letters, Digits, Hex, Bin };
    struct Level
    {
        qsizetype open = 0;    // where its "{" stands
        qsizetype outOpen = 0; // and where in out
        bool skipped = false;  // a reader skips this group
        bool noData = false;   // inside a picture: a group whose digits are no part of its data
        bool starred = false;  // opened with "\*": its first word decides
        bool first = true;     // no word nor text read in it yet
        bool bare = true;      // nothing at all in it yet, its own groups counted
    };

    Level *top() { return m_levels.empty() ? nullptr : &m_levels.back(); }
    bool keeping() const { return m_out && m_dropDepth == 0; }

    void put(char16_t c)
    {
        if (keeping())
            m_out->append(char(c));
    }

    // A run of units with nothing to decide in it (no brace, no backslash), taken at once.
    template <typename Unit> qsizetype plainRun(const Unit *p, qsizetype n, qsizetype i)
    {
        const qsizetype from = i;
        const bool data = m_pictDepth > 0 && m_withBytes && !(top() && top()->noData);
        bool content = false;
        for (; i < n; ++i) {
            const char16_t c = char16_t(p[i]);
            if (c == '{' || c == '}' || c == '\\')
                break;
            if (c != '\r' && c != '\n')
                content = true;
            if (data) {
                if (const int v = RtfParsing::hexDigitValue(c); v >= 0) {
                    if (m_nibble < 0) {
                        m_nibble = v;
                    } else {
                        if (m_picture.bytes.size() < m_cap)
                            m_picture.bytes.append(char(m_nibble << 4 | v));
                        else
                            m_picture.cut = true;
                        m_nibble = -1;
                    }
                }
            }
        }
        if (content) {
            if (Level *t = top()) {
                t->first = false;
                t->bare = false;
            }
        }
        if constexpr (sizeof(Unit) == 1) {
            if (keeping())
                m_out->append(reinterpret_cast<const char *>(p + from), i - from);
        }
        return i;
    }

    template <typename Unit> void step(char16_t c, qsizetype &i, qsizetype n, const Unit *p)
    {
        const qsizetype at = m_pos;
        switch (m_state) {
        case State::Normal:
            if (c == '{') {
                openGroup(at);
                put(c);
            } else if (c == '}') {
                closeGroup(at);
            } else { // '\\'
                m_wordStart = at;
                m_wordOut = m_out ? m_out->size() : 0;
                m_state = State::Escape;
                put(c);
            }
            ++i;
            return;
        case State::Escape:
            if (isWordLetter(c)) {
                m_length = 0;
                m_negative = false;
                m_hasParam = false;
                m_param = 0;
                m_digits = 0;
                m_state = State::Letters;
                return; // read again as a letter
            }
            put(c);
            ++i;
            m_state = State::Normal;
            symbol(c);
            return;
        case State::Letters:
            if (isWordLetter(c)) {
                if (m_length < 32)
                    m_word[m_length++] = char(c);
                put(c);
                ++i;
                return;
            }
            if (c == '-') {
                m_negative = true;
                m_state = State::Digits;
                put(c);
                ++i;
                return;
            }
            m_state = State::Digits;
            return;
        case State::Digits:
            if (c >= '0' && c <= '9') {
                if (m_digits++ < 10)
                    m_param = m_param * 10 + (c - '0');
                m_hasParam = true;
                put(c);
                ++i;
                return;
            }
            if (c == ' ') {
                put(c);
                ++i;
            }
            m_state = State::Normal;
            endWord();
            return;
        case State::Hex:
            put(c);
            ++i;
            if (--m_left == 0)
                m_state = State::Normal;
            return;
        case State::Bin: {
            const qsizetype take = qsizetype(qMin<qint64>(m_left, n - i));
            const bool data = m_pictDepth > 0 && m_withBytes && !(top() && top()->noData);
            for (qsizetype k = 0; k < take; ++k) {
                if (data) {
                    if (m_picture.bytes.size() < m_cap)
                        m_picture.bytes.append(char(p[i + k]));
                    else
                        m_picture.cut = true;
                }
                put(char16_t(p[i + k]));
            }
            i += take;
            m_left -= take;
            if (m_left == 0)
                m_state = State::Normal;
            return;
        }
        }
    }

    void openGroup(qsizetype at)
    {
        Level level;
        level.open = at;
        level.outOpen = m_out ? m_out->size() : 0;
        if (Level *t = top()) {
            level.skipped = t->skipped;
            level.noData = t->noData;
            if (size_t(m_depth) <= m_levels.size())
                t->bare = false;
        }
        ++m_depth;
        if (m_levels.size() < MaxKeptDepth)
            m_levels.push_back(level);
    }

    void closeGroup(qsizetype at)
    {
        if (m_depth == 0) {
            put('}');
            return;
        }
        bool dropBrace = false;
        if (m_pictDepth == m_depth) {
            dropBrace = m_pictureBraces;
            closePicture(m_pictureBraces ? at + 1 : at);
        }
        if (m_skippedFrom >= 0 && m_skippedDepth == m_depth) {
            m_hidden += at + 1 - m_skippedFrom;
            m_skippedFrom = -1;
        }
        if (m_dropDepth == m_depth) {
            m_dropDepth = 0;
            dropBrace = true;
        }
        if (!dropBrace)
            put('}');
        if (size_t(m_depth) <= m_levels.size())
            m_levels.pop_back();
        --m_depth;
    }

    void symbol(char16_t s)
    {
        Level *t = top();
        if (s == '*' && t && t->first) {
            t->starred = true;
        } else if (s == '\'') {
            m_state = State::Hex;
            m_left = 2;
        }
        if (t && s != '*') {
            t->first = false;
            t->bare = false;
        }
    }

    // Drops what out holds from outAt on, and what comes until the group at depth closes.
    void drop(qsizetype outAt, qsizetype depth)
    {
        if (!keeping())
            return;
        m_out->truncate(outAt);
        m_dropDepth = depth;
    }

    void endWord()
    {
        const std::string_view w(m_word, size_t(m_length));
        const qint64 param = m_negative ? -m_param : m_param;
        Level *t = top();
        const bool own = t && size_t(m_depth) <= m_levels.size();
        const bool bare = own && t->bare;
        if (t) {
            t->bare = false;
            if (t->first) {
                t->first = false;
                const bool standIn = w == "nonshppict";
                if ((t->starred && w != "shppict") || standIn) {
                    if (!t->skipped && m_skippedFrom < 0 && m_pictDepth == 0) {
                        m_skippedFrom = t->open;
                        m_skippedDepth = m_depth;
                    }
                    t->skipped = true;
                    if (m_pictDepth > 0)
                        t->noData = true;
                    // A picture's stand-in for older readers is never shown: not held.
                    if (standIn && bare && m_pictDepth == 0)
                        drop(t->outOpen, m_depth);
                }
            }
        }
        if (w == "bin") {
            if (m_hasParam && param > 0) {
                m_state = State::Bin;
                m_left = param;
            }
            return;
        }
        if (w == "pict") {
            if (m_pictDepth == 0 && m_depth >= 2) {
                // Its extent is its own: from its group's brace when it opens the group, else
                // from the word itself to the group's end, the brace left to the group.
                m_picture = Picture();
                m_pictureBraces = bare;
                m_picture.begin = bare ? t->open : m_wordStart;
                m_picture.skipped = t && t->skipped;
                m_pictureOut = bare ? t->outOpen : m_wordOut;
                m_pictDepth = m_depth;
                m_nibble = -1;
                drop(m_pictureOut, m_depth);
            } else if (m_pictDepth > 0 && t && m_depth > m_pictDepth) {
                // A picture inside a picture: the reader skips its group.
                t->noData = true;
            }
            return;
        }
        if (m_pictDepth == 0)
            return;
        const int value = int(qBound(qint64(-100000000), param, qint64(100000000)));
        if (w == "pngblip")
            m_picture.kind = Kind::Png;
        else if (w == "jpegblip")
            m_picture.kind = Kind::Jpeg;
        else if (w == "emfblip")
            m_picture.kind = Kind::Emf;
        else if (w == "wmetafile")
            m_picture.kind = Kind::Wmf;
        else if (w == "dibitmap")
            m_picture.kind = Kind::Dib;
        else if (w == "wbitmap" || w == "macpict" || w == "pmmetafile")
            m_picture.kind = Kind::Unread;
        else if (w == "picw")
            m_picture.picW = value;
        else if (w == "pich")
            m_picture.picH = value;
        else if (w == "picwgoal")
            m_picture.goalW = value;
        else if (w == "pichgoal")
            m_picture.goalH = value;
        else if (w == "picscalex")
            m_picture.scaleX = value;
        else if (w == "picscaley")
            m_picture.scaleY = value;
    }

    void closePicture(qsizetype end)
    {
        m_picture.end = end;
        m_nibble = -1;
        // One inside a skipped group is counted with the group.
        if (m_skippedFrom < 0)
            m_hidden += m_picture.end - m_picture.begin;
        if (m_dropDepth == m_pictDepth && m_out)
            m_dropDepth = 0;
        m_pictDepth = 0;
        Picture done = std::move(m_picture);
        m_picture = Picture();
        if (m_onPicture)
            m_onPicture(std::move(done));
    }

    const bool m_withBytes;
    const qint64 m_cap;
    QByteArray *const m_out;
    const std::function<void(Picture &&)> m_onPicture;

    std::vector<Level> m_levels;
    qsizetype m_depth = 0;     // every group, also those deeper than the levels kept
    qsizetype m_pictDepth = 0; // the picture's group, or 0 outside one
    qsizetype m_skippedFrom = -1, m_skippedDepth = 0;
    qsizetype m_dropDepth = 0; // out takes nothing until the group this deep closes
    qint64 m_hidden = 0;       // characters in pictures and skipped groups
    qsizetype m_pos = 0;       // where in the whole text the unit looked at stands
    Picture m_picture;
    bool m_pictureBraces = false;
    qsizetype m_pictureOut = 0;
    int m_nibble = -1;

    State m_state = State::Normal;
    char m_word[32];
    int m_length = 0;
    bool m_negative = false;
    bool m_hasParam = false;
    qint64 m_param = 0;
    int m_digits = 0;
    qsizetype m_wordStart = 0;
    qsizetype m_wordOut = 0;
    qint64 m_left = 0; // units still to come of a \' or a \bin
};

} // namespace RtfPictureScan

namespace {

using RtfPictureScan::Scanner;

template <typename Unit>
QList<Picture> scan(const Unit *p, qsizetype n, bool withBytes, qint64 *outside = nullptr)
{
    QList<Picture> found;
    Scanner scanner(withBytes, std::numeric_limits<qint64>::max(), nullptr,
                    [&found](Picture &&picture) { found.append(std::move(picture)); });
    scanner.feed(p, n);
    scanner.finish();
    if (outside)
        *outside = scanner.outside();
    return found;
}

// A bitmap without its file header, as RTF stores one, given the header a BMP file has.
QByteArray bmpOfDib(const QByteArray &dib)
{
    if (dib.size() < 40)
        return {};
    const auto *d = reinterpret_cast<const uchar *>(dib.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(d);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 colors = 0;
    if (headerSize >= 40) {
        const quint16 bits = qFromLittleEndian<quint16>(d + 14);
        const quint32 compression = qFromLittleEndian<quint32>(d + 16);
        const quint32 used = qFromLittleEndian<quint32>(d + 32);
        colors = used != 0 ? used : (bits <= 8 ? 1u << bits : 0u);
        colors *= 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            colors += compression == 3 ? 12 : 16;
    }
    const quint64 offset = 14ull + headerSize + colors;
    if (offset > 14ull + quint64(dib.size()))
        return {};
    QByteArray bmp(14, '\0');
    uchar *h = reinterpret_cast<uchar *>(bmp.data());
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + dib.size()), h + 2);
    qToLittleEndian<quint32>(quint32(offset), h + 10);
    return bmp + dib;
}

bool isMetafile(const Picture &picture)
{
    return (picture.kind == Kind::Emf || picture.kind == Kind::Wmf) &&
           MetafileReader::kindOf(picture.bytes) ==
               (picture.kind == Kind::Emf ? MetafileReader::Kind::Emf : MetafileReader::Kind::Wmf);
}

} // namespace

QSizeF RtfPictures::Picture::shown() const
{
    // As the reader lays it out: the goal in twips, else its own size, each scaled.
    const auto side = [](int goal, int scale) {
        if (goal <= 0)
            return 0.0;
        double px = twipsToLength(goal);
        if (scale > 0 && scale != 100)
            px = px * scale / 100.0;
        return std::clamp(px, 1.0, 10000.0);
    };
    const QSizeF size(side(goalW, scaleX), side(goalH, scaleY));
    return size.isEmpty() ? QSizeF() : size;
}

QList<RtfPictures::Picture> RtfPictures::find(QStringView rtf, bool withBytes)
{
    return scan(rtf.utf16(), rtf.size(), withBytes);
}

QList<RtfPictures::Picture> RtfPictures::find(QByteArrayView rtf, bool withBytes)
{
    return scan(reinterpret_cast<const uchar *>(rtf.data()), rtf.size(), withBytes);
}

qint64 RtfPictures::textSize(QByteArrayView rtf)
{
    qint64 outside = 0;
    scan(reinterpret_cast<const uchar *>(rtf.data()), rtf.size(), false, &outside);
    return outside;
}

QByteArray RtfPictures::group(const QByteArray &bytes, QSizeF shown)
{
    const bool jpeg = bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
    QByteArray out = jpeg ? QByteArrayLiteral("{\\pict\\jpegblip") : QByteArrayLiteral("{\\pict\\pngblip");
    if (!shown.isEmpty()) {
        out += "\\picwgoal" + QByteArray::number(roundedTwips(shown.width()));
        out += "\\pichgoal" + QByteArray::number(roundedTwips(shown.height()));
    }
    out += ' ';
    out += bytes.toHex();
    out += '}';
    return out;
}

RtfPictures::Settled RtfPictures::settle(QByteArrayView rtf, qint64 room)
{
    Settling settling(room);
    settling.add(rtf);
    return settling.finish();
}

namespace {
// Metafiles waiting to be drawn together (a run of small ones in a few starts of the drawer) hold
// at most this much.
constexpr qint64 MaxWaitingMetafileBytes = 64 * 1024 * 1024;
// The pictures kept may take this many times what the side has room for before they are made
// smaller to their shares, for what is held to stay bounded however many come.
constexpr qint64 HeldPicturesRooms = 4;
} // namespace

struct RtfPictures::Settling::Private
{
    struct Kept
    {
        qsizetype at = 0; // where in text it stands
        TextPicture::Storable stored;
        QSizeF shown;        // as the text gives it; empty: stored's own
        QByteArray metafile; // a metafile waiting to be drawn
    };

    explicit Private(qint64 r)
        : room(r), scanner(true, PasteLimits::MaxPictureBytes, &text,
                           [this](Picture &&picture) { take(std::move(picture)); })
    {}

    // What a picture met now may take: what the side has left given the text so far, and once
    // the pictures were made smaller to their shares, no more than the last share.
    qint64 left() const { return qMin(room - scanner.outside(), cap); }

    void take(Picture &&picture)
    {
        // One a reader skips, or one without data, shows nothing: it is dropped.
        if (picture.skipped || picture.bytes.isEmpty())
            return;
        if (++met > PasteLimits::MaxPictures) {
            ++settled.noRoom;
            return;
        }
        Kept k;
        k.at = scanner.pictureAt();
        k.shown = picture.shown();
        if (picture.cut) {
            ++settled.unreadable;
            return;
        }
        if (picture.kind == Kind::Png || picture.kind == Kind::Jpeg) {
            k.stored = TextPicture::storableHere(picture.bytes, left());
        } else if (isMetafile(picture)) {
            waitingBytes += picture.bytes.size();
            k.metafile = std::move(picture.bytes);
            kept.push_back(std::move(k));
            if (waitingBytes > MaxWaitingMetafileBytes)
                drawWaiting();
            return;
        } else if (picture.kind == Kind::Dib) {
            const QByteArray bmp = bmpOfDib(picture.bytes);
            if (const QImage read = bmp.isEmpty() ? QImage() : RasterFromBytes(bmp); !read.isNull())
                k.stored = TextPicture::storableHere(read, left());
        }
        keep(std::move(k));
    }

    void keep(Kept &&k)
    {
        if (k.stored.outcome == TextPicture::Storable::Unreadable) {
            ++settled.unreadable;
            return;
        }
        if (k.stored.outcome == TextPicture::Storable::NoRoom) {
            ++settled.noRoom;
            return;
        }
        held += TextPicture::writtenSize(k.stored.bytes.size());
        kept.push_back(std::move(k));
        // Shares of what the side has left, not of the last share.
        if (held > HeldPicturesRooms * qMax<qint64>(room, 1))
            share(room - scanner.outside());
    }

    // Draws the metafiles waiting, each kept as the PNG or JPEG of its drawing that fits.
    void drawWaiting()
    {
        QList<QByteArray> metafiles;
        QList<qsizetype> places;
        for (qsizetype i = 0; i < qsizetype(kept.size()); ++i) {
            if (!kept[i].metafile.isEmpty()) {
                metafiles << kept[i].metafile;
                places << i;
            }
        }
        waitingBytes = 0;
        if (metafiles.isEmpty())
            return;
        QHash<qsizetype, QImage> drawn;
        // With no room for any picture, none is drawn to learn so.
        if (left() >= TextPicture::writtenSize(1)) {
            MetafileReader::readMany(metafiles, [&](qsizetype k, QImage picture, PictureRefusal) {
                if (!picture.isNull())
                    drawn.insert(places.at(k), picture);
            });
        }
        std::vector<Kept> all = std::move(kept);
        kept.clear();
        held = 0;
        for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
            Kept k = std::move(all[i]);
            if (!k.metafile.isEmpty()) {
                k.metafile.clear();
                if (left() < TextPicture::writtenSize(1))
                    k.stored = TextPicture::Storable{TextPicture::Storable::NoRoom, {}, {}};
                else if (const auto d = drawn.constFind(i); d != drawn.cend())
                    k.stored = TextPicture::storableHere(*d, left());
                keep(std::move(k));
            } else {
                held += TextPicture::writtenSize(k.stored.bytes.size());
                kept.push_back(std::move(k));
            }
        }
    }

    // Makes the pictures kept fit in budget together: the smaller ones as they are, each larger
    // one made smaller to an equal share of what those leave.
    void share(qint64 budget)
    {
        std::vector<qsizetype> order;
        for (qsizetype i = 0; i < qsizetype(kept.size()); ++i) {
            if (kept[i].metafile.isEmpty())
                order.push_back(i);
        }
        const auto size = [this](qsizetype i) {
            return TextPicture::writtenSize(kept[i].stored.bytes.size());
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return size(a) < size(b); });
        qint64 remaining = budget;
        if (!order.empty())
            cap = qMax<qint64>(0, budget / qint64(order.size()));
        std::vector<bool> gone(kept.size(), false);
        for (qsizetype n = 0; n < qsizetype(order.size()); ++n) {
            Kept &k = kept[order[n]];
            const qint64 share = remaining / qint64(order.size() - n);
            if (size(order[n]) > share) {
                const QSize own = k.stored.shown;
                k.stored = TextPicture::storableHere(k.stored.bytes, share);
                k.stored.shown = own;
                if (k.stored.outcome != TextPicture::Storable::Stored) {
                    ++settled.noRoom;
                    gone[order[n]] = true;
                    continue;
                }
            }
            remaining -= size(order[n]);
        }
        std::vector<Kept> all = std::move(kept);
        kept.clear();
        held = 0;
        for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
            if (gone[i])
                continue;
            if (all[i].metafile.isEmpty())
                held += TextPicture::writtenSize(all[i].stored.bytes.size());
            kept.push_back(std::move(all[i]));
        }
    }

    const qint64 room;
    QByteArray text; // the text without its pictures, where they stand told by kept
    Scanner scanner;
    std::vector<Kept> kept;
    qint64 held = 0; // what the pictures kept take written
    int met = 0;     // the pictures shown met so far
    qint64 cap = std::numeric_limits<qint64>::max();
    qint64 waitingBytes = 0;
    Settled settled;
};

RtfPictures::Settling::Settling(qint64 room) : d(std::make_unique<Private>(room)) {}

RtfPictures::Settling::~Settling() = default;

bool RtfPictures::Settling::add(QByteArrayView piece)
{
    if (d->settled.textTooLarge)
        return false;
    // In steps, so that what is held is looked at as it grows.
    constexpr qsizetype Step = 1 << 20;
    for (qsizetype from = 0; from < piece.size(); from += Step) {
        const QByteArrayView part = piece.sliced(from, qMin(Step, piece.size() - from));
        d->scanner.feed(reinterpret_cast<const uchar *>(part.data()), part.size());
        if (d->text.size() > MaxHeldText) {
            d->settled.textTooLarge = true;
            d->text.clear();
            d->kept.clear();
            return false;
        }
    }
    return true;
}

RtfPictures::Settled RtfPictures::Settling::finish()
{
    if (d->settled.textTooLarge)
        return d->settled;
    d->scanner.finish();
    d->drawWaiting();
    const qint64 textSize = d->scanner.outside();
    if (d->held > d->room - textSize)
        d->share(d->room - textSize);
    Settled settled = d->settled;
    settled.textSize = textSize;
    QByteArray &rtf = settled.rtf;
    rtf.reserve(d->text.size() + d->held);
    qsizetype from = 0;
    for (const Private::Kept &k : d->kept) {
        const qsizetype at = qBound(from, k.at, d->text.size());
        rtf.append(QByteArrayView(d->text).sliced(from, at - from));
        from = at;
        rtf.append(group(k.stored.bytes, k.shown.isEmpty() ? QSizeF(k.stored.shown) : k.shown));
        settled.picturesSize += TextPicture::writtenSize(k.stored.bytes.size());
    }
    rtf.append(QByteArrayView(d->text).sliced(from));
    d->text.clear();
    d->kept.clear();
    return settled;
}
