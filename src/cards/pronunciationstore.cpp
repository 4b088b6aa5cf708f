#include "pronunciationstore.h"

#include "core/appstate.h"
#include "core/codedrecord.h"
#include "mainplayer.h"
#include "platform/files/anycasefolder.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "speechclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {
struct WordList
{
    int declared = 0;
    QStringList words;           // lower case, in file order
    QHash<QString, int> firstAt; // word -> its first index
    int clipCounter = 0;
};

WordList &list()
{
    static WordList l;
    return l;
}

void addWord(const QString &word)
{
    WordList &l = list();
    const QString w = word.toLower();
    l.firstAt.insert(w, l.firstAt.value(w, int(l.words.size()))); // the first match wins
    l.words.append(w);
    if (l.words.size() % 1000 == 0)
        QCoreApplication::processEvents(); // the list loads while the main window starts
}

// Items of a plain list: separated by commas or line ends, blanks around an item dropped, a
// quoted item taken whole (it may hold commas).
class PlainItems
{
public:
    explicit PlainItems(const QString &text) : m_text(text) {}

    bool next(QString *item)
    {
        const qsizetype n = m_text.size();
        while (m_pos < n && (m_text.at(m_pos) == QLatin1Char(' ') || m_text.at(m_pos) == QLatin1Char('\t')))
            ++m_pos;
        if (m_pos >= n)
            return false;
        if (m_text.at(m_pos) == QLatin1Char('"')) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
            const qsizetype end = close < 0 ? n : close;
            *item = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            while (m_pos < n && !isSeparator(m_text.at(m_pos)))
                ++m_pos;
        } else {
            qsizetype end = m_pos;
            while (end < n && !isSeparator(m_text.at(end)))
                ++end;
            *item = m_text.mid(m_pos, end - m_pos).trimmed();
            m_pos = end;
        }
        skipSeparator();
        return true;
    }

