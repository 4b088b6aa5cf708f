#include "generatedtests.h"

#include "randomsource.h"

#include "cards/sidetext.h"
#include "cards/cardselection.h"
#include "cards/detailtags.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cards/richtexthelpers.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "platform/richtext/richtextbox.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QLatin1String kCrLf("\r\n");

// CR LF CR LF, the sentence, CR LF in one format. Every paragraph of the RTF ends with \par, so
// the sentence's own paragraph end is the closing CR LF.
QString heading(const QString &sentence, int color)
{
    return FormatRtf(kCrLf + kCrLf + sentence, QStringLiteral("tahoma"), 11, color, false, false, 0, false);
}

QString label(int slot)
{
    return QLatin1Char('(') + QString::number(slot - 1) + QLatin1Char(')');
}

// 1-based position of the last CR at or before the 1-based position p; 0 when there is none.
int lastCrAtOrBefore(const QString &text, int p)
{
    return p < 1 ? 0 : int(text.lastIndexOf(QLatin1Char('\r'), p - 1)) + 1;
}

} // namespace

GeneratedTests::GeneratedTests(RandomSource &random) : m_random(random) {}

GeneratedTests::~GeneratedTests() = default;

QString GeneratedTests::sideText(const QString &stored, const QString &guid, int qnAns)
{
    const QString text = ReadSideRtf(stored, guid, MediaStore::sidePrefix(qnAns));
    return text == QLatin1String(MediaStore::FileMarker) ? QString() : text;
}

RichTextBox &GeneratedTests::box()
{
    if (!m_box)
        m_box = std::make_unique<RichTextBox>();
    return *m_box;
}

void GeneratedTests::removeFirst(int length)
{
    RichTextBox &b = box();
    b.setSelStart(0);
    b.setSelLength(length);
    b.setSelText(QString());
}

// Replaces from a text position to the end. A position just after a CR (on its LF) takes the
// line break with it.
void GeneratedTests::replaceFrom(int position, const QString &rtf)
{
    RichTextBox &b = box();
    b.setSelStart(position);
    b.setSelLength(int(b.Text().size()) - b.SelStart());
    b.setSelRTF(rtf);
}

void GeneratedTests::firstLine(const QString &rtf, QString &lineRtf, QString &lineText)
{
    RichTextBox &b = box();
    b.setTextRTF(rtf);
    const QString text = b.Text();
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr >= 1) {
        b.setSelStart(int(cr));
        b.setSelLength(int(text.size() - cr));
        b.setSelText(QString());
    }
    b.setSelStart(0);
    b.setSelLength(int(b.Text().size()));
    lineRtf = b.SelRTF();
    lineText = b.SelText();
}

QList<int> GeneratedTests::nearbyCards(int cardId, bool withPicture)
{
    static const QString all =
        QStringLiteral("SELECT id FROM flashcard WHERE boxnumber>0 AND id<>? AND libraryid=? ORDER BY id");
    static const QString pictured = QStringLiteral(
        "SELECT id FROM flashcard WHERE boxnumber>0 AND id<>? AND ansImage<>'' AND libraryid=? ORDER BY id");
    QSqlQuery q = Database::query(withPicture ? pictured : all, {cardId, appState().LibraryId()});
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return NearbyCards(ids, cardId, [this] { return m_random.next(); });
}

QList<QString> GeneratedTests::options(int cardId, bool lengthRule)
{
    QList<QString> taken;
    for (int id : nearbyCards(cardId, false)) {
        if (taken.size() >= MaxOptions)
            break;
        const std::optional<QVariantList> row =
            Database::values(QStringLiteral("SELECT %1, guid FROM flashcard WHERE id=?")
                                 .arg(SideText::column(QStringLiteral("qnrtext"))),
                             {id}, 2);
        // A side past its bound offers no choice.
        if (!row || row->at(0).toString() == SideText::tooLargeColumn())
            continue;
        const QString text = sideText(row->at(0).toString(), row->at(1).toString(), 0);
        QString lineRtf, lineText;
        firstLine(text, lineRtf, lineText);
        if (lengthRule && (lineText.size() > MaxChoiceLength || lineText.size() < 2))
            continue;
        taken << lineRtf;
    }
    return taken;
}

