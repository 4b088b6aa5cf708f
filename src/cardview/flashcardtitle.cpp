// Saving the side's text from edit mode, and the card's title: asked after side A is saved, and
// changed by hand.
#include "flashcard.h"

#include "cards/cardsidestore.h"
#include "cards/pronunciationstore.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/dberror.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/writefailuretext.h"
#include "platform/files/writewatch.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"

#include <QLabel>

void FlashCard::CmdSave_Click()
{
    m_editor->CmdSave_Click();
}

bool FlashCard::textChangeable() const
{
    return textEditable() && m_libraryId == appState().LibraryId();
}

bool FlashCard::storeText(const QString &rtf)
{
    if (m_id > 0 && textChangeable()) {
        if (!SideText::fitsForSave(rtf))
            return false;
        const WriteWatch watch;
        try {
            CardSideStore::instance().saveRichText(m_id, m_qnAns, m_libraryId, m_guid, rtf, MaxColumnRtf);
        } catch (const CardGone &) {
            ShowMsgBox(GetLangText(QStringLiteral("cardgone")), 0, QString());
            return false;
        } catch (const std::exception &) {
            ShowMsgBox(WithWriteFailure(GetLangText(QStringLiteral("cardsavefailed")), watch), 0, QString());
            return false;
        }
        if (m_qnAns == 0)
            askForTitle();
    }
    return true;
}

void FlashCard::askForTitle()
{
    const QString plain = text();
    const qsizetype cr = plain.indexOf(QLatin1Char('\r'));
    const QString firstLine = cr < 0 ? plain : plain.left(cr);
    if (firstLine.contains(QLatin1String("??")) || firstLine.size() < 2)
        return;
    PronounceWord(QStringLiteral("Enter Title."), true);
    const QString answer = ShowInputBox(GetLangText(QStringLiteral("%78%")) + QStringLiteral("\r\n") +
                                            GetLangText(QStringLiteral("%201%:")) + title(),
                                        GetLangText(QStringLiteral("%52%")), firstLine);
    if (answer.size() <= 1)
        return;
    try {
        CardSideStore::instance().setTitle(m_id, answer, false);
    } catch (const DbError &) {
        showSaveFailure();
        return;
    }
    LblTitle->setText(isolateDirection(answer));
}

void FlashCard::showSaveFailure()
{
    ShowMsgBox(GetLangText(QStringLiteral("cardsavefailed")), 0, QString());
}

void FlashCard::MnuChangeTitle_Click()
{
    QVariant stored;
    try {
        stored = CardSideStore::title(m_id);
    } catch (const DbError &) {
        return;
    }
    if (!stored.isValid())
        return; // no such card
    const QString answer = ShowInputBox(GetLangText(QStringLiteral("%93%")),
                                        GetLangText(QStringLiteral("%201%")), stored.toString());
    if (answer.size() > 1) {
        try {
            CardSideStore::instance().setTitle(m_id, answer, true);
            setTitle(answer);
        } catch (const DbError &) {
            showSaveFailure();
        }
    }
    focusRtb();
}