private:
    static bool isSeparator(QChar c)
    {
        return c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    }

    void skipSeparator()
    {
        if (m_pos >= m_text.size())
            return;
        if (m_text.at(m_pos) == QLatin1Char('\r') && m_pos + 1 < m_text.size() &&
            m_text.at(m_pos + 1) == QLatin1Char('\n'))
            m_pos += 2;
        else
            ++m_pos;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

// A plain list starts with its count: up to ten decimal digits before the first separator. A
// coded list starts with two length bytes, which never pass for that.
bool isPlainList(const QByteArray &bytes)
{
    QString first;
    if (!PlainItems(QString::fromUtf8(bytes.left(64))).next(&first))
        return false;
    if (first.isEmpty() || first.size() > 10)
        return false;
    for (QChar c : std::as_const(first)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString clipPath(int n)
{
    return appState().DataFolder + QStringLiteral("wma/tempw%1.mp3").arg(n);
}

qint64 usableSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// The text speaks instead, when the caller allows it and the user reads side A aloud.
void speakInstead(const QString &text, bool fallback)
{
    if (fallback && appState().TextToSpeechA)
        SpeakText(text);
}
} // namespace

// A list of at most MaxListedWords words: a file far larger is no word list of ours.
constexpr qint64 MaxWordListBytes = 16 * 1024 * 1024;

void LoadWordList()
{
    WordList &l = list();
    l.declared = 0;
    l.words.clear();
    l.firstAt.clear();

    QFile file(appState().DataFolder + QStringLiteral("wmalist.txt"));
    if (!OpenBoundedFile(file, MaxWordListBytes))
        return;
    if (isPlainList(file.peek(64))) {
        PlainItems items(QString::fromUtf8(file.read(MaxWordListBytes)));
        QString item;
        items.next(&item);
        l.declared = item.toInt();
        for (int i = 0; i < l.declared && i < MaxListedWords && items.next(&item); ++i)
            addWord(item);
    } else {
        l.declared = ReadCodedRecord(file).trimmed().toInt();
        for (int i = 0; i < l.declared && i < MaxListedWords && !file.atEnd(); ++i)
            addWord(ReadCodedRecord(file));
    }
    l.declared = std::max(l.declared, 0);
}

int WordListCount()
{
    return list().declared;
}

int GetWordIndex(const QString &word)
{
    return list().firstAt.value(word.toLower(), -1);
}

bool IsKnownWord(const QString &word)
{
    return GetWordIndex(word) >= 0;
}

QString FindWordStem(QString &word)
{
    struct Rule
    {
        const char *ending;
        int cut;
        const char *add;
    };
    static const Rule rules[] = {
        {"s", 1, ""},  {"y", 1, ""},   {"es", 2, ""},   {"ed", 2, ""},  {"er", 2, ""},
        {"ly", 2, ""}, {"ing", 3, ""}, {"ing", 3, "e"}, {"ed", 2, "e"}, {"est", 3, ""},
    };
    if (word.size() > 3 && !IsKnownWord(word)) {
        for (const Rule &r : rules) {
            if (!word.endsWith(QLatin1String(r.ending)))
                continue;
            const QString candidate = word.left(word.size() - r.cut) + QLatin1String(r.add);
            if (IsKnownWord(candidate)) {
                word = candidate;
                break;
            }
        }
    }
    return IsKnownWord(word) ? word : QString();
}

QByteArray ExtractWordAudio(const QByteArray &chunk)
{
    QByteArray clip;
    clip.reserve(VoiceClipSize);
    qsizetype pos = 0;
    for (int run = 0; run < VoiceFullRuns && pos < chunk.size(); ++run) {
        clip.append(chunk.mid(pos + 1, VoiceRunBytes)); // past the filler byte
        pos += VoiceRunBytes + 1;
    }
    if (pos < chunk.size())
        clip.append(chunk.mid(pos, VoiceTailBytes));
    return clip;
}

QString FindVoiceFile(const QString &accent)
{
    // The older version's folder comes from Windows: its names may be written in other capitals.
    const QString name = QStringLiteral("words") + accent + QStringLiteral(".mp3");
    for (const QString &root : {appState().DataFolder, ToSlashes(appState().OldVersionFolder)}) {
        if (root.isEmpty())
            continue;
        const QString found = AnyCaseFolder(root).folder(QStringLiteral("wma")).file(name);
        if (!found.isEmpty() && usableSize(found) > 10)
            return found;
    }
    return QString();
}

QString AccentOf(int lang)
{
    if (lang == 1)
        return QStringLiteral("am");
    if (lang == 0)
        return QStringLiteral("br");
    return QString();
}

QByteArray WordRecording(const QString &listedWord, const QString &accent)
{
    const int index = GetWordIndex(listedWord);
    const QString voice = index < 0 ? QString() : FindVoiceFile(accent);
    if (voice.isEmpty())
        return QByteArray();
    // A voice file too short to hold the word's chunk has no recording of it either. One chunk is
    // read, whatever the file's size.
    QFile file(voice);
    if (!OpenRegularFile(file) || !file.seek(qint64(index) * VoiceChunkSize))
        return QByteArray();
    const QByteArray chunk = file.read(VoiceChunkSize);
    return chunk.size() < VoiceChunkSize ? QByteArray() : ExtractWordAudio(chunk);
}

bool PronounceWord(const QString &text, bool fallback)
{
    const AppState &s = appState();
    if (text.size() >= 16 || s.Lang == 2)
        return false;

    QString word = text;
    const qsizetype cr = word.indexOf(QLatin1Char('\r'));
    if (cr > 0)
        word.truncate(cr);

    const QString stem = FindWordStem(word);
    if (stem.isEmpty()) {
        speakInstead(word, fallback);
        return false;
    }

    MainPlayer::clear(); // no clip file may stay open while the clips go
    for (int i = 0; i < ClipFileCount; ++i)
        QFile::remove(clipPath(i));
    WordList &l = list();
    l.clipCounter = (l.clipCounter + 1) % ClipFileCount;

    const QString accent = AccentOf(s.Lang);
    if (accent.isEmpty())
        return false;
    const QByteArray recording = WordRecording(stem, accent);
    if (recording.isEmpty()) {
        speakInstead(word, fallback);
        return false;
    }

    const QString clip = clipPath(l.clipCounter);
    QDir().mkpath(GetParentFolder(clip));
    WholeFile::writeFile(clip, recording);
    MainPlayer::play(clip);
    EndSpeech();
    return true;
}