int GeneratedTests::placeOptions(const QString &question, const QString &rightOption, QList<QString> others,
                                 QString &detail)
{
    const int count = int(others.size()) + 1;
    const int slot = int(m_random.next() * count) + 1;
    others.insert(slot - 1, rightOption);

    RichTextBox &b = box();
    b.setTextRTF(question);
    const int questionLength = int(b.Text().size());
    b.setSelStart(questionLength);
    b.setSelText(GetLangText(QStringLiteral("%297%")));

    detail.clear();
    // Each label is looked for after the question and after the option placed before it, so a
    // label that the question or an option happens to hold is never taken for the block's own.
    int from = questionLength;
    for (int k = 1; k <= count; ++k) {
        const QString l = label(k);
        detail = AddDetailAnswer(detail, l);
        if (k == slot)
            detail = SetDetailCorrectAnswer(detail, l);
        const qsizetype at = b.Text().indexOf(l + QLatin1Char(' '), from);
        if (at < 0)
            continue;
        b.setSelStart(int(at + l.size() + 1));
        b.setSelRTF(others.at(k - 1));
        from = b.SelStart();
    }
    return questionLength;
}

int GeneratedTests::GetMeaning(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                               QString &testText)
{
    try {
        return meaning(cardId, sideB, sideA, detail, testText);
    } catch (const DbError &) {
        return 0;
    }
}

int GeneratedTests::meaning(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                            QString &testText)
{
    QString rightOption, word;
    firstLine(sideA, rightOption, word);
    if (word.contains(QLatin1String("??")) || word.size() < 2)
        return 0;

    RichTextBox &b = box();
    b.setTextRTF(sideB);
    // Empty lines and the word itself at the start say nothing about the meaning.
    for (bool stripped = true; stripped;) {
        stripped = false;
        while (b.Text().startsWith(kCrLf)) {
            removeFirst(2);
            stripped = true;
        }
        while (b.Text().startsWith(word, Qt::CaseInsensitive)) {
            const qsizetype before = b.Text().size();
            removeFirst(int(word.size()));
            if (b.Text().size() >= before)
                break;
            stripped = true;
        }
    }

    const QString stem = (word.size() > 4 ? word.left(4) : word).toLower();
    QString text = b.Text();
    int p = int(text.indexOf(stem, 0, Qt::CaseInsensitive)) + 1;
    if (p >= 1 && p <= 5) {
        // The word opens the text: its line goes.
        const int cr = int(text.indexOf(QLatin1Char('\r'), p - 1)) + 1;
        if (cr < 2)
            return 0;
        removeFirst(cr);
        text = b.Text();
        p = int(text.indexOf(stem, 0, Qt::CaseInsensitive)) + 1;
    }

    bool hidden = false;
    if (p == 0) {
        replaceFrom(int(text.size()), heading(QStringLiteral("Choose the best match."), 255));
        hidden = true;
    } else {
        const int e = lastCrAtOrBefore(text, p);
        if (e >= 10) {
            replaceFrom(e, heading(QStringLiteral("Choose the best match."), 170));
            hidden = true;
        } else if (e >= 1) {
            replaceFrom(e, heading(QStringLiteral("Choose the best match."), 255));
        } else {
            b.setSelStart(0);
            b.setSelRTF(heading(QStringLiteral("Choose the best match."), 255));
        }
    }
    const QString question = b.TextRTF();

    const QList<QString> others = options(cardId, true);
    if (others.size() < MinOptions)
        return 0;
    const int questionLength = placeOptions(question, rightOption, others, detail);

    b.setSelStart(questionLength);
    b.setSelLength(int(b.Text().size()) - questionLength);
    b.setSelRTF(FormatRtf(b.SelRTF(), QStringLiteral("tahoma"), 12, 0, false, false, 0, false));
    SetTextDirection(b);
    testText = b.TextRTF();
    return TestOptionsBuilt + (hidden ? TestWordHidden : 0);
}

int GeneratedTests::Getfill(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                            QString &testText)
{
    try {
        return fill(cardId, sideB, sideA, detail, testText);
    } catch (const DbError &) {
        return 0;
    }
}

