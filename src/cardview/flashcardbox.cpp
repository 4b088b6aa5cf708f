// Commands on the whole card: its box set by hand, delete, tags, and the card list for a title.
#include "flashcard.h"

#include "flashcardhost.h"
#include "hostcall.h"

#include "cards/cardcopy.h"
#include "cards/cardsidestore.h"
#include "cards/cardselection.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"

#include <QMenu>
#include <QPushButton>

void FlashCard::buildBoxMenu()
{
    BoxMnu = new QMenu(this);
    BoxMnu->setObjectName(QStringLiteral("BoxMnu"));
    for (int b = 0; b <= 8; ++b) {
        const QString caption =
            b == 0 ? QStringLiteral("Box &0 (not learned)") : QStringLiteral("Box &%1").arg(b);
        BoxNMnu[b] = BoxMnu->addAction(caption);
        BoxNMnu[b]->setObjectName(QStringLiteral("Box%1Mnu").arg(b));
        connect(BoxNMnu[b], &QAction::triggered, this, [this, b] { changebox(b); });
    }
}

void FlashCard::CmdBoxNumber_Click()
{
    if (m_id >= 0 && m_qnAns == 0)
        popupMenu(BoxMnu);
    else
        focusRtb();
}

void FlashCard::changebox(int boxnumber1)
{
    // The card and its history row change together; a card not stored yet has no row, and gets
    // no history row either: only its box, which the add-card window takes for the new card.
    std::optional<CardSideStore::Changed> stored;
    if (m_id > 0) {
        try {
            stored = CardSideStore::instance().setBox(m_id, boxnumber1, m_libraryId, m_guid);
        } catch (const std::exception &e) {
            ShowMsgBox(GetLangText(dynamic_cast<const CardGone *>(&e) ? QStringLiteral("cardgone")
                                                                      : QStringLiteral("boxchangefailed")),
                       0, QString());
            focusRtb();
            return;
        }
    }
    setBoxNumber(boxnumber1);
    if (stored)
        emit boxSetByHand(*stored);
    focusRtb();
}

void FlashCard::DeleteMnu_Click()
{
    if (m_id <= 0) {
        focusRtb();
        return;
    }
    if (ShowMsgBox(GetLangText(QStringLiteral("%36%")), 4, QString()) != 6)
        return;
    try {
        DeleteFlashCard(m_id, 0);
    } catch (...) {
    }
    callHostGuarded(host(), [](FlashCardHost &h) { return h.DeleteFlashCardPrompt(); });
    focusRtb();
}

void FlashCard::MnuLabel_Click()
{
    if (m_id > 0) {
        // The tags window writes every tick of the card at once.
        try {
            ChooseLabels(QString(), m_id, window());
        } catch (...) {
        }
        return;
    }
    QString ids;
    callHostGuarded(host(), [&](FlashCardHost &h) {
        ids = h.labelIDs().value_or(QString());
        return true;
    });
    QString chosen;
    try {
        chosen = ChooseLabels(ids, 0, window());
    } catch (...) {
        chosen = ids;
    }
    callHostGuarded(host(), [&](FlashCardHost &h) { return h.setLabelIDs(chosen); });
}

void FlashCard::ShowListMnu_Click(const QString &cardTitle)
{
    if (FlashCardHost *h = host())
        h->ShowWord(cardTitle);
}
