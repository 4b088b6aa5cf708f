// The report window's card list view: the list, its ticks and sort, and the operations on the
// ticked cards.
#include "frmchart.h"

#include "reportlist.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "export/frmandroid.h"
#include "export/frmmp3.h"
#include "library/frmmove.h"
#include "platform/widgets/windowutils.h"
#include "platform/widgets/numberboxes.h"
#include "print/frmprintsettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

#include <cmath>
#include <numeric>

namespace {
// Design widths of the columns in twips; the ID column starts hidden.
constexpr int ColumnTwips[ReportList::Columns] = {2400, 500, 1300, 1300, 1000, 1000, 800, 800, 1440, 2100, 0};

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QAction *entry(QMenu *menu, const char *name, const char *caption)
{
    QAction *a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

QSet<qint64> toSet(const QList<qint64> &ids)
{
    return QSet<qint64>(ids.cbegin(), ids.cend());
}
} // namespace

void FrmChart::makeList()
{
    m_list = new ReportList(this);
    LstFlashCard = new QTreeView(Picture3);
    LstFlashCard->setObjectName(QStringLiteral("LstFlashCard"));
    LstFlashCard->setModel(m_list);
    LstFlashCard->setRootIsDecorated(false);
    LstFlashCard->setUniformRowHeights(true);
    LstFlashCard->setAllColumnsShowFocus(true);
    LstFlashCard->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstFlashCard->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstFlashCard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = LstFlashCard->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    for (int c = 0; c < ReportList::Columns; ++c)
        header->resizeSection(c, twipsToPixels(ColumnTwips[c]));
    // The dates carry seconds in the locale's time format: their columns take the whole text.
    const int dateWidth =
        LstFlashCard->fontMetrics().horizontalAdvance(ReportList::cdate1(SerialDate::now())) +
        twipsToPixels(240);
    for (int c : {ReportList::LastAsk, ReportList::NextAsk})
        header->resizeSection(c, qMax(header->sectionSize(c), dateWidth));
    LstFlashCard->installEventFilter(this);

    Picture4 = new QWidget(Picture3);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    CmdCheckSelected = button(Picture4, "CmdCheckSelected", "&Mark Selected");
    CmdCheckAll = button(Picture4, "CmdCheckAll", "Mark &All");
    CmdAction = button(Picture4, "CmdAction", "&Option");
    // Arrow icons: the symbol font of the design has no counterpart on this system.
    CmdUp = new QPushButton(Picture4);
    CmdUp->setObjectName(QStringLiteral("CmdUp"));
    CmdUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    nameByToolTip(CmdUp, QStringLiteral("Move marked Up")); // arrows alone
    CmdDown = new QPushButton(Picture4);
    CmdDown->setObjectName(QStringLiteral("CmdDown"));
    CmdDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    nameByToolTip(CmdDown, QStringLiteral("Move marked Down"));
    CmdUp->hide();
    CmdDown->hide();
    LblSelected = new QLabel(Picture4);
    LblSelected->setObjectName(QStringLiteral("LblSelected"));
    makeOptionsMenu();

    connect(header, &QHeaderView::sectionClicked, this, &FrmChart::LstFlashCard_ColumnClick);
    connect(LstFlashCard, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &i) { openCard(i.row()); });
    connect(m_list, &ReportList::ticksChanged, this, &FrmChart::showTicked);
    connect(CmdCheckAll, &QPushButton::clicked, this, &FrmChart::CmdCheckAll_Click);
    connect(CmdCheckSelected, &QPushButton::clicked, this, &FrmChart::CmdCheckSelected_Click);
    connect(CmdAction, &QPushButton::clicked, this,
            [this] { showOptions(menuPlaceBelow(MnuOption, CmdAction)); });
    connect(CmdUp, &QPushButton::clicked, this, &FrmChart::CmdUp_Click);
    connect(CmdDown, &QPushButton::clicked, this, &FrmChart::CmdDown_Click);
}

