#include "studysession.h"

#include "frmaddnew.h"

#include "cards/answerhistory.h"
#include "cards/cardfilter.h"
#include "cards/cardsidestore.h"
#include "cards/delaylist.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"

#include <QSqlQuery>

void StudySession::pushUndo(int action, int flashcardId, int box)
{
    UndoTop = UndoTop + 1 > UndoCapacity ? 1 : UndoTop + 1;
    UndoEntries[size_t(UndoTop)] = {flashcardId, box, action};
}

void StudySession::answer(const AnsweredCard &card, int undoAction)
{
    const int id = CurrentFlashcardId;
    const AppState &s = appState();
    const double now = SerialDate::now();
    double previousNext = 0;
    int newBox = card.box;
    double next = 0;
    bool disabled = false;
    const qint64 counterBefore = DueIndex::changeCounter();

    Database::transact([&] {
        // A card another window moved or deleted meanwhile gets no answer and no history row.
        const std::optional<QVariantList> row = Database::values(
            QStringLiteral(
                "SELECT boxnumber, nextaskdate, disabled FROM flashcard WHERE id=? AND libraryid=?"),
            {id, s.LibraryId()}, 3);
        if (!row)
            throw CardGone();
        const int storedBox = row->value(0).toInt();
        previousNext = row->value(1).toDouble();
        disabled = row->value(2).toInt() != 0;
        switch (undoAction) {
        case UndoKnown:
            next = GetNextAskDate(card.testMod, card.box);
            newBox = storedBox + 1;
            Database::exec(
                QStringLiteral(
                    "UPDATE flashcard SET lastaskdate=?, nextaskdate=?, boxnumber=boxnumber+1 WHERE id=?"),
                {now, next, id});
            break;
        case UndoNotKnown:
            next = GetNextAskDate(card.testMod, 0);
            newBox = 1;
            Database::exec(
                QStringLiteral("UPDATE flashcard SET lastaskdate=?, nextaskdate=?, boxnumber=1 WHERE id=?"),
                {now, next, id});
            break;
        case UndoDontAskAgain:
            // Stored as 1, the value every reader takes for "disabled".
            Database::exec(QStringLiteral("UPDATE flashcard SET lastaskdate=?, disabled=1 WHERE id=?"),
                           {now, id});
            disabled = true;
            newBox = storedBox;
            next = previousNext;
            break;
        case UndoAskTomorrow:
            next = SerialDate::fromDateTime(QDateTime::currentDateTime().addDays(1));
            newBox = storedBox;
            Database::exec(QStringLiteral("UPDATE flashcard SET nextaskdate=? WHERE id=?"), {next, id});
            break;
        }
        if (undoAction != UndoAskTomorrow) {
            const int code = undoAction == UndoKnown      ? AnswerKnown
                             : undoAction == UndoNotKnown ? AnswerNotKnown
                                                          : AnswerDontAskAgain;
            AnswerHistory::add(id, card.box, now, code, s.LibraryId(), card.guid);
        }
    });
    pushUndo(undoAction, id, card.box);
    m_index.update(id, newBox, next, disabled);
    m_index.markSynced(counterBefore);
}

void StudySession::recordKnown(const AnsweredCard &card)
{
    answer(card, UndoKnown);
    ++KnownCount;
}

void StudySession::recordNotKnown(const AnsweredCard &card)
{
    answer(card, UndoNotKnown);
    ++NotKnownCount;
}

void StudySession::recordDontAskAgain(const AnsweredCard &card)
{
    answer(card, UndoDontAskAgain);
}

void StudySession::recordAskTomorrow(const AnsweredCard &card)
{
    answer(card, UndoAskTomorrow);
}

std::optional<StudySession::UndoEntry> StudySession::undo()
{
    if (UndoTop < 1)
        return std::nullopt;
    const UndoEntry e = UndoEntries[size_t(UndoTop)];
    // Every answer taken back leaves the card due at once.
    const double next = SerialDate::now();
    const qint64 counterBefore = DueIndex::changeCounter();
    Database::transact([&] {
        Database::exec(
            QStringLiteral("UPDATE flashcard SET disabled=0, boxnumber=?, nextaskdate=? WHERE id=?"),
            {e.box, next, e.flashcardId});
        if (e.action != UndoAskTomorrow) {
            // The newest row of the card that is not undone yet: a card answered twice in one run
            // has each of its rows marked once.
            const QVariant row =
                Database::scalar(QStringLiteral("SELECT id FROM flashcardhistory WHERE flashcardid=? "
                                                "AND answer<128 ORDER BY id DESC LIMIT 1"),
                                 {e.flashcardId});
            if (row.isValid())
                Database::exec(QStringLiteral("UPDATE flashcardhistory SET answer=answer+128 WHERE id=?"),
                               {row});
        }
    });
    m_index.update(e.flashcardId, e.box, next, false);
    m_index.markSynced(counterBefore);
    if (e.action == UndoNotKnown)
        --NotKnownCount;
    else if (e.action == UndoKnown)
        --KnownCount;
    --UndoTop;
    return e;
}

