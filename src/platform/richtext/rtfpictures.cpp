#include "rtfpictures.h"

#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/widgets/windowutils.h"
#include "rtfreaderparts.h"
#include "textpicture.h"

#include <QHash>
#include <QtEndian>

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

// One pass over the text. outside, when given, gets the characters outside the pictures and the
// groups a reader skips.
template <typename Unit>
QList<Picture> scan(const Unit *p, qsizetype n, bool withBytes, qint64 *outside = nullptr)
{
    struct Level
    {
        qsizetype open = 0;
        bool skipped = false; // a reader skips this group
        bool noData = false;  // inside a picture: a group whose digits are no part of its data
        bool starred = false; // opened with "\*": its first word decides
        bool first = true;    // nothing read in it yet
    };
    std::vector<Level> levels;
    qsizetype depth = 0;     // every group, also those deeper than the levels kept
    qsizetype pictDepth = 0; // the picture's group, or 0 outside one
    qsizetype skippedFrom = -1, skippedDepth = 0;
    qsizetype lastOpen = 0; // the latest "{": a group's own beyond the levels kept
    qint64 hidden = 0;      // characters in pictures and skipped groups
    Picture picture;
    int nibble = -1;
    QList<Picture> found;
    const auto top = [&]() -> Level * { return levels.empty() ? nullptr : &levels.back(); };
    const auto markSkipped = [&](qsizetype from) {
        if (skippedFrom < 0 && pictDepth == 0) {
            skippedFrom = from;
            skippedDepth = depth;
        }
    };
    const auto closePicture = [&](qsizetype end) {
        picture.end = end;
        if (nibble >= 0)
            nibble = -1;
        hidden += picture.end - picture.begin;
        found.append(std::move(picture));
        picture = Picture();
        pictDepth = 0;
    };
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = char16_t(p[i]);
        if (c == '{') {
            Level level;
            level.open = i;
            lastOpen = i;
            if (const Level *t = top()) {
                level.skipped = t->skipped;
                level.noData = t->noData;
            }
            ++depth;
            if (levels.size() < MaxKeptDepth)
                levels.push_back(level);
            ++i;
            continue;
        }
        if (c == '}') {
            if (depth > 0) {
                if (pictDepth == depth)
                    closePicture(i + 1);
                if (skippedFrom >= 0 && skippedDepth == depth) {
                    hidden += i + 1 - skippedFrom;
                    skippedFrom = -1;
                }
                if (size_t(depth) <= levels.size())
                    levels.pop_back();
                --depth;
            }
            ++i;
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            Level *t = top();
            if (!isWordLetter(char16_t(p[i]))) {
                const char16_t s = char16_t(p[i]);
                ++i;
                if (s == '*' && t && t->first) {
                    t->starred = true;
                } else if (s == '\'') {
                    i = qMin(n, i + 2);
                }
                if (t && s != '*')
                    t->first = false;
                continue;
            }
            char word[33];
            int length = 0;
            while (i < n && isWordLetter(char16_t(p[i]))) {
                if (length < 32)
                    word[length++] = char(p[i]);
                ++i;
            }
            const std::string_view w(word, size_t(length));
            bool negative = false;
            if (i < n && p[i] == '-') {
                negative = true;
                ++i;
            }
            qint64 param = 0;
            bool hasParam = false;
            for (int digits = 0; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
                if (digits++ < 10)
                    param = param * 10 + (p[i] - '0');
                hasParam = true;
            }
            if (negative)
                param = -param;
            if (i < n && p[i] == ' ')
                ++i;
            if (t && t->first) {
                t->first = false;
                if ((t->starred && w != "shppict") || w == "nonshppict") {
                    if (!t->skipped)
                        markSkipped(t->open);
                    t->skipped = true;
                    if (pictDepth > 0)
                        t->noData = true;
                }
            }
            if (w == "pict" && pictDepth == 0 && depth >= 2) {
                picture = Picture();
                picture.begin = t && size_t(depth) <= levels.size() ? t->open : lastOpen;
                picture.skipped = t && t->skipped;
                pictDepth = depth;
                nibble = -1;
                continue;
            }
            if (pictDepth == 0)
                continue;
            const int value = int(qBound(qint64(-100000000), param, qint64(100000000)));
            if (w == "pngblip")
                picture.kind = Kind::Png;
            else if (w == "jpegblip")
                picture.kind = Kind::Jpeg;
            else if (w == "emfblip")
                picture.kind = Kind::Emf;
            else if (w == "wmetafile")
                picture.kind = Kind::Wmf;
            else if (w == "dibitmap")
                picture.kind = Kind::Dib;
            else if (w == "wbitmap" || w == "macpict" || w == "pmmetafile")
                picture.kind = Kind::Unread;
            else if (w == "picw")
                picture.picW = value;
            else if (w == "pich")
                picture.picH = value;
            else if (w == "picwgoal")
                picture.goalW = value;
            else if (w == "pichgoal")
                picture.goalH = value;
            else if (w == "picscalex")
                picture.scaleX = value;
            else if (w == "picscaley")
                picture.scaleY = value;
            else if (w == "bin" && hasParam && param > 0) {
                const qsizetype take = qsizetype(qMin<qint64>(param, n - i));
                if (withBytes && !(t && t->noData)) {
                    for (qsizetype k = 0; k < take; ++k)
                        picture.bytes.append(char(p[i + k]));
                }
                i += take;
            }
            continue;
        }
        if (Level *t = top(); t && c != '\r' && c != '\n')
            t->first = false;
        if (pictDepth > 0 && withBytes && !(top() && top()->noData)) {
            if (const int v = RtfParsing::hexDigitValue(c); v >= 0) {
                if (nibble < 0) {
                    nibble = v;
                } else {
                    picture.bytes.append(char(nibble << 4 | v));
                    nibble = -1;
                }
            }
        }
        ++i;
    }
    if (pictDepth > 0)
        closePicture(n);
    if (skippedFrom >= 0)
        hidden += n - skippedFrom;
    if (outside)
        *outside = qMax<qint64>(0, n - hidden);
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