void FrmChart::makeOptionsMenu()
{
    MnuOption = new QMenu(this);
    MnuOption->setObjectName(QStringLiteral("MnuOption"));
    MnuOption->setToolTipsVisible(true);
    QMenu *settings = MnuOption->addMenu(QStringLiteral("&Settings"));
    settings->setObjectName(QStringLiteral("MnuSettings"));
    MnuSetBox = entry(settings, "MnuSetBox", "Set &Box Number");
    MnuEnable = entry(settings, "MnuEnable", "&Enable FlashCards");
    MnuDisable = entry(settings, "MnuDisable", "D&isable FlashCards");
    MnuTestDelay = entry(settings, "MnuTestDelay", "Set &Test Delays");
    MnuAddLabel = entry(settings, "MnuAddLabel", "&Add Tag");
    MnuRemoveLabel = entry(settings, "MnuRemoveLabel", "&Remove Tag");
    MnuMove = entry(MnuOption, "MnuMove", "&Move/Copy");
    MnuDelete = entry(MnuOption, "MnuDelete", "&Delete FlashCards");
    MnuResetNumber = entry(MnuOption, "MnuResetNumber", "&Reset #");
    MnuMp3 = entry(MnuOption, "MnuMp3", "&Export Text && Audio");
    mnuMobile = entry(MnuOption, "mnuMobile", "E&xport for Mobile");
    MnuPrint = entry(MnuOption, "MnuPrint", "&Print Flashcards");
    MnuList = entry(MnuOption, "MnuList", "List");
    QMenu *media = MnuOption->addMenu(QStringLiteral("Media"));
    media->setObjectName(QStringLiteral("MnuMedia"));
    QMenu *remove = media->addMenu(QStringLiteral("&Delete"));
    remove->setObjectName(QStringLiteral("MnuDeleteMedia"));
    const char *const sides[2][4] = {{"MnuDeleteA", "MnuDeleteImageA", "MnuDeleteAudioA", "MnuDeleteVideoA"},
                                     {"MnuDeleteB", "MnuDeleteImageB", "MnuDeleteAudioB", "MnuDeleteVideoB"}};
    for (int side : {0, 1}) {
        QMenu *sub = remove->addMenu(side == 0 ? QStringLiteral("Side &A") : QStringLiteral("Side &B"));
        sub->setObjectName(QLatin1String(sides[side][0]));
        const char *const captions[] = {"&Image", "&Audio", "&Video"};
        for (int k = 0; k < 3; ++k) {
            QAction *a = entry(sub, sides[side][k + 1], captions[k]);
            connect(a, &QAction::triggered, this,
                    [this, side, k] { DeleteMedia(side, TickedMedia::Kind(k)); });
        }
    }
    QMenu *speech = media->addMenu(QStringLiteral("&Insert Speech"));
    speech->setObjectName(QStringLiteral("MnuInsertSpeech"));
    connect(entry(speech, "MnuSpeechA", "Side &A"), &QAction::triggered, this, [this] { InsertSpeech(0); });
    connect(entry(speech, "MnuSpeechB", "Side &B"), &QAction::triggered, this, [this] { InsertSpeech(1); });

    connect(MnuSetBox, &QAction::triggered, this, &FrmChart::MnuSetBox_Click);
    connect(MnuEnable, &QAction::triggered, this, &FrmChart::MnuEnable_Click);
    connect(MnuDisable, &QAction::triggered, this, &FrmChart::MnuDisable_Click);
    connect(MnuTestDelay, &QAction::triggered, this, &FrmChart::MnuTestDelay_Click);
    connect(MnuAddLabel, &QAction::triggered, this, &FrmChart::MnuAddLabel_Click);
    connect(MnuRemoveLabel, &QAction::triggered, this, &FrmChart::MnuRemoveLabel_Click);
    connect(MnuMove, &QAction::triggered, this, &FrmChart::MnuMove_Click);
    connect(MnuDelete, &QAction::triggered, this, &FrmChart::MnuDelete_Click);
    connect(MnuResetNumber, &QAction::triggered, this, &FrmChart::MnuResetNumber_Click);
    connect(MnuList, &QAction::triggered, this, &FrmChart::MnuList_Click);
    connect(MnuPrint, &QAction::triggered, this, &FrmChart::MnuPrint_Click);
    connect(mnuMobile, &QAction::triggered, this, &FrmChart::mnuMobile_Click);
    connect(MnuMp3, &QAction::triggered, this, &FrmChart::MnuMp3_Click);
}

void FrmChart::showOptions(const QPoint &at)
{
    // Entries whose window the program lacks stay visible, disabled, and say so.
    setAvailable(MnuList, bool(cardListOpener()), GetLangText("reportlisthint"));
    setAvailable(MnuTestDelay, bool(coreHooks().showTestDelays));
    MnuOption->popup(at);
}

