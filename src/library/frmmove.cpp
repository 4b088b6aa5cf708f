#include "frmmove.h"

#include "cards/cardcopy.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/namedcontrols.h"
#include "core/serialdate.h"
#include "core/windowlook.h"
#include "groupstore.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>

namespace {
const QLatin1String TargetOnly("**FlashCard**");

// A text of the language table under a key that is no number, or the design text.
QString textOr(const QString &key, const QString &design)
{
    const QString text = GetLangText(key);
    return text.isEmpty() || text == key || text == QLatin1String("??") ? design : text;
}
} // namespace

FrmMove::FrmMove(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMove"));
    setWindowTitle(QStringLiteral("Move Flashcards"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFixedSizeTwips(this, 5415, 3435);

    auto option = [](QWidget *parent, const char *name, const QString &caption) {
        auto *o = new QRadioButton(caption, parent);
        o->setObjectName(QLatin1String(name));
        o->setFont(tahomaFont(9.75));
        return o;
    };
    OptThis = option(this, "OptThis", QStringLiteral("This flashcard only"));
    OptAll = option(this, "OptAll", QStringLiteral("All flashcards"));
    auto *scope = new QButtonGroup(this);
    scope->addButton(OptThis);
    scope->addButton(OptAll);
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    OptMove = option(Picture1, "OptMove", QStringLiteral("Move"));
    OptCopy = option(Picture1, "OptCopy", QStringLiteral("Copy"));
    auto *kind = new QButtonGroup(this);
    kind->addButton(OptMove);
    kind->addButton(OptCopy);
    OptThis->setChecked(true);
    OptMove->setChecked(true);

    auto label = [this](const char *name, const QString &text) {
        return namedLabel(this, QLatin1String(name), text, tahomaFont(9.75));
    };
    Label1 = label("Label1", QStringLiteral("User:"));
    Label2 = label("Label2", QStringLiteral("Flashcard set:"));
    LblCount = label("LblCount", QString());
    CmbUsers = new QComboBox(this);
    CmbUsers->setObjectName(QStringLiteral("CmbUsers"));
    CmbUsers->setFont(tahomaFont(9.75));
    CmbLibraries = new QComboBox(this);
    // The labels name the lists for screen readers.
    Label1->setBuddy(CmbUsers);
    Label2->setBuddy(CmbLibraries);
    CmbLibraries->setObjectName(QStringLiteral("CmbLibraries"));
    CmbLibraries->setFont(tahomaFont(9.75));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, [this] {
        try {
            CmdOK_Click();
        } catch (const DbError &e) {
            m_running = false;
            ShowMsgBox(QString::fromUtf8(e.what()), 16);
        }
    });
    connect(CmdCancel, &QPushButton::clicked, this, &FrmMove::CmdCancel_Click);

    if (MoveSource == TargetOnly)
        MoveTarget.setId = MoveTarget.userId = 0;
    Database::OpenDB();
    const AppState &s = appState();
    const QVariant sourceSet =
        Database::scalar(QStringLiteral("SELECT libraryid FROM flashcard WHERE id=?"), {MoveFlashcardId});
    const bool inOpenSet = sourceSet.isValid() && sourceSet.toInt() == s.LibraryId();
    QSqlQuery q = Database::query(QStringLiteral("SELECT id, username FROM users WHERE id IN "
                                                 "(SELECT userid FROM libraries) ORDER BY id"));
    m_choice = SetChoice(CmbUsers, CmbLibraries);
    while (q.next())
        m_choice.addUser(q.value(0).toInt(), q.value(1).toString());
    connect(CmbUsers, &QComboBox::currentIndexChanged, this, &FrmMove::CmbUsers_Click);
    if (!m_choice.userIds().isEmpty()) {
        const int current = int(m_choice.userIds().indexOf(s.UserId()));
        {
            const QSignalBlocker blocker(CmbUsers);
            CmbUsers->setCurrentIndex(inOpenSet || current < 0 ? 0 : current);
        }
        CmbUsers_Click();
        if (!inOpenSet && current >= 0) {
            const int set = int(m_choice.setIds().indexOf(s.LibraryId()));
            if (set >= 0) {
                CmbLibraries->setCurrentIndex(set);
                OptCopy->setChecked(true);
            }
        }
    }
    // Without a card only a scope can be moved; a source that names no scope has none.
    const bool hasScope = MoveSource == QLatin1String("*All") || MoveSource == QLatin1String("*Not Passed") ||
                          MoveSource == QLatin1String("*Today") || MoveSource == QLatin1String("*List");
    OptAll->setEnabled(hasScope || MoveSource == TargetOnly);
    if (MoveFlashcardId == 0) {
        OptAll->setChecked(true);
        OptThis->setEnabled(false);
    }

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmMove"));
    placeTwips(OptThis, 240, 120, 4935, 315);
    placeTwips(OptAll, 240, 480, 4935, 315);
    placeTwips(Picture1, 240, 900, 4935, 375);
    placeTwips(OptMove, 0, 30, 2400, 315);
    placeTwips(OptCopy, 2520, 30, 2400, 315);
    placeTwips(Label1, 240, 1440, 1455, 375);
    placeTwips(CmbUsers, 1740, 1440, 3435, 375);
    placeTwips(Label2, 240, 1935, 1455, 375);
    placeTwips(CmbLibraries, 1740, 1935, 3435, 375);
    placeTwips(LblCount, 240, 2460, 2400, 315);
    placeTwips(CmdOK, 2400, 2940, 1335, 375);
    placeTwips(CmdCancel, 3840, 2940, 1335, 375);
}

void FrmMove::CmbUsers_Click()
{
    m_choice.fillSets();
}

bool FrmMove::choose(int userId, int setId)
{
    return m_choice.choose(userId, setId);
}

QList<qint64> FrmMove::scopeCards() const
{
    const AppState &s = appState();
    QList<qint64> ids;
    if (MoveSource == QLatin1String("*List")) {
        // Each card once, in id order, whatever its set.
        QList<qint64> listed = GroupStore::parseCardIds(ListCardIds);
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        return listed;
    }
    const double today = SerialDate::today();
    QString sql = QStringLiteral("SELECT id FROM flashcard WHERE userid=? AND libraryid=?");
    QVariantList params{s.UserId(), s.LibraryId()};
    if (MoveSource == QLatin1String("*Not Passed")) {
        sql += QStringLiteral(" AND disabled=0 AND lastaskdate>=? AND lastaskdate<? AND boxnumber=1");
        params << today << today + 1;
    } else if (MoveSource == QLatin1String("*Today")) {
        sql += QStringLiteral(" AND disabled=0 AND lastaskdate>=? AND lastaskdate<?");
        params << today << today + 1;
    } else if (MoveSource != QLatin1String("*All")) {
        return ids;
    }
    // The scope is fixed before the first copy: the copies made by the run are not visited.
    QSqlQuery q = Database::query(sql + QStringLiteral(" ORDER BY id"), params);
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void FrmMove::copy(qint64 cardId, int setId, int userId, bool move, int box)
{
    const QVariant from =
        Database::scalar(QStringLiteral("SELECT libraryid FROM flashcard WHERE id=?"), {cardId});
    // A card that is gone, or already in the target set, has nothing to do: a move into its own
    // set would only remove its files.
    if (!from.isValid() || from.toInt() == setId)
        return;
    if (CopyFlashCard(int(cardId), setId, userId, move, box) == 0)
        ++m_failed;
}

void FrmMove::CmdOK_Click()
{
    if (m_running)
        return;
    const int set = m_choice.setId();
    const int user = m_choice.userId();
    if (set == 0 || user == 0)
        return;
    const bool move = OptMove->isChecked();
    if (MoveSource == TargetOnly) {
        MoveTarget = {set, user, move};
        accept();
        return;
    }
    Database::OpenDB();
    // A moved card keeps its box and dates; a copy starts anew in box 0.
    const int box = move ? -1 : 0;
    m_failed = 0;
    // What a side's gate leaves out of the copies is said once, after the run, not once a card.
    QStringList leftOut;
    {
        SideText::Gathered gathered;
        run(set, user, move, box);
        leftOut = gathered.texts;
    }
    leftOut.removeDuplicates();
    if (!leftOut.isEmpty())
        ShowMsgBox(leftOut.join(QLatin1Char('\n')), 48, QString());
    if (m_failed > 0)
        ShowMsgBox(textOr(QStringLiteral("movefailed"),
                          QStringLiteral("Some flashcards could not be copied; they stay where they were.")) +
                       QStringLiteral(" (%1)").arg(m_failed),
                   64);
    accept();
}

void FrmMove::run(int set, int user, bool move, int box)
{
    if (OptThis->isChecked() && OptThis->isEnabled()) {
        copy(MoveFlashcardId, set, user, move, box);
    } else if (OptAll->isChecked() && OptAll->isEnabled()) {
        const QList<qint64> cards = scopeCards();
        LblCount->setText(QStringLiteral("0"));
        m_running = true;
        m_stop = false;
        for (qsizetype i = 0; i < cards.size() && !m_stop; ++i) {
            LblCount->setText(QStringLiteral("%1(%2)").arg(i).arg(i + 1));
            QCoreApplication::processEvents();
            if (m_stop)
                break;
            copy(cards.at(i), set, user, move, box);
        }
        m_running = false;
    }
}

void FrmMove::CmdCancel_Click()
{
    reject();
}

void FrmMove::reject()
{
    // During a run Cancel stops it after the card in hand; every card done so far is whole.
    if (m_running) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}

void FrmMove::ask(QWidget *parent)
{
    FrmMove window(parent);
    // A test answers with {"user", "set", "move", "all"}; no answer is Cancel.
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, MoveSource, window.windowTitle(), 0, QStringLiteral("FrmMove")},
                          &answer)) {
        if (!answer.isValid()) {
            window.CmdCancel_Click();
            return;
        }
        const QVariantMap a = answer.toMap();
        if (a.contains(QStringLiteral("user")))
            window.choose(a.value(QStringLiteral("user")).toInt(), a.value(QStringLiteral("set")).toInt());
        if (a.contains(QStringLiteral("move")))
            (a.value(QStringLiteral("move")).toBool() ? window.OptMove : window.OptCopy)->setChecked(true);
        if (a.contains(QStringLiteral("all")))
            (a.value(QStringLiteral("all")).toBool() ? window.OptAll : window.OptThis)->setChecked(true);
        window.CmdOK_Click();
        return;
    }
    centreOnScreen(&window);
    window.exec();
}
