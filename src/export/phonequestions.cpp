#include "phonequestions.h"

#include "cards/sidetext.h"
#include "cards/cardselection.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cards/richtexthelpers.h"
#include "core/appstate.h"
#include "core/database.h"
#include "crlf.h"
#include "platform/richtext/richtextbox.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

constexpr int Red = 255;
constexpr int DarkRed = 170;

// Two empty lines, then the sentence on a line of its own, in the prompt's format.
QString promptBlock(const QString &sentence, int color)
{
    return FormatRtf(CrLf + CrLf + sentence, QStringLiteral("tahoma"), 11, color, false, false, 0, false);
}

// Positions below count from 1, as the character positions of a text; 0 means none.
int positionOf(const QString &what, const QString &text, int from = 1)
{
    return int(text.indexOf(what, from - 1, Qt::CaseInsensitive)) + 1;
}

int lastCrAtOrBefore(const QString &text, int position)
{
    return position < 1 ? 0 : int(text.lastIndexOf(QLatin1Char('\r'), position - 1)) + 1;
}

} // namespace

PhoneQuestions::PhoneQuestions(std::function<double()> random) : m_random(std::move(random)) {}

PhoneQuestions::~PhoneQuestions() = default;

QString PhoneQuestions::DelEnter(QString text)
{
    static const QString three = CrLf + CrLf + CrLf;
    static const QString two = CrLf + CrLf;
    for (int pass = 0; pass < 6; ++pass)
        text.replace(three, two);
    return text;
}

QString PhoneQuestions::wordOf(const QString &text)
{
    // Only blanks: a text with a line break is no word to ask for or to look up.
    return TrimBlanks(text).toLower();
}

RichTextBox &PhoneQuestions::box()
{
    if (!m_box)
        m_box = std::make_unique<RichTextBox>();
    return *m_box;
}

void PhoneQuestions::removeFirst(int length)
{
    RichTextBox &b = box();
    b.setSelStart(0);
    b.setSelLength(length);
    b.setSelText(QString());
}

// From a position to the end. A position just after a CR stands before its line break, which so
// goes with the rest.
void PhoneQuestions::replaceFrom(int position, const QString &rtf)
{
    RichTextBox &b = box();
    b.setSelStart(position);
    b.setSelLength(int(b.Text().size()) - b.SelStart());
    if (rtf.isEmpty())
        b.setSelText(QString());
    else
        b.setSelRTF(rtf);
}

void PhoneQuestions::appendRtf(const QString &rtf)
{
    RichTextBox &b = box();
    b.setSelStart(int(b.Text().size()));
    b.setSelRTF(rtf);
}

bool PhoneQuestions::takeWord(const QString &sideA, const QString &sideB)
{
    RichTextBox &b = box();
    b.setTextRTF(sideA);
    m_word = wordOf(b.PlainText());
    m_right = b.TextRTF();
    if (m_word.contains(QLatin1String("??")) || m_word.size() < MinWordLength ||
        m_word.contains(QLatin1Char('\r')))
        return false;
    m_key = m_word.size() > KeyLength ? m_word.left(KeyLength) : m_word;
    b.setTextRTF(sideB);
    return true;
}

int PhoneQuestions::GetMeaning(int cardId, const QString &sideB, const QString &sideA, int n,
                               QString &question)
{
    question.clear();
    try {
        return meaning(cardId, sideB, sideA, n, question);
    } catch (const DbError &) {
        question.clear();
        return NoQuestion;
    }
}

int PhoneQuestions::meaning(int cardId, const QString &sideB, const QString &sideA, int n, QString &question)
{
    if (!takeWord(sideA, sideB))
        return NoQuestion;
    RichTextBox &b = box();
    // Empty lines and the word itself at the head of side B say nothing about its meaning.
    for (;;) {
        const QString text = b.Text();
        int length = 0;
        if (text.startsWith(CrLf))
            length = 2;
        else if (text.startsWith(m_word, Qt::CaseInsensitive))
            length = int(m_word.size());
        else
            break;
        removeFirst(length);
        if (b.Text().size() >= text.size())
            break;
    }

    QString text = b.Text();
    int c = positionOf(m_key, text);
    if (c >= 1 && c <= HeadLength) {
        // The word opens side B: its line goes, with the line break.
        const int p = positionOf(QStringLiteral("\r"), text, c);
        if (p < 2)
            return NoQuestion;
        removeFirst(p);
        text = b.Text();
        c = positionOf(m_key, text);
    }

    if (c == 0) {
        appendRtf(promptBlock(QStringLiteral("Choose the best match."), Red));
    } else {
        // The meaning is what stands before the line of the first example.
        const int d = lastCrAtOrBefore(text, c);
        if (d < MinMeaningBreak)
            return NoQuestion;
        replaceFrom(d, n >= 1 ? promptBlock(QStringLiteral("Choose the best match."), DarkRed) : QString());
    }
    question = b.TextRTF();
    if (n <= 0)
        return Question;
    const QList<QString> others = distractors(cardId, n, true);
    if (others.size() < MinDistractors)
        return Question;
    question = withOptions(question, others);
    return QuestionWithOptions;
}

int PhoneQuestions::Getfill(int cardId, const QString &sideB, const QString &sideA, int n, QString &question)
{
    question.clear();
    try {
        return fill(cardId, sideB, sideA, n, question);
    } catch (const DbError &) {
        question.clear();
        return 0;
    }
}

