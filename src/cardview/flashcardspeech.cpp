// The buttons that read a side aloud (the reading is CardReader's), the clips inside the text, and
// the word pop-up of read mode with its lookups.
#include "flashcard.h"

#include "cardmenu.h"

#include "cardvideoplayer.h"
#include "flashcardhost.h"
#include "hostcall.h"

#include "cards/detailtags.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cards/pronunciationstore.h"
#include "cards/richtexthelpers.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/dictionarylink.h"
#include "core/languagecodes.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "core/textencoders.h"
#include "platform/processes/shellapp.h"
#include "platform/richtext/richtextbox.h"

#include <QAction>
#include <QRegularExpression>
#include <QMenu>
#include <QMouseEvent>

namespace {

// A letter of a word as the pop-up picks words: A to Z in either case, "?", and every character
// beyond the ASCII range (the letters of other scripts). Digits, blanks and punctuation end a word.
bool isWordChar(QChar c)
{
    const ushort u = c.toUpper().unicode();
    return (u >= 'A' && u <= 'Z') || u == '?' || c.unicode() > 128;
}

} // namespace

void FlashCard::buildWordMenu()
{
    WordMnu = new QMenu(this);
    WordMnu->setObjectName(QStringLiteral("WordMnu"));
    WordMnu->setToolTipsVisible(true);
    const auto item = [this](const char *name, const QString &caption) {
        return addCardMenuItem(WordMnu, name, caption);
    };
    PhraseDicMnu = item("PhraseDicMnu", QStringLiteral("Dictionary"));
    WordDicMnu = item("WordDicMnu", QStringLiteral("dictionary"));
    ShowListMnu = item("ShowListMnu", QStringLiteral("Show FlashCard"));
    FindSRTMnu = item("FindSRTMnu", QStringLiteral("Find in video && Text files..."));
    MnuTranslate = item("MnuTranslate", QStringLiteral("Google Translate"));
    MnuWiktionary = item("MnuWiktionary", QStringLiteral("Wiktionary"));
    AddAnswersMnu = item("AddAnswersMnu", QStringLiteral("Add to Answers"));
    SetCorrectMnu = item("SetCorrectMnu", QStringLiteral("Set Correct Answer"));
    MnuSpeech = item("MnuSpeech", QStringLiteral("Speech"));
    SetCorrectMnu->setVisible(false);
    connect(PhraseDicMnu, &QAction::triggered, this, &FlashCard::PhraseDicMnu_Click);
    connect(WordDicMnu, &QAction::triggered, this, &FlashCard::WordDicMnu_Click);
    connect(ShowListMnu, &QAction::triggered, this, [this] { ShowListMnu_Click(m_linkedTitle); });
    connect(FindSRTMnu, &QAction::triggered, this, &FlashCard::FindSRTMnu_Click);
    connect(MnuTranslate, &QAction::triggered, this, &FlashCard::MnuTranslate_Click);
    connect(MnuWiktionary, &QAction::triggered, this, &FlashCard::MnuWiktionary_Click);
    connect(AddAnswersMnu, &QAction::triggered, this, &FlashCard::AddAnswersMnu_Click);
    connect(SetCorrectMnu, &QAction::triggered, this, &FlashCard::SetCorrectMnu_Click);
    connect(MnuSpeech, &QAction::triggered, this, &FlashCard::MnuSpeech_Click);
}

// --- Reading aloud ------------------------------------------------------------------------------

qint16 FlashCard::Read(qint16 mode)
{
    return m_reader.read(mode);
}

void FlashCard::read1(bool &force)
{
    m_reader.speakText(force);
}

void FlashCard::CmdAudio1_Click()
{
    m_reader.toggleClip();
}

void FlashCard::CmdAudio2_Click()
{
    m_reader.toggleSpeech();
}

CardReader::Side FlashCard::readerSide() const
{
    return CardReader::Side{m_qnAns, m_audioFile};
}