void FrmChart::LoadFlashCard(const QString &order)
{
    showPanel(Picture3);
    // No order: a reload after a change to the listed cards keeps the order the list shows.
    const bool keepShown = order.isEmpty();
    const bool byNumber = keepShown || order.contains(QLatin1String("flashcardnumber"), Qt::CaseInsensitive);
    ReportList::Loaded loaded;
    try {
        loaded = ReportList::read(appState().LibraryId(), cardFilter(), byNumber);
    } catch (const DbError &) {
        // An empty list rather than stale rows that may no longer exist.
    }
    m_list->setRows(std::move(loaded), keepShown);
    const bool byNumberColumn = m_list->sortColumn() == ReportList::Number;
    CmdUp->setVisible(byNumberColumn);
    CmdDown->setVisible(byNumberColumn);
    showTicked();
}

QString FrmChart::NumSelected() const
{
    return QString::number(m_list->tickedCount()) + GetLangText("%231%");
}

void FrmChart::showTicked()
{
    LblSelected->setText(NumSelected());
}

void FrmChart::GetSort()
{
    m_tickSnapshot = m_list->tickedSet();
}

void FrmChart::SetSort()
{
    m_list->tickIds(m_tickSnapshot);
}

void FrmChart::LstFlashCard_ColumnClick(int column)
{
    m_list->clickColumn(column);
    const bool byNumber = m_list->sortColumn() == ReportList::Number;
    CmdUp->setVisible(byNumber);
    CmdDown->setVisible(byNumber);
}

void FrmChart::openCard(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    const CardListOpener &opener = cardListOpener();
    if (!opener) {
        ShowMsgBox(GetLangText("reportnocardlist"), 0, QString());
        return;
    }
    opener(QStringLiteral("#") + QString::number(m_list->row(row).id),
           QStringLiteral(" order by flashcardnumber  "), QString());
}