// The metafiles among the pictures shown, drawn all at once (a run of small ones in a few starts
// of the drawer), each kept only as the PNG or JPEG of its drawing that fits in room: by the
// picture's place in the list.
QHash<qsizetype, TextPicture::Storable> drawnMetafiles(const QList<Picture> &pictures, qint64 room)
{
    QList<QByteArray> metafiles;
    QList<qsizetype> places;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        if (!pictures.at(i).skipped && isMetafile(pictures.at(i))) {
            metafiles << pictures.at(i).bytes;
            places << i;
        }
    }
    QHash<qsizetype, TextPicture::Storable> drawn;
    if (metafiles.isEmpty())
        return drawn;
    // With no room for any picture, none is drawn to learn so.
    if (room < TextPicture::writtenSize(1)) {
        for (const qsizetype place : places)
            drawn.insert(place, TextPicture::Storable{TextPicture::Storable::NoRoom, {}, {}});
        return drawn;
    }
    MetafileReader::readMany(metafiles, [&](qsizetype k, QImage picture, PictureRefusal) {
        if (!picture.isNull())
            drawn.insert(places.at(k), TextPicture::storableHere(picture, room));
    });
    return drawn;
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
    Settled settled;
    qint64 outside = 0;
    const QList<Picture> pictures =
        scan(reinterpret_cast<const uchar *>(rtf.data()), rtf.size(), true, &outside);
    settled.textSize = outside;
    qint64 left = room - outside;
    const QHash<qsizetype, TextPicture::Storable> drawn = drawnMetafiles(pictures, left);
    settled.rtf.reserve(rtf.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const Picture &picture = pictures.at(i);
        // One a reader skips, or one without data, stays as it is: nothing of it is shown.
        if (picture.skipped || picture.bytes.isEmpty())
            continue;
        settled.rtf.append(rtf.sliced(from, picture.begin - from));
        from = picture.end;
        TextPicture::Storable stored;
        if (picture.kind == Kind::Png || picture.kind == Kind::Jpeg) {
            stored = TextPicture::storableHere(picture.bytes, left);
        } else if (const auto d = drawn.constFind(i); d != drawn.cend()) {
            // Its drawing's stored form, made smaller when what went before left less room.
            stored =
                d->outcome == TextPicture::Storable::Stored ? TextPicture::storableHere(d->bytes, left) : *d;
            stored.shown = d->shown;
        } else if (picture.kind == Kind::Dib) {
            const QByteArray bmp = bmpOfDib(picture.bytes);
            if (const QImage read = bmp.isEmpty() ? QImage() : RasterFromBytes(bmp); !read.isNull())
                stored = TextPicture::storableHere(read, left);
        }
        if (stored.outcome == TextPicture::Storable::Unreadable) {
            ++settled.unreadable;
            continue;
        }
        if (stored.outcome == TextPicture::Storable::NoRoom) {
            ++settled.noRoom;
            continue;
        }
        const qint64 size = TextPicture::writtenSize(stored.bytes.size());
        left -= size;
        settled.picturesSize += size;
        if (stored.bytes == picture.bytes)
            settled.rtf.append(rtf.sliced(picture.begin, picture.end - picture.begin));
        else
            settled.rtf.append(
                group(stored.bytes, picture.shown().isEmpty() ? QSizeF(stored.shown) : picture.shown()));
    }
    settled.rtf.append(rtf.sliced(from));
    return settled;
}