int GeneratedTests::fill(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                         QString &testText)
{
    QString rightOption, word;
    firstLine(sideA, rightOption, word);
    if (word.contains(QLatin1String("??")) || word.size() < 2 || word.contains(QLatin1Char('\r')) ||
        word.contains(QLatin1Char('\n')))
        return 0;

    RichTextBox &b = box();
    b.setTextRTF(sideB);
    const QString text = b.Text();
    const QString stem = word.size() > 4 ? word.left(4) : word;

    // Passages: from the start of a line holding the word up to the line break that opens the
    // line of the stem's next occurrence, or to the end. Offsets from 0; end just past the last.
    struct Passage
    {
        int start = 0;
        int end = 0;
        bool ended = false;
    };
    QList<Passage> passages;
    int q = 1; // 1-based; the first search starts at the second character
    for (;;) {
        const qsizetype found = text.indexOf(stem, q, Qt::CaseInsensitive);
        if (found < 0)
            break;
        q = int(found) + 1;
        const int crBefore = lastCrAtOrBefore(text, q);
        if (!passages.isEmpty() && !passages.last().ended) {
            passages.last().end = crBefore - 1;
            passages.last().ended = true;
        }
        if (QStringView(text).mid(found, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            if (passages.size() >= MaxPassages)
                break; // later occurrences are not looked at
            passages.append({crBefore > 0 ? crBefore + 1 : 0, 0, false});
        }
    }
    if (!passages.isEmpty() && !passages.last().ended)
        passages.last().end = int(text.size());
    passages.removeIf([](const Passage &p) { return p.end - p.start < MinPassage; });
    if (passages.isEmpty())
        return 0;

    const Passage &chosen = passages.at(int(m_random.next() * passages.size() + 1) - 1);
    b.setSelStart(chosen.start);
    b.setSelLength(chosen.end - chosen.start);
    b.setTextRTF(b.SelRTF());
    QString passage = b.Text();
    if (passage.size() < MinPassage)
        return 0;
    const qsizetype emptyLine = passage.indexOf(kCrLf + kCrLf);
    if (emptyLine >= 1) {
        // Only the first paragraph: from just after its CR (which takes the break) to the end.
        b.setSelStart(int(emptyLine) + 1);
        b.setSelLength(int(passage.size()) - b.SelStart());
        b.setSelText(QString());
        if (b.Text().size() < MinPassage)
            return 0;
    }

    replaceFrom(int(b.Text().size()), heading(QStringLiteral("Fill in the blank with best match."), 170));
    const qsizetype at = b.Text().indexOf(word, 0, Qt::CaseInsensitive);
    if (at < 0)
        return 0;
    b.setSelStart(int(at));
    b.setSelLength(int(word.size()));
    b.setSelText(QStringLiteral("..... "));
    const QString question = b.TextRTF();

    const QList<QString> others = options(cardId, false);
    if (others.size() < MinOptions)
        return 0;
    placeOptions(question, rightOption, others, detail);

    b.setSelStart(0);
    b.setSelLength(int(b.Text().size()));
    b.setSelFontSize(14);
    b.setSelBold(false);
    SetTextDirection(b);
    testText = b.TextRTF();
    return 1;
}

int GeneratedTests::GetTestImage(int cardId, QString &sideA, QString &sideAAudio, QString &imgFiles)
{
    sideA.clear();
    sideAAudio.clear();
    imgFiles.clear();
    try {
        return picture(cardId, sideA, sideAAudio, imgFiles);
    } catch (const DbError &) {
        return 0;
    }
}

int GeneratedTests::picture(int cardId, QString &sideA, QString &sideAAudio, QString &imgFiles)
{
    QSqlQuery card =
        Database::query(QStringLiteral("SELECT %1, qnaudio, ansImage, guid, title FROM flashcard WHERE id=?")
                            .arg(SideText::column(QStringLiteral("qnrtext"))),
                        {cardId});
    if (!card.next())
        return 0;
    sideA = card.value(0).toString();
    sideAAudio = card.value(1).toString();
    const QString ownPicture = card.value(2).toString();
    const QString guid = card.value(3).toString();
    const QString title = card.value(4).toString();
    card.finish();
    // A card without a title has nothing to tell its duplicates by: every row is passed over.
    if (ownPicture.isEmpty() || title.isEmpty())
        return 0;

    const int set = appState().LibraryId();
    QList<qint64> sizes;
    QStringList entries;
    for (int id : nearbyCards(cardId, true)) {
        QSqlQuery row =
            Database::query(QStringLiteral("SELECT ansImage, guid, title FROM flashcard WHERE id=?"), {id});
        if (!row.next())
            continue;
        const QString file = row.value(0).toString();
        const QString rowGuid = row.value(1).toString();
        const QString rowTitle = row.value(2).toString();
        row.finish();
        // A picture that is not there (or whose name is refused) cannot be offered.
        const QString path = MediaStore::findFile(set, MediaStore::Image, file);
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile())
            continue;
        // Pictures of equal size count as copies of one picture.
        if (sizes.contains(info.size()))
            continue;
        if (rowTitle.isEmpty() || rowTitle == title)
            continue;
        sizes << info.size();
        entries << file + QLatin1Char('|') + rowGuid + QLatin1String("|0|");
        if (entries.size() >= MaxPictures)
            break;
    }
    if (entries.size() < MinPictures)
        return 0;

    const int place = int(m_random.next() * (entries.size() + 1) + 1);
    entries.insert(place - 1, ownPicture + QLatin1Char('|') + guid + QLatin1String("|0|"));
    imgFiles = QString::number(place) + QLatin1Char('|') + entries.join(QString());
    return 1;
}