void FrmChart::CmdCheckAll_Click()
{
    if (m_list->rowCount() == 0)
        return;
    QList<int> rows(m_list->rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    m_list->setTicked(rows, !m_list->row(0).ticked);
}

void FrmChart::CmdCheckSelected_Click()
{
    const QModelIndex current = LstFlashCard->currentIndex();
    if (!current.isValid())
        return;
    QList<int> rows;
    for (const QModelIndex &i : LstFlashCard->selectionModel()->selectedRows())
        rows << i.row();
    m_list->setTicked(rows, !m_list->row(current.row()).ticked);
}

QList<qint64> FrmChart::tickedOrSay()
{
    const QList<qint64> ids = m_list->tickedIds();
    if (ids.isEmpty())
        ShowMsgBox(GetLangText("reportnoneticked"), 0, QString());
    return ids;
}

bool FrmChart::ask(const QString &question)
{
    return ShowMsgBox(question, 4, QString()) == 6;
}

bool FrmChart::withProgress(const QString &key, int every, int total,
                            const std::function<TickedCards::Outcome(const TickedCards::Progress &)> &op)
{
    if (m_busy)
        return false;
    m_busy = true;
    // Modal, so no other command of the program runs in the middle of the change.
    auto progress = std::make_unique<FrmProgress>();
    progress->setWindowModality(Qt::ApplicationModal);
    progress->Label1->setText(GetLangText(key));
    progress->show();
    total = qMax(1, total);
    const auto step = [&](int done) {
        if (done % every == 0) {
            LblPrompt->setText(GetLangText(key) + interfaceLocale().toString(done) + GetLangText("%12%"));
            progress->Label1->setText(LblPrompt->text());
            progress->setPValue(int(std::lround(100.0 * qMin(done, total) / total)));
            QCoreApplication::processEvents();
        }
        return !FrmProgress::ProgressCancelled;
    };
    TickedCards::Outcome outcome = TickedCards::Cancelled;
    QString failure;
    try {
        outcome = op(step);
    } catch (const DbError &e) {
        failure = QString::fromUtf8(e.what());
    }
    progress.reset();
    LblPrompt->clear();
    m_busy = false;
    if (!failure.isEmpty()) {
        ShowMsgBox(GetLangText("reportfailed") + failure, 0, QString());
        return false;
    }
    if (outcome == TickedCards::Cancelled) {
        ShowMsgBox(GetLangText("reportcancelled"), 0, QString());
        return false;
    }
    return true;
}

void FrmChart::MnuEnable_Click()
{
    setTickedDisabled(false);
}

void FrmChart::MnuDisable_Click()
{
    setTickedDisabled(true);
}

void FrmChart::setTickedDisabled(bool disabled)
{
    const QList<qint64> ids = tickedOrSay();
    if (ids.isEmpty() || !ask(GetLangText(disabled ? "%39%" : "%40%")))
        return;
    if (!withProgress(QStringLiteral("%60%"), 1000, int(ids.size()),
                      [&](const auto &p) { return TickedCards::setDisabled(ids, disabled, p); }))
        return;
    m_list->changeRows(toSet(ids), [&](ReportRow &r) { r.disabled = disabled; });
    ShowMsgBox(GetLangText("%60%"), 0, QString());
}

void FrmChart::MnuSetBox_Click()
{
    if (m_list->tickedCount() == 0) {
        tickedOrSay();
        return;
    }
    const QString answer = ShowInputBox(GetLangText("%88%"), GetLangText("%47%"), QStringLiteral("1"));
    bool ok = false;
    const double value = NumberBoxes::latinDigits(answer).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return;
    const double rounded = std::nearbyint(value); // a half to the even number
    if (rounded < 0 || rounded > 9)
        return;
    const int box = int(rounded);
    if (!ask(GetLangText("%43%") + interfaceLocale().toString(box) + GetLangText("%13%")))
        return;
    const QList<qint64> ids = m_list->tickedIds();
    const double now = SerialDate::now();
    if (!withProgress(QStringLiteral("%60%"), 1000, int(ids.size()),
                      [&](const auto &p) { return TickedCards::setBox(ids, box, now, p); }))
        return;
    m_list->changeRows(toSet(ids), [&](ReportRow &r) {
        r.box = box;
        r.lastAsk = now;
        r.nextAsk = now;
        r.disabled = false;
    });
    ShowMsgBox(GetLangText("%60%"), 0, QString());
}

void FrmChart::MnuTestDelay_Click()
{
    const QList<qint64> ids = tickedOrSay();
    if (ids.isEmpty() || !coreHooks().showTestDelays)
        return;
    const QString delays = coreHooks().showTestDelays(QStringLiteral("Day{0.083,2,4,8,16,32}"), this);
    if (delays.isEmpty() || !ask(GetLangText("%30%") + QLatin1Char('\n') + delays))
        return;
    if (!withProgress(QStringLiteral("%60%"), 1000, int(ids.size()),
                      [&](const auto &p) { return TickedCards::setTestDelays(ids, delays, p); }))
        return;
    m_list->changeRows(toSet(ids), [&](ReportRow &r) { r.delays = delays.toLower(); });
    ShowMsgBox(GetLangText("%60%"), 0, QString());
}

void FrmChart::MnuAddLabel_Click()
{
    changeTickedTags(true);
}

void FrmChart::MnuRemoveLabel_Click()
{
    changeTickedTags(false);
}

void FrmChart::changeTickedTags(bool add)
{
    const QList<qint64> ids = tickedOrSay();
    if (ids.isEmpty())
        return;
    const QList<qint64> tags = Database::parseIdList(ChooseLabels(QString(), 0, this));
    if (tags.isEmpty() || !ask(GetLangText(add ? "%26%" : "%42%")))
        return;
    GetSort();
    if (!withProgress(QStringLiteral("%60%"), 500, int(ids.size()), [&](const auto &p) {
            return add ? TickedCards::addTags(ids, tags, appState().LibraryId(), p)
                       : TickedCards::removeTags(ids, tags, p);
        }))
        return;
    if (!add)
        ShowMsgBox(GetLangText("%60%"), 0, QString());
    LoadFlashCard(QString());
    SetSort();
}

void FrmChart::MnuMove_Click()
{
    const QList<qint64> ids = tickedOrSay();
    if (ids.isEmpty())
        return;
    FrmMove::MoveSource = QStringLiteral("**FlashCard**");
    FrmMove::MoveTarget = {0, 0, false};
    FrmMove::ask(this);
    const FrmMove::Target target = FrmMove::MoveTarget;
    if (target.setId == 0 || target.userId == 0)
        return;
    if (target.setId == appState().LibraryId()) {
        ShowMsgBox(GetLangText("reportsameset"), 0, QString());
        return;
    }
    if (!ask(GetLangText("%41%")))
        return;
    GetSort();
    int moved = 0;
    if (!withProgress(QStringLiteral("%135%"), 10, int(ids.size()), [&](const auto &p) {
            return TickedCards::moveOrCopy(ids, target.setId, target.userId, target.move, &moved, p);
        }))
        return;
    ShowMsgBox(moved == 0 ? GetLangText("reportsameset") : GetLangText("%60%"), 0, QString());
    LoadFlashCard(QString());
    SetSort();
}

void FrmChart::MnuDelete_Click()
{
    const QList<qint64> ids = tickedOrSay();
    if (ids.isEmpty() || !ask(GetLangText("%34%")))
        return;
    if (!withProgress(QStringLiteral("%74%"), 100, int(ids.size()), [&](const auto &p) {
            return TickedCards::deleteCards(ids, appState().LibraryId(), p);
        }))
        return;
    ShowMsgBox(GetLangText("%184%"), 0, QString());
    LoadFlashCard(QStringLiteral(" order by flashcardnumber "));
}

void FrmChart::MnuResetNumber_Click()
{
    const QList<qint64> listed = m_list->listedIds();
    if (listed.isEmpty()) {
        ShowMsgBox(GetLangText("reportnonelisted"), 0, QString());
        return;
    }
    GetSort();
    if (!withProgress(QStringLiteral("%162%"), 100, int(listed.size()), [&](const auto &p) {
            return TickedCards::renumber(listed, appState().LibraryId(), p);
        }))
        return;
    LoadFlashCard(QString());
    SetSort();
}

void FrmChart::CmdUp_Click()
{
    moveTicked(true);
}

void FrmChart::CmdDown_Click()
{
    moveTicked(false);
}

void FrmChart::moveTicked(bool up)
{
    if (m_list->sortColumn() != ReportList::Number || m_busy)
        return;
    GetSort();
    m_list->moveTicked(up);
    // The list's order becomes the numbering: from the top for "<", from the bottom for ">".
    QList<qint64> order = m_list->listedIds();
    if (m_list->sortOrder() == Qt::DescendingOrder)
        std::reverse(order.begin(), order.end());
    withProgress(QStringLiteral("%162%"), 100, int(order.size()),
                 [&](const auto &p) { return TickedCards::renumber(order, appState().LibraryId(), p); });
    LoadFlashCard(QString());
    SetSort();
}

void FrmChart::MnuList_Click()
{
    const QList<qint64> ids = m_list->tickedIds();
    ListCardIds = TickedCards::idListText(ids);
    if (ids.isEmpty()) {
        tickedOrSay();
        return;
    }
    if (const CardListOpener &opener = cardListOpener())
        opener(QStringLiteral("*List"), QStringLiteral(" order by flashcardnumber  "), ListCardIds);
}

void FrmChart::MnuPrint_Click()
{
    ExportCardIds = TickedCards::idListText(m_list->tickedIds());
    if (tickedOrSay().isEmpty())
        return;
    FrmPrintSettings::open(this, ExportCardIds);
}

void FrmChart::mnuMobile_Click()
{
    ExportCardIds = TickedCards::idListText(m_list->tickedIds());
    if (tickedOrSay().isEmpty())
        return;
    FrmAndroid::open(this, ExportCardIds);
}

void FrmChart::MnuMp3_Click()
{
    ExportCardIds = TickedCards::idListText(m_list->tickedIds());
    if (tickedOrSay().isEmpty())
        return;
    FrmMP3::open(this, ExportCardIds);
    ExportCardIds.clear();
}

void FrmChart::DeleteMedia(int side, TickedMedia::Kind kind)
{
    const QList<qint64> ids = tickedOrSay();
    if (ids.isEmpty())
        return;
    const char *const kinds[] = {"image", "audio", "video"};
    if (!ask(GetLangText("%38%") + QLatin1Char('\n') + GetLangText(kinds[kind]) + GetLangText("%4%") +
             GetLangText(side == 0 ? "%169%" : "%172%") + GetLangText("%6%")))
        return;
    TickedMedia::Result result;
    if (!withProgress(QStringLiteral("%75%"), 1, int(ids.size()), [&](const auto &p) {
            return TickedMedia::deleteMedia(ids, appState().LibraryId(), side, kind, &result, p);
        }))
        return;
    if (result.failed > 0)
        ShowMsgBox(GetLangText("reportmedialeft") + interfaceLocale().toString(result.failed), 0, QString());
}

void FrmChart::InsertSpeech(int side)
{
    const QList<qint64> ids = tickedOrSay();
    if (ids.isEmpty() ||
        !ask(GetLangText("%27%") + GetLangText(side == 0 ? "%169%" : "%172%") + GetLangText("%3%")))
        return;
    TickedMedia::Result result;
    if (!withProgress(QStringLiteral("%124%"), 1, int(ids.size()), [&](const auto &p) {
            return TickedMedia::insertSpeech(ids, appState().LibraryId(), side, &result, p);
        }))
        return;
    if (result.failed > 0)
        ShowMsgBox(GetLangText("reportmedialeft") + interfaceLocale().toString(result.failed), 0, QString());
}