void FlashCard::stopVideoPlayer()
{
    MPlayer->stop();
}

// --- A click on the text ------------------------------------------------------------------------

bool FlashCard::answerClick()
{
    // Offered only for the answer of this click.
    SetCorrectMnu->setVisible(false);
    if (!(m_flashMod & ModeChooseAnswer) || !RTB->Locked() || !underlinedBefore(RTB->SelStart()))
        return false;
    if (m_id != 0 && m_choices->answerClicked(detail1, GetCurrentAnswer()))
        return true;
    // An answer without a correct one to compare: the pop-up offers to make it the correct one.
    SetCorrectMnu->setVisible(true);
    return false;
}

void FlashCard::readModeClick()
{
    const QString plain = RTB->Text();
    if (plain.size() < 2)
        return;
    // The padded text: index i here is position i + 1 of the design's one-based counting, so the
    // character before the caret c is at index c and the one after it at c + 1.
    const QString s = QLatin1Char(' ') + plain + QLatin1Char(' ');
    const int c = RTB->SelStart();
    const int selLength = RTB->SelLength();

    // An in-text audio marker "<NN)" plays its clip, and nothing else happens.
    const qsizetype lt = s.lastIndexOf(QLatin1Char('<'), c);
    const qsizetype rp = s.indexOf(QLatin1Char(')'), c);
    if (lt >= 0 && rp >= 0 && rp - lt == 3) {
        bool ok = false;
        const int n = s.mid(lt + 1, 2).toInt(&ok);
        if (ok && n >= 0) {
            const QString name = MediaStore::markerClipName(m_qnAns, m_guid, n);
            const QString clip =
                name.isEmpty() ? QString() : MediaStore::findFile(m_libraryId, MediaStore::Audio, name);
            if (!clip.isEmpty())
                MainPlayer::play(clip);
        }
        EndSpeech();
        MPlayer->stop();
        return;
    }

    // An underlined phrase around the caret.
    bool phrase = false;
    if (underlinedBefore(c)) {
        int d = c;
        while (d > 0 && underlinedBefore(d))
            --d;
        int e = c + 1;
        while (e < plain.size() && underlinedBefore(e))
            ++e;
        // A phrase that runs to the very end keeps its last character.
        const int end = e >= plain.size() && underlinedBefore(int(plain.size())) ? int(plain.size()) : e - 1;
        QString text = plain.mid(d, std::max(0, end - d));
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        m_pickedPhrase = text;
        phrase = !text.isEmpty();
    }

    // The word around the caret, or a selection of more than one character.
    QString word;
    int wordPosition = 0;
    {
        int i = c;
        while (i > 0 && isWordChar(s.at(i)))
            --i;
        const int b = i + 1;
        int j = b;
        while (j < s.size() - 1 && isWordChar(s.at(j)))
            ++j;
        const int l = j - 1;
        if (l > b) {
            word = s.mid(b, l - b + 1);
            wordPosition = b + 1;
        }
    }
    if (selLength > 1) {
        word = RTB->SelText().left(30);
        wordPosition = c + 2;
    }
    if (!word.isEmpty()) {
        m_pickedPosition = wordPosition;
        PronounceWord(word, false);
        PickedWord = word;
    }

    // A link mark of read mode: a backquote before another card's title and "*" after it.
    bool link = false;
    if (selLength == 0 && m_id >= 0) {
        const int k = c + 1;
        const qsizetype star = s.indexOf(QLatin1Char('*'), k);
        const qsizetype tickBefore = s.lastIndexOf(QLatin1Char('`'), k);
        const qsizetype tickAfter = s.indexOf(QLatin1Char('`'), k);
        const qsizetype starBefore = s.lastIndexOf(QLatin1Char('*'), k);
        if (star >= 0 && tickBefore >= 0 && (tickAfter < 0 || tickAfter > star) && starBefore < tickBefore) {
            m_linkedTitle = s.mid(tickBefore + 1, star - tickBefore - 1);
            link = true;
        }
    }

    if (word.isEmpty() && !phrase && !link)
        return;
    prepareWordMenu(!word.isEmpty() || link, phrase, link);
    popupMenu(WordMnu);
}

