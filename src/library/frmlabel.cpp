#include "frmlabel.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "designtext.h"
#include "nameeditdelegate.h"
#include "platform/widgets/prompt.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>

namespace {
constexpr int IdRole = Qt::UserRole;
constexpr int TickedRole = Qt::UserRole + 1; // the tick as last written

qint64 labelIdOf(const QListWidgetItem *item)
{
    return item ? item->data(IdRole).toLongLong() : 0;
}

bool inUse(qint64 tagId)
{
    return Database::scalar(QStringLiteral("SELECT 1 FROM labelflashcard WHERE labelid=? LIMIT 1"), {tagId})
        .isValid();
}
} // namespace

FrmLabel::FrmLabel(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    m_cardId = flashcardid;
    setObjectName(QStringLiteral("FrmLabel"));
    setWindowTitle(QStringLiteral("Tags"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFixedSizeTwips(this, 5670, 3330);

    Label1 = new QLabel(QStringLiteral("Click on Tags list to add/Remove tags for this flashcard."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(8.25));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LstLabel = new QListWidget(this);
    LstLabel->setObjectName(QStringLiteral("LstLabel"));
    LstLabel->setFont(tahomaFont(9.75));
    LstLabel->setSelectionMode(QAbstractItemView::SingleSelection);
    LstLabel->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    LstLabel->setItemDelegate(new NameEditDelegate(
        "tagnameeditor",
        [this](const QModelIndex &index, const QString &text) {
            try {
                LstLabel_AfterLabelEdit(LstLabel->item(index.row()), text);
            } catch (const DbError &e) {
                ShowMsgBox(QString::fromUtf8(e.what()), 16);
            }
        },
        LstLabel));
    CmdAdd = kitButton(this, QStringLiteral("CmdAdd"), QStringLiteral("&Add"));
    CmdDelete = kitButton(this, QStringLiteral("CmdDelete"), QStringLiteral("&Delete"));
    CmdDelete->setEnabled(false);
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    for (QPushButton *b : {CmdAdd, CmdDelete, CmdOK, CmdCancel})
        b->setAutoDefault(false);
    CmdOK->setDefault(true);

    const auto guarded = [this](void (FrmLabel::*command)()) {
        return [this, command] {
            try {
                (this->*command)();
            } catch (const DbError &e) {
                ShowMsgBox(QString::fromUtf8(e.what()), 16);
            }
        };
    };
    connect(CmdAdd, &QPushButton::clicked, this, guarded(&FrmLabel::CmdAdd_Click));
    connect(CmdDelete, &QPushButton::clicked, this, guarded(&FrmLabel::CmdDelete_Click));
    connect(CmdOK, &QPushButton::clicked, this, &FrmLabel::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmLabel::CmdCancel_Click);
    connect(LstLabel, &QListWidget::itemChanged, this, &FrmLabel::itemChanged);
    connect(LstLabel, &QListWidget::currentItemChanged, this, guarded(&FrmLabel::updateDeleteButton));
    connect(LstLabel, &QListWidget::itemClicked, this, guarded(&FrmLabel::updateDeleteButton));

    applyFormBackColor(this);
    Database::OpenDB();
    LoadLabels();
    ApplyLanguage(this, QStringLiteral("FrmLabel"));
    if (!cardMode())
        Label1->setText(designText(QStringLiteral("%280%"), Label1->text()));

    placeTwips(Label1, 120, 60, 5430, 495);
    placeTwips(LstLabel, 120, 600, 3975, 2055);
    placeTwips(CmdAdd, 4215, 600, 1335, 375);
    placeTwips(CmdDelete, 4215, 1080, 1335, 375);
    placeTwips(CmdCancel, 4215, 2820, 1335, 375);
    // In card mode every tick is stored already: one button closes the window.
    placeTwips(CmdOK, cardMode() ? 4215 : 2775, 2820, 1335, 375);
    CmdCancel->setVisible(!cardMode());
}

QListWidgetItem *FrmLabel::item(qint64 tagId) const
{
    for (int i = 0; i < LstLabel->count(); ++i) {
        if (labelIdOf(LstLabel->item(i)) == tagId)
            return LstLabel->item(i);
    }
    return nullptr;
}

void FrmLabel::LoadLabels()
{
    m_loading = true;
    LstLabel->clear();
    QSet<qint64> ticked;
    if (cardMode()) {
        QSqlQuery q = Database::query(QStringLiteral("SELECT labelid FROM labelflashcard WHERE flashcardid=?"),
                                      {m_cardId});
        while (q.next())
            ticked.insert(q.value(0).toLongLong());
    } else {
        for (qint64 id : Database::parseIdList(labels))
            ticked.insert(id);
    }
    // Ids of other sets' tags, or of deleted ones, have no item and tick nothing.
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT id, labelname FROM label WHERE libraryid=? ORDER BY labelname, id"),
        {appState().LibraryId()});
    while (q.next()) {
        auto *item = new QListWidgetItem(q.value(1).toString(), LstLabel);
        const qint64 id = q.value(0).toLongLong();
        item->setData(IdRole, id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
        item->setData(TickedRole, ticked.contains(id));
    }
    m_loading = false;
    updateDeleteButton();
}

void FrmLabel::itemChanged(QListWidgetItem *item)
{
    if (m_loading || !item)
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    if (ticked == item->data(TickedRole).toBool())
        return; // its text changed, not its tick
    const qint64 id = labelIdOf(item);
    if (cardMode() && id > 0) {
        try {
            if (ticked)
                Database::exec(QStringLiteral("INSERT INTO labelflashcard(libraryid,flashcardid,labelid) "
                                              "VALUES(?,?,?)"),
                               {appState().LibraryId(), m_cardId, id});
            else
                Database::exec(QStringLiteral("DELETE FROM labelflashcard WHERE flashcardid=? AND labelid=?"),
                               {m_cardId, id});
        } catch (const DbError &e) {
            m_loading = true;
            item->setCheckState(ticked ? Qt::Unchecked : Qt::Checked);
            m_loading = false;
            ShowMsgBox(QString::fromUtf8(e.what()), 16);
            return;
        }
    }
    m_loading = true;
    item->setData(TickedRole, ticked);
    m_loading = false;
    updateDeleteButton();
}

void FrmLabel::CmdAdd_Click()
{
    const int set = appState().LibraryId();
    for (;;) {
        const QString name =
            ShowInputBox(GetLangText(QStringLiteral("%92%")), QString(), QStringLiteral("New tag"));
        if (name.isEmpty())
            return;
        if (Database::scalar(QStringLiteral("SELECT 1 FROM label WHERE labelname=? AND libraryid=?"), {name, set})
                .isValid()) {
            ShowMsgBox(GetLangText(QStringLiteral("%197%")), 0, QString());
            continue;
        }
        Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"), {set, name});
        break;
    }
    LoadLabels();
}

void FrmLabel::CmdDelete_Click()
{
    QListWidgetItem *chosen = nullptr;
    for (int i = 0; i < LstLabel->count() && !chosen; ++i) {
        if (LstLabel->item(i)->isSelected())
            chosen = LstLabel->item(i);
    }
    if (chosen) {
        const qint64 id = labelIdOf(chosen);
        // A tag on any card, in any set, stays.
        if (!inUse(id)) {
            Database::exec(QStringLiteral("DELETE FROM label WHERE id=? AND libraryid=?"),
                           {id, appState().LibraryId()});
            CmdDelete->setEnabled(false);
        }
    }
    LoadLabels();
}

void FrmLabel::updateDeleteButton()
{
    CmdDelete->setEnabled(false);
    for (int i = 0; i < LstLabel->count(); ++i) {
        QListWidgetItem *it = LstLabel->item(i);
        if (it->isSelected()) {
            CmdDelete->setEnabled(!inUse(labelIdOf(it)));
            return;
        }
    }
}

void FrmLabel::LstLabel_AfterLabelEdit(QListWidgetItem *item, QString text)
{
    if (!item)
        return;
    if (text.size() > MaxRenamedLength)
        text = text.left(MaxRenamedLength);
    item->setText(text);
    const qint64 id = labelIdOf(item);
    if (id <= 0)
        return;
    Database::exec(QStringLiteral("UPDATE label SET labelname=? WHERE id=?"), {text, id});
}

QString FrmLabel::tickedIds() const
{
    QStringList ids;
    for (int i = 0; i < LstLabel->count(); ++i) {
        if (LstLabel->item(i)->checkState() == Qt::Checked)
            ids << QString::number(labelIdOf(LstLabel->item(i)));
    }
    return ids.join(QLatin1Char(','));
}

void FrmLabel::CmdOK_Click()
{
    ChosenLabelIds = tickedIds();
    m_answered = true;
    accept();
}

void FrmLabel::CmdCancel_Click()
{
    reject();
}

void FrmLabel::reject()
{
    ChosenLabelIds = labels;
    QDialog::reject();
}

std::optional<QString> FrmLabel::choose(const QString &tagList, int cardId, QWidget *parent)
{
    flashcardid = cardId;
    if (cardId <= 0) {
        QStringList ids;
        for (qint64 id : Database::parseIdList(tagList))
            ids << QString::number(id);
        labels = ids.join(QLatin1Char(','));
    }
    FrmLabel window(parent);
    // A test answers with the ids it leaves ticked before OK; no answer is Cancel.
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), window.windowTitle(), 0, QStringLiteral("FrmLabel")},
                          &answer)) {
        if (answer.isValid()) {
            const QList<qint64> wanted = Database::parseIdList(answer.toString());
            for (int i = 0; i < window.LstLabel->count(); ++i) {
                QListWidgetItem *it = window.LstLabel->item(i);
                it->setCheckState(wanted.contains(labelIdOf(it)) ? Qt::Checked : Qt::Unchecked);
            }
            window.CmdOK_Click();
        } else {
            window.CmdCancel_Click();
        }
    } else {
        centreOnScreen(&window);
        window.exec();
    }
    if (window.cardMode())
        return window.tickedIds();
    if (!window.m_answered)
        return std::nullopt;
    return ChosenLabelIds;
}