int PhoneQuestions::fill(int cardId, const QString &sideB, const QString &sideA, int n, QString &question)
{
    if (!takeWord(sideA, sideB))
        return 0;
    RichTextBox &b = box();
    const QString text = b.Text();

    // Sentences: from the start of a line where the word stands up to the line break before the
    // line of the key's next occurrence, or to the end. Start offsets from 0, ends from 1.
    struct Sentence
    {
        int start = 0;
        int end = 0;
        bool ended = false;
    };
    QList<Sentence> sentences;
    for (int pos = positionOf(m_key, text, 2); pos > 0; pos = positionOf(m_key, text, pos + 1)) {
        const int cr = lastCrAtOrBefore(text, pos);
        if (!sentences.isEmpty() && !sentences.last().ended) {
            sentences.last().end = cr - 1;
            sentences.last().ended = true;
        }
        if (QStringView(text).mid(pos - 1, m_word.size()).compare(m_word, Qt::CaseInsensitive) == 0) {
            if (sentences.size() >= MaxSentences)
                return 0;
            sentences.append({cr > 0 ? cr + 1 : 0, 0, false});
        }
    }
    if (!sentences.isEmpty() && !sentences.last().ended)
        sentences.last().end = int(text.size());
    sentences.removeIf([](const Sentence &s) { return s.end - s.start < MinSentence; });
    if (sentences.isEmpty())
        return 0;

    const int s = std::min(int(m_random() * sentences.size() + 1), int(sentences.size()));
    const Sentence &chosen = sentences.at(s - 1);
    b.setSelStart(chosen.start);
    b.setSelLength(chosen.end - chosen.start);
    b.setTextRTF(b.SelRTF());
    const QString sentence = b.Text();
    if (sentence.size() < MinSentence)
        return 0;
    // Only the sentence's first paragraph, up to its line break.
    const int p = positionOf(CrLf + CrLf, sentence);
    if (p > 1) {
        if (p < MinSentence)
            return 0;
        replaceFrom(p, QString());
    }

    appendRtf(promptBlock(QStringLiteral("Fill in the blank with best match."), DarkRed));
    const int q = positionOf(m_word, b.Text());
    if (q == 0)
        return 0;
    b.setSelStart(q - 1);
    b.setSelLength(int(m_word.size()));
    b.setSelText(QStringLiteral("..... "));
    question = b.TextRTF();

    const QList<QString> others = distractors(cardId, n, false);
    if (others.size() < MinDistractors)
        return 0;
    question = withOptions(question, others);
    return 1;
}

QList<QString> PhoneQuestions::distractors(int cardId, int n, bool lengthRule)
{
    QList<QString> taken;
    if (n - 1 < MinDistractors)
        return taken;
    // Every other card of the set, whatever its box or state.
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT id FROM flashcard WHERE id<>? AND libraryid=? ORDER BY id"),
                        {cardId, appState().LibraryId()});
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    q.finish();

    RichTextBox &b = box();
    for (int id : NearbyCards(ids, cardId, m_random)) {
        if (taken.size() >= n - 1)
            break;
        const std::optional<QVariantList> v =
            Database::values(QStringLiteral("SELECT %1, guid FROM flashcard WHERE id=?")
                                 .arg(SideText::column(QStringLiteral("qnrtext"))),
                             {id}, 2);
        if (!v)
            continue;
        QString rtf = ReadSideRtf(v->at(0).toString(), v->at(1).toString(), QStringLiteral("qn"));
        if (rtf == QLatin1String(MediaStore::FileMarker))
            rtf.clear(); // a text file that cannot be read: the word "File" is no card's text
        b.setTextRTF(rtf);
        const QString text = b.Text();
        const qsizetype cr = text.indexOf(QLatin1Char('\r'));
        if (cr >= 1)
            replaceFrom(int(cr), QString());
        const qsizetype length = b.Text().size();
        if (lengthRule && (length < MinChoiceLength || length > MaxChoiceLength))
            continue;
        taken << b.TextRTF();
    }
    return taken;
}

QString PhoneQuestions::withOptions(const QString &question, QList<QString> options)
{
    const int k = int(options.size());
    const int place = std::min(int(m_random() * (k + 1)) + 1, k + 1);
    options.insert(place - 1, m_right);

    RichTextBox &b = box();
    b.setTextRTF(question);
    const int questionLength = int(b.Text().size());
    for (int h = 1; h <= k + 1; ++h) {
        b.setSelStart(int(b.Text().size()));
        b.setSelText(QLatin1Char('(') + QString::number(h) + QStringLiteral(") "));
        appendRtf(options.at(h - 1));
        // An option's own line ends do not end its line.
        for (int i = 0; i < 4; ++i) {
            const QString text = b.Text();
            if (text.isEmpty() || text.back().unicode() >= 14)
                break;
            b.setSelStart(int(text.size()) - 1);
            b.setSelLength(1);
            b.setSelText(QString());
        }
        b.setSelStart(int(b.Text().size()));
        b.setSelText(QLatin1Char('.') + CrLf);
    }
    b.setSelStart(questionLength);
    b.setSelLength(int(b.Text().size()) - questionLength);
    b.setSelRTF(FormatRtf(b.SelRTF(), QStringLiteral("tahoma"), 12, 0, false, false, 0, false));
    SetTextDirection(b);
    return b.TextRTF();
}
