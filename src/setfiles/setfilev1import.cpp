#include "setfilev1import.h"

#include "importreport.h"
#include "importtarget.h"
#include "mediacopy.h"
#include "mediafolder.h"
#include "recordreader.h"
#include "setfileerror.h"
#include "setfileimport.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/files/pathutils.h"
#include "platform/richtext/richtextbox.h"

#include <cmath>

qint16 ParseAudioMarker(const QString &text)
{
    if (text.size() != 6 || !text.startsWith(QLatin1String("<s"), Qt::CaseInsensitive) ||
        text.at(5) != QLatin1Char('>'))
        return 0;
    bool ok = false;
    const double n = text.mid(2, 3).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return 0;
    const long rounded = std::lround(n);
    return rounded > 0 ? qint16(rounded) : 0;
}

QString TwoDigitNumber(int n)
{
    if (n < 0 || n > 99)
        return QStringLiteral("00");
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QList<V1Card> SetFileV1Import::parse(RecordReader &r)
{
    const qsizetype headerSize = qsizetype(qstrlen(Header));
    const QByteArray header = r.raw(qMin(headerSize, r.remaining()));
    if (header != Header)
        throw SetFileError(SetFileError::Header, QString::fromLatin1(header));
    const int n = r.count(3);
    QList<V1Card> cards;
    cards.reserve(n);
    for (int k = 0; k < n; ++k) {
        V1Card c;
        c.title = r.text();
        c.qnrtf = r.text();
        c.ansrtf = r.text();
        // Due at once.
        c.lastAsked = SerialDate::today() - 1;
        c.nextAsk = *c.lastAsked;
        c.typeByText = true;
        cards << c;
    }
    return cards;
}

QList<SetFileV1Import::MapEntry> SetFileV1Import::parseMap(RecordReader &r)
{
    // An empty map holds no entries.
    if (r.atEnd())
        return {};
    const int m = r.count(4);
    QList<MapEntry> entries;
    entries.reserve(m);
    for (int i = 0; i < m; ++i) {
        MapEntry e;
        e.card = r.whole32();
        e.marker = r.text();
        e.file = r.text();
        e.type = r.whole32();
        if (e.type == ClipType && !IsBareFileName(e.file))
            throw SetFileError(SetFileError::MediaName, e.file);
        entries << e;
    }
    return entries;
}

QString SetFileV1Import::convertMarkers(RichTextBox &box, QString rtf, const QList<MapEntry> &entries,
                                        QList<Clip> &clips)
{
    // The rich text is read once and written once, and the markers go in as one edit: its plain
    // text is kept in step with each marker put in, so that thousands of entries against a long
    // side cost one pass.
    bool loaded = false;
    bool changed = false;
    QString plain;
    // A position of the plain text (a line break there is CR LF) in the document (one character).
    const auto documentPosition = [&](int at) {
        return at - int(QStringView(plain).first(at).count(QLatin1Char('\n')));
    };
    for (const MapEntry &e : entries) {
        if (e.type != ClipType || e.marker.isEmpty())
            continue;
        if (!loaded) {
            box.setTextRTF(rtf);
            plain = box.Text();
            box.beginEdits();
            loaded = true;
        }
        const int at = int(plain.indexOf(e.marker, 0, Qt::CaseInsensitive));
        if (at < 0)
            continue;
        const int n = ParseAudioMarker(e.marker);
        // A number of more than two digits takes the next free one, so its clip stays reachable.
        const int number = n >= 1 && n <= 99 ? n : NextMarkerNumber(plain);
        if (number > 99)
            continue;
        const QString marker = QLatin1Char('<') + TwoDigitNumber(number) + QLatin1Char(')');
        // Another text is kept; the marker goes one character past its end, before a line break
        // that this would split.
        int start = at;
        int length = int(e.marker.size());
        if (n < 1) {
            start = int(qMin<qsizetype>(at + 1 + e.marker.size(), plain.size()));
            if (start > 0 && start < plain.size() && plain.at(start - 1) == QLatin1Char('\r') &&
                plain.at(start) == QLatin1Char('\n'))
                --start;
            length = 0;
        }
        box.selectDocumentRange(documentPosition(start), documentPosition(start + length));
        box.setSelText(marker);
        plain.replace(start, length, marker);
        changed = true;
        clips << Clip{number, e.file};
    }
    if (loaded)
        box.endEdits();
    return changed ? box.TextRTF() : rtf;
}

void SetFileV1Import::ReadSetFileV1(const QString &path)
{
    if (Database::OpenDB() != 0)
        return;
    QList<V1Card> cards;
    QList<MapEntry> map;
    QList<V1MediaFile> media;
    const MediaFolder folder(V1Files::mediaFolderBeside(path));
    try {
        cards = RecordReader::parseFile(path, [](RecordReader &in) { return parse(in); });
        // Without a map the media files stay where they are.
        const QString log = folder.file(QStringLiteral("log.bin"));
        if (!log.isEmpty()) {
            map = RecordReader::parseFile(log, [](RecordReader &in) { return parseMap(in); });
            media = V1Files::listMedia(folder, V1Files::SetFile, int(cards.size()));
        }
    } catch (const SetFileError &e) {
        ImportReport::tell(e.kind() == SetFileError::Header
                               ? GetLangText(QStringLiteral("%193%"))
                               : SetFileImport::refusalText(e.kind(), QString::fromUtf8(e.what())));
        return;
    }

    const QString title = V1Files::GetFileTitle(path);
    ImportTarget target =
        ImportTarget::ask({title, title, QStringLiteral("Morvik"), QString()}, FrmMain::instance());
    if (target.stop) {
        ImportReport::tell(GetLangText(QStringLiteral("%108%")));
        return;
    }

    const auto markers = [&](QList<V1Card> &all, MediaCopy &copy) {
        if (map.isEmpty())
            return;
        RichTextBox box;
        QHash<int, QList<MapEntry>> byCard;
        for (const MapEntry &e : std::as_const(map))
            byCard[e.card] << e;
        for (qsizetype k = 0; k < all.size(); ++k) {
            const auto entries = byCard.constFind(int(k + 1));
            if (entries == byCard.cend())
                continue;
            V1Card &card = all[k];
            QList<Clip> clips;
            card.ansrtf = convertMarkers(box, card.ansrtf, entries.value(), clips);
            for (const Clip &clip : std::as_const(clips)) {
                const QString source = folder.file(clip.file);
                // A clip the folder lacks leaves its marker silent.
                if (!source.isEmpty())
                    copy.replace(source, MediaStore::Audio,
                                 MediaStore::markerClipName(1, card.guid, clip.number));
            }
        }
    };
    V1Files::storeShowingProgress(cards, media, target, markers);
    folder.tellLeftOut();
}