void FlashCard::prepareWordMenu(bool wordPicked, bool phrase, bool link)
{
    const bool selection = RTB->SelLength() > 0;
    PhraseDicMnu->setVisible(phrase);
    if (phrase)
        PhraseDicMnu->setText(m_pickedPhrase + QStringLiteral(" (Copy)"));
    WordDicMnu->setVisible(wordPicked);
    if (wordPicked)
        WordDicMnu->setText(PickedWord + (FindLinkWindow(DictionaryTitle)
                                              ? QStringLiteral(" (Morvik Dictionary)")
                                              : QStringLiteral(" (Copy)")));
    ShowListMnu->setVisible(link);
    if (link)
        ShowListMnu->setText(m_linkedTitle + QStringLiteral(" (FlashCard)"));
    FindSRTMnu->setVisible(appState().SrtEnable);
    MnuTranslate->setVisible(selection);
    // Items whose window the program lacks stand disabled and say so.
    const FlashCardHost *h = host();
    setAvailable(ShowListMnu, h && h->CanShowWord());
    setAvailable(FindSRTMnu, bool(coreHooks().searchSubtitles));
    setAvailable(MnuTranslate, bool(coreHooks().translateText));
    MnuWiktionary->setVisible(wordPicked);
    AddAnswersMnu->setVisible((m_flashMod & ModeChooseAnswer) && RTB->SelLength() > 1);
    MnuSpeech->setVisible(selection);
}

// --- The word pop-up's items --------------------------------------------------------------------

void FlashCard::PhraseDicMnu_Click()
{
    SendToDictionary(m_pickedPhrase);
    focusRtb();
}

void FlashCard::WordDicMnu_Click()
{
    if (!FindLinkWindow(DictionaryTitle) || PickedWord.contains(QLatin1Char('?'))) {
        // Copied with its formats, from a copy of the text so that the box keeps its selection.
        RichTextBox copy;
        copy.setTextRTF(RTB->TextRTF());
        copy.setSelStart(m_pickedPosition - 2);
        copy.setSelLength(int(PickedWord.size()));
        copy.copy();
    } else {
        SendToDictionary(PickedWord);
    }
    focusRtb();
}

void FlashCard::FindSRTMnu_Click()
{
    if (appState().SrtPath.isEmpty())
        return;
    if (coreHooks().searchSubtitles)
        coreHooks().searchSubtitles(PickedWord);
}

void FlashCard::MnuTranslate_Click()
{
    const QString text = RTB->SelText().left(2000);
    if (!text.isEmpty() && coreHooks().translateText)
        coreHooks().translateText(text);
}

void FlashCard::MnuWiktionary_Click()
{
    const QString setting = appState().WiktionaryLanguage;
    QString code = setting.size() == 2 ? setting : GetLanguageCode(setting);
    if (code == QLatin1String("auto") || code.isEmpty())
        code = QStringLiteral("en");
    // The address is a global value so that it can be moved; "%1" stands for the language code.
    QString address =
        GetDataValue(QStringLiteral("wiktionaryurl"), QStringLiteral("https://%1.wiktionary.org/wiki/"));
    static const QRegularExpression bareCode(QStringLiteral("^[A-Za-z-]{1,12}$"));
    if (!bareCode.match(code).hasMatch())
        code = QStringLiteral("en");
    if (address.contains(QLatin1String("%1")))
        address = address.arg(code);
    if (address.startsWith(QLatin1String("https://")) || address.startsWith(QLatin1String("http://")))
        ShellOpen(address + UrlEncode(PickedWord));
    focusRtb();
}

void FlashCard::MnuSpeech_Click()
{
    CardReader::speakSelection(RTB->SelText());
    focusRtb();
}