int StudySession::nextDueCard()
{
    const AppState &s = appState();
    m_index.refresh(s.LibraryId(), s.TestOrder);
    return m_index.next(SerialDate::now());
}

int StudySession::drawNextAfter(int leaving)
{
    const AppState &s = appState();
    m_index.refresh(s.LibraryId(), s.TestOrder);
    return m_index.drawAfter(leaving, SerialDate::now());
}

int StudySession::countDue()
{
    const AppState &s = appState();
    m_index.refresh(s.LibraryId(), s.TestOrder);
    return m_index.countDue(SerialDate::now());
}

bool StudySession::cardsChanged() const
{
    const AppState &s = appState();
    return m_index.isStale(s.LibraryId(), s.TestOrder);
}

QString StudySession::statusCaption()
{
    const int answered = KnownCount + NotKnownCount;
    const int due = countDue();
    // The card on show stays when a group or tags chosen meanwhile leave it out: it is counted
    // still, so the strip never reads "Card 1 of 0".
    const int shownApart =
        CardShown && CurrentFlashcardId > 0 && !m_index.isDue(CurrentFlashcardId, SerialDate::now()) ? 1 : 0;
    return InInterfaceDigits(GetLangText(QStringLiteral("%109%")) + QString::number(answered + 1) +
                             GetLangText(QStringLiteral("%5%")) +
                             QString::number(due + answered + shownApart));
}

int StudySession::newCardsQueryCount(bool withTags)
{
    const AppState &s = appState();
    CardFilter filter;
    if (s.ActiveGroup() >= 1)
        filter += CardFilter::group(s.ActiveGroup());
    if (withTags && !s.ActiveLabel().isEmpty())
        filter += CardFilter::labels(s.ActiveLabel());
    return Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE ") + filter.sql +
                                QStringLiteral("libraryid=? AND disabled=0 AND boxnumber=0"),
                            filter.params + QVariantList{s.LibraryId()})
        .toInt();
}

int StudySession::AddNewFlashcards()
{
    AppState &s = appState();
    Database::OpenDB();
    if (newCardsQueryCount(true) == 0) {
        const bool groupActive = s.ActiveGroup() >= 1;
        if (groupActive && newCardsQueryCount(false) == 0) {
            if (ShowMsgBox(GetLangText(QStringLiteral("%188%")), 4, QString()) == 6) {
                s.SetActiveGroup(0);
                return FilterDropped;
            }
        } else if (!s.ActiveLabel().isEmpty()) {
            if (ShowMsgBox(GetLangText(QStringLiteral("%189%")), 4, QString()) == 6) {
                s.SetActiveLabel(QString());
                return FilterDropped;
            }
        }
        ShowMsgBox(GetLangText(QStringLiteral("%186%")), 0, QString());
        PendingNewCards = 0;
        return NothingToShow;
    }

    int toDraw = 0;
    bool random = false;
    if (PendingNewCards >= 1) {
        toDraw = 1;
    } else {
        const FrmAddNew::Answer answer = FrmAddNew::ask();
        const int n = answer.count;
        if (answer.choice == FrmAddNew::OrderOfArrival) {
            PendingNewCards = n;
            toDraw = n >= 1 ? 1 : 0;
        } else if (answer.choice == FrmAddNew::Random) {
            toDraw = n;
            random = true;
        } else {
            return NothingToShow;
        }
    }
    if (toDraw <= 0)
        return NothingToShow;

    CardFilter filter;
    if (s.ActiveGroup() >= 1)
        filter += CardFilter::group(s.ActiveGroup());
    if (!s.ActiveLabel().isEmpty())
        filter += CardFilter::labels(s.ActiveLabel());
    const double today = SerialDate::today();
    QList<int> drawn;
    const qint64 counterBefore = DueIndex::changeCounter();
    Database::transact([&] {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT id FROM flashcard WHERE ") + filter.sql +
                QStringLiteral("libraryid=? AND disabled=0 AND boxnumber=0 ORDER BY ") +
                (random ? QStringLiteral("random()") : QStringLiteral("flashcardnumber, id")) +
                QStringLiteral(" LIMIT ?"),
            filter.params + QVariantList{s.LibraryId(), toDraw});
        while (q.next())
            drawn << q.value(0).toInt();
        for (int id : drawn)
            Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=1, nextaskdate=? WHERE id=?"),
                           {today, id});
    });
    for (int id : drawn)
        m_index.update(id, 1, today, false);
    m_index.markSynced(counterBefore);
    PendingNewCards -= int(drawn.size());
    return drawn.isEmpty() ? NothingToShow : NewCardsDrawn;
}
