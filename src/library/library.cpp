#include "library.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmsend.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/windowlook.h"
#include "defaultpictures.h"
#include "designtext.h"
#include "frmchangeuser.h"
#include "frmlibraryname.h"
#include "libraryhooks.h"
#include "nameeditdelegate.h"
#include "picturepicker.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/files/pathutils.h"
#include "platform/pictures/picturesaside.h"
#include "setstore.h"
#include "userlogin.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {
constexpr int LibraryButtonWidth = 1575;
constexpr int LibraryButtonHeight = 420;
constexpr int StatusWidth = 1575;
constexpr int StatusHeight = 2355;

QString shortName(const QString &name)
{
    return name.size() > 8 ? name.left(5) + QStringLiteral("...") : name;
}
} // namespace

Library::Library(QWidget *parent)
    : ChooserView(QStringLiteral("Library"), QStringLiteral("FlashCards Set"),
                  {BadgeSide, QSize(BadgeSide + 40, BadgeSide + 44), false, "setnameeditor"}, parent)
{
    ListUsers->setAcceptDrops(true);
    ListUsers->viewport()->setAcceptDrops(true);
    ListUsers->viewport()->installEventFilter(this);

    const auto button = &ChooserView::commandButton;
    CmdNewLibrary = button(Picture1, "CmdNewLibrary", QStringLiteral("&New"),
                           QStringLiteral("Make an Empty FlashCard Set"));
    CmdAdd = button(Picture1, "CmdAdd", QStringLiteral("&Add \u25BE"),
                    QStringLiteral("Insert FlashCard set Options"));
    CmdOptions = button(Picture1, "CmdOptions", QStringLiteral("&Options \u25BE"),
                        QStringLiteral("Capture Image for selected FlashCard set"));
    CmdDelete =
        button(Picture1, "CmdDelete", QStringLiteral("&Delete"), QStringLiteral("Delete FlashCard set"));
    CmdContinue = button(this, "CmdContinue", QStringLiteral("Continue"),
                         QStringLiteral("Open selected FlashCard set"));
    CmdUser = button(this, "CmdUser", appState().UserName, QStringLiteral("Change User ..."));

    PicLibraryStatus = new QWidget(Picture1);
    PicLibraryStatus->setObjectName(QStringLiteral("PicLibraryStatus"));
    struct Row
    {
        const char *caption;
        const char *text;
        const char *value;
        QColor color;
        QLabel **label;
    };
    const Row rows[] = {
        {"Label3", "Latest Study:", "LblLatestStudy", QColor(0x40, 0x40, 0x40), &LblLatestStudy},
        {"Label6", "Today FlashCards:", "LblTodaySubs", QColor(0, 0, 0xFF), &LblTodaySubs},
        {"Label4", "Not Passed:", "LblNotPassed", QColor(0xC0, 0, 0), &LblNotPassed},
        {"Label7", "Learned:", "LblLearnedSubs", QColor(0, 0x80, 0), &LblLearnedSubs},
        {"Label5", "All FlashCards:", "LblAllSubs", QColor(0, 0, 0), &LblAllSubs},
    };
    int top = 0;
    for (const Row &row : rows) {
        auto *caption = new QLabel(QLatin1String(row.text), PicLibraryStatus);
        caption->setObjectName(QLatin1String(row.caption));
        caption->setFont(tahomaFont(8.25));
        caption->setAlignment(Qt::AlignCenter);
        auto *value = new QLabel(PicLibraryStatus);
        value->setObjectName(QLatin1String(row.value));
        value->setFont(tahomaFont(9.75));
        value->setAlignment(Qt::AlignCenter);
        value->setStyleSheet(QStringLiteral("color: %1;").arg(row.color.name()));
        *row.label = value;
        caption->setProperty("statusTop", top);
        value->setProperty("statusTop", top + 225);
        top += 471;
    }

    MnuAddLibrary = new QMenu(this);
    MnuAddLibrary->setObjectName(QStringLiteral("MnuAddLibrary"));
    MnuAddLibrary->setToolTipsVisible(true);
    MnuAddQDP = MnuAddLibrary->addAction(QStringLiteral("File"));
    MnuAddQDP->setObjectName(QStringLiteral("MnuAddQDP"));
    setAvailable(MnuAddQDP, bool(libraryHooks().importSetFile));
    MnuAddOldVersion = MnuAddLibrary->addAction(QStringLiteral("Old version"));
    MnuAddOldVersion->setObjectName(QStringLiteral("MnuAddOldVersion"));
    setAvailable(MnuAddOldVersion, bool(libraryHooks().showOldVersionImport));

    MnuOptions = new QMenu(this);
    MnuOptions->setObjectName(QStringLiteral("MnuOptions"));
    MnuOptions->setToolTipsVisible(true);
    MnuSetIcon = MnuOptions->addMenu(QStringLiteral("Set &Icon"));
    MnuSetIcon->setObjectName(QStringLiteral("MnuSetIcon"));
    MnuSetIconCapture = MnuSetIcon->addAction(QStringLiteral("Capture from the &screen"));
    MnuSetIconCapture->setObjectName(QStringLiteral("MnuSetIconCapture"));
    MnuSetIconFile = MnuSetIcon->addAction(QStringLiteral("Picture &file..."));
    MnuSetIconFile->setObjectName(QStringLiteral("MnuSetIconFile"));
    MnuExportQDP = MnuOptions->addAction(QStringLiteral("Export &Data (QDP File)"));
    MnuExportQDP->setObjectName(QStringLiteral("MnuExportQDP"));
    setAvailable(MnuExportQDP, bool(libraryHooks().exportSetFile));
    MnuExportQDT = MnuOptions->addAction(QStringLiteral("Export &Backup(QDT file)"));
    MnuExportQDT->setObjectName(QStringLiteral("MnuExportQDT"));
    setAvailable(MnuExportQDT, bool(libraryHooks().exportBackupFile));
    MnuMove = MnuOptions->addAction(QStringLiteral("Change &User"));
    MnuMove->setObjectName(QStringLiteral("MnuMove"));

    UserMnu = new QMenu(this);
    UserMnu->setObjectName(QStringLiteral("UserMnu"));
    LogoutMnu = UserMnu->addAction(QStringLiteral("&Users"));
    LogoutMnu->setObjectName(QStringLiteral("LogoutMnu"));
    MnuSend = UserMnu->addAction(QStringLiteral("Send Message to Morvik"));
    MnuSend->setObjectName(QStringLiteral("MnuSend"));

    auto run = [this](void (Library::*command)()) {
        return [this, command] { guarded([this, command] { (this->*command)(); }); };
    };
    connect(CmdContinue, &QPushButton::clicked, this, run(&Library::CmdContinue_Click));
    connect(CmdNewLibrary, &QPushButton::clicked, this, run(&Library::CmdNewLibrary_Click));
    connect(CmdDelete, &QPushButton::clicked, this, run(&Library::CmdDelete_Click));
    connect(CmdAdd, &QPushButton::clicked, this, [this] {
        popupBelow(MnuAddLibrary, CmdAdd);
        guarded([this] { SetLibraries(); });
    });
    connect(CmdOptions, &QPushButton::clicked, this, [this] { popupBelow(MnuOptions, CmdOptions); });
    connect(CmdUser, &QPushButton::clicked, this, [this] { popupBelow(UserMnu, CmdUser); });
    connect(MnuAddQDP, &QAction::triggered, this, run(&Library::MnuAddQDP_Click));
    connect(MnuAddOldVersion, &QAction::triggered, this, run(&Library::MnuAddOldVersion_Click));
    connect(MnuSetIconFile, &QAction::triggered, this, run(&Library::SetLibraryIcon));
    connect(MnuSetIconCapture, &QAction::triggered, this, run(&Library::SetLibraryIconFromCapture));
    connect(MnuExportQDP, &QAction::triggered, this, run(&Library::MnuExportQDP_Click));
    connect(MnuExportQDT, &QAction::triggered, this, run(&Library::MnuExportQDT_Click));
    connect(MnuMove, &QAction::triggered, this, run(&Library::ChangeLibraryUser));
    connect(LogoutMnu, &QAction::triggered, this, run(&Library::LogoutMnu_Click));
    connect(MnuSend, &QAction::triggered, this, &Library::MnuSend_Click);
    connect(ListUsers, &QListWidget::itemDoubleClicked, this, run(&Library::CmdContinue_Click));
    // The selection, not the current item: a click makes an item current before it selects it,
    // and the panel must show the set that is selected.
    connect(ListUsers, &QListWidget::itemSelectionChanged, this,
            [this] { guarded([this] { SetPic(selectedSetId()); }); });

    for (QPushButton *b : {CmdContinue, CmdDelete, CmdOptions})
        b->setEnabled(false);

    ApplyLanguage(this, QStringLiteral("Library"));
    // Pop-up menus are windows of their own: they do not take the view's direction.
    if (appState().isRightToLeft()) {
        for (QMenu *menu : findChildren<QMenu *>())
            menu->setLayoutDirection(Qt::RightToLeft);
    }
    Label2->setText(designText(QStringLiteral("%165%"), QString()));
    CmdUser->setText(appState().UserName);
    setDesign({540,
               LibraryButtonWidth,
               {{CmdNewLibrary, 120, LibraryButtonHeight},
                {CmdAdd, 600, LibraryButtonHeight},
                {CmdOptions, 1080, LibraryButtonHeight},
                {PicLibraryStatus, 1560, StatusHeight},
                {CmdDelete, 1560 + StatusHeight + 120, LibraryButtonHeight}},
               CmdContinue,
               CmdUser});
    layoutView();

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &Library::timer1Tick);
    Timer2.setInterval(500);
    connect(&Timer2, &QTimer::timeout, this, &Library::timer2Tick);
    TmrLibrary.setInterval(10);
    connect(&TmrLibrary, &QTimer::timeout, this, &Library::tmrLibraryTick);
    Timer1.start();
    Timer2.start();
}

int Library::selectedSetId() const
{
    const QListWidgetItem *item = ListUsers->currentItem();
    return item && item->isSelected() ? item->data(IdRole).toInt() : 0;
}

int Library::chosenSetId() const
{
    const int id = selectedSetId();
    // With no set at all the commands are off, and there is nothing to choose.
    if (id == 0 && ListUsers->count() > 0)
        ShowMsgBox(GetLangText(QStringLiteral("setnotchosen")));
    return id;
}

void Library::SetLibraries()
{
    const QDateTime now = QDateTime::currentDateTime();
    ListUsers->clear();
    m_setPictures.clear();
    m_drawnIcons.clear();
    for (const SetStore::Set &set : SetStore::listSets(appState().UserId())) {
        auto *item = new QListWidgetItem;
        item->setData(IdRole, set.id);
        nameItem(item, set.name, shortName(set.name));
        item->setData(DueRole, CountDueCards(set.id));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        showIcon(item, set.icon);
        item->setData(LastExamRole, lastExamText(SetStore::lastAskDate(set.id), now));
        ListUsers->addItem(item);
    }
    m_filled = true;
    const bool any = ListUsers->count() > 0;
    for (QPushButton *b : {CmdContinue, CmdDelete, CmdOptions})
        b->setEnabled(any);
    if (!any) {
        // The last set has gone: nothing of it may stay on show.
        SetPic(0);
        return;
    }
    ListUsers->setCurrentRow(0);
    SetPic(selectedSetId());
    TmrLibrary.start();
}

void Library::showIcon(QListWidgetItem *item, const QByteArray &icon)
{
    const int id = item->data(IdRole).toInt();
    QImage picture;
    if (!icon.isEmpty()) {
        const PicturesAside::Look look = listedPictures()->ofBytes(icon);
        if (look.state == PicturesAside::State::Drawing)
            m_drawnIcons.insert(id, icon);
        else
            m_drawnIcons.remove(id);
        picture = look.picture.toImage();
    }
    if (picture.isNull())
        m_setPictures.remove(id);
    else
        m_setPictures.insert(id, picture);
    item->setIcon(
        QIcon(QPixmap::fromImage(printpicture(id, picture.isNull() ? DefaultPictures::set() : picture))));
}

void Library::pictureDrawn()
{
    // The user's own picture stands for a set that has none.
    if (appState().UserId() > 0)
        appState().UserPicture = UserLogin::pictureOf(appState().UserId());
    const QHash<int, QByteArray> waiting = m_drawnIcons;
    for (const auto &[id, icon] : waiting.asKeyValueRange()) {
        if (QListWidgetItem *item = itemOf(id))
            showIcon(item, icon);
    }
    if (const int id = selectedSetId())
        SetPic(id);
}

QImage Library::printpicture(int setId, const QImage &picture)
{
    const int total = SetStore::countCards(setId);
    const int learned = SetStore::countLearned(setId);
    const int due = CountDueCards(setId);
    QImage badge(BadgeSide, BadgeSide, QImage::Format_RGB32);
    badge.fill(Qt::white);
    QPainter p(&badge);
    p.drawImage(QRect(1, 1, PicturePicker::Side, PicturePicker::Side), picture);

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const QString dueText = QLatin1Char(' ') + interfaceNumber(due);
    const QString totalText = QStringLiteral(" (") + interfaceNumber(total) + QLatin1Char(')');
    const int baseline = 71 + metrics.ascent();
    const int totalX = -2 + metrics.horizontalAdvance(dueText);
    p.setPen(Qt::white);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0)
                continue;
            p.drawText(-2 + dx, baseline + dy, dueText);
            p.drawText(totalX + dx, baseline + dy, totalText);
        }
    }
    p.setPen(QColor(0, 0, 0xAA));
    p.drawText(-2, baseline, dueText);
    p.setPen(Qt::black);
    p.drawText(totalX, baseline, totalText);

    p.fillRect(QRect(QPoint(-1, 0), QPoint(85, 3)), QColor(0xBB, 0xBB, 0xBB));
    if (total > 0)
        p.fillRect(QRect(QPoint(-1, 0), QPoint(learned * 84 / total, 3)), QColor(0x99, 0xFF, 0x99));
    return badge;
}

void Library::SetPic(int setId)
{
    SetLibraryStatus(setId);
    QImage shown = m_setPictures.value(setId);
    // A set without a picture of its own shows the user's, and is heard as the user's.
    const int shownOf = shown.isNull() ? 0 : setId;
    if (shown.isNull())
        shown = appState().UserPicture.isNull() ? DefaultPictures::user() : appState().UserPicture;
    m_shownPicture = shown;
    showPicture(QPixmap::fromImage(shown.scaled(PicturePicker::Side, PicturePicker::Side, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation)),
                shownOf);
}

void Library::SetLibraryStatus(int setId)
{
    if (setId <= 0) {
        for (QLabel *l : {LblAllSubs, LblTodaySubs, LblLatestStudy, LblLearnedSubs, LblNotPassed})
            l->clear();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    LblAllSubs->setText(interfaceNumber(SetStore::countCards(setId)));
    LblTodaySubs->setText(interfaceNumber(CountDueCards(setId)));
    LblLatestStudy->setText(latestStudyText(SetStore::lastReview(setId), now));
    LblLearnedSubs->setText(interfaceNumber(SetStore::countLearned(setId)));
    LblNotPassed->setText(interfaceNumber(SetStore::countNotPassed(setId)));
}

QString Library::lastExamText(const QVariant &askDate, const QDateTime &now)
{
    if (!askDate.isValid() || askDate.isNull())
        return QString();
    const double serial = askDate.toDouble();
    const qint64 days = SerialDate::toDate(serial).daysTo(now.date());
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days > 1)
        return QString::number(days) + QStringLiteral(" (") +
               QLocale().toString(SerialDate::toDateTime(serial), QLocale::ShortFormat) + QLatin1Char(')');
    return QString();
}

QString Library::latestStudyText(const QVariant &lastReview, const QDateTime &now)
{
    // A set never opened has no latest study to show.
    if (!lastReview.isValid() || lastReview.isNull())
        return QString();
    const double review = lastReview.toDouble();
    const QDate day = SerialDate::toDate(review);
    const QDate today = now.date();
    const qint64 days = day.daysTo(today);
    if (days >= 2 && review > SerialDate::fromDate(today) - 60)
        return interfaceNumber(days) + GetLangText(QStringLiteral("%264%"));
    if (days == 0) {
        const qint64 seconds = std::max<qint64>(0, SerialDate::toDateTime(review).secsTo(now));
        if (seconds >= 3600)
            return interfaceNumber(seconds / 3600) + GetLangText(QStringLiteral("%267%"));
        return interfaceNumber(seconds / 60) + GetLangText(QStringLiteral("%266%"));
    }
    if (days == 1)
        return GetLangText(QStringLiteral("%265%"));
    return QLocale().toString(day, QLocale::ShortFormat);
}

int Library::startupSetId(const QString &argument)
{
    static const QString marker = QStringLiteral("FlashcardSet=");
    const qsizetype at = argument.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return 0;
    bool ok = false;
    const int id = argument.mid(at + marker.size(), 4).toInt(&ok);
    return ok && id > 0 ? id : 0;
}

bool Library::isImportFile(const QString &path)
{
    static const QStringList extensions{
        QStringLiteral(".zip"),   QStringLiteral(".rar"),  QStringLiteral(".mqz"),   QStringLiteral(".qdp"),
        QStringLiteral(".qdp2"),  QStringLiteral(".qdt"),  QStringLiteral(".ldf"),   QStringLiteral(".pau"),
        QStringLiteral(".kvtml"), QStringLiteral(".jml"),  QStringLiteral(".mdb"),   QStringLiteral(".rtf"),
        QStringLiteral(".anki"),  QStringLiteral(".apkg"), QStringLiteral(".anki2"), QStringLiteral(".txt")};
    return extensions.contains(GetExtension(path).toLower());
}

void Library::CmdContinue_Click()
{
    const int id = chosenSetId();
    if (id == 0)
        return;
    appState().SetLibraryId(id);
    SetLibrary();
}

void Library::SetLibrary()
{
    const int id = selectedSetId();
    if (id == 0)
        return;
    if (SetStore::openSet(id)) {
        appState().LibraryPicture = m_shownPicture;
        if (FrmMain *main = FrmMain::instance())
            main->LoadQuendal();
    }
    // The view may be on its way out: from here on only the id and the program state are used.
    SetStore::makeMediaFolders(id);
}

void Library::CmdNewLibrary_Click()
{
    const AppState &s = appState();
    // A name that will not do is refused while the dialog stays open with what was typed.
    const std::optional<FrmLibraryName::Entries> entries =
        FrmLibraryName::ask(this, QString(), s.UserName, true, QString(), SetStore::newNameFault);
    // Cancel is told as an empty name is, and never creates.
    if (!entries || entries->name.isEmpty()) {
        ShowMsgBox(GetLangText(QStringLiteral("%51%")));
        return;
    }
    SetStore::createSet(appState().UserId(), entries->name, entries->creator, entries->delays);
    SetLibraries();
}

void Library::ListUsers_AfterLabelEdit(int row, const QString &text)
{
    QListWidgetItem *item = ListUsers->item(row);
    if (!item || text.isEmpty())
        return;
    SetStore::renameSet(item->data(IdRole).toInt(), text);
    nameItem(item, text, text);
}

void Library::CmdDelete_Click()
{
    const int id = chosenSetId();
    const QListWidgetItem *item = itemOf(id);
    if (!item || id == 0)
        return;
    const QString name = item->data(NameEditDelegate::FullNameRole).toString();
    if (ShowMsgBox(GetLangText(QStringLiteral("%35%")) + QLatin1Char('\n') + name, 4) != 6)
        return;
    SetStore::deleteSet(id);
    SetLibraries();
}

void Library::SetLibraryIcon()
{
    const int id = chosenSetId();
    if (id == 0)
        return;
    // The window may go while its questions are open.
    const QPointer<Library> alive(this);
    const QString path = PicturePicker::askFile(this, MnuSetIcon->title().remove(QLatin1Char('&')));
    const QImage picture = PicturePicker::fromFile(path);
    if (alive)
        storeIcon(id, picture);
}

void Library::SetLibraryIconFromCapture()
{
    const int id = chosenSetId();
    if (id == 0)
        return;
    storeIcon(id, PicturePicker::fromScreen(this));
}

void Library::storeIcon(int setId, const QImage &picture)
{
    if (picture.isNull() || !SetStore::setIcon(setId, picture))
        return;
    SetLibraries();
}

void Library::ChangeLibraryUser()
{
    const int id = chosenSetId();
    if (id == 0 || !FrmChangeUser::hasOtherUsers())
        return;
    FrmChangeUser::ask(this, id);
    SetLibraries();
}

void Library::MnuAddQDP_Click()
{
    if (libraryHooks().importSetFile)
        libraryHooks().importSetFile(QString());
}

void Library::MnuAddOldVersion_Click()
{
    if (libraryHooks().showOldVersionImport)
        libraryHooks().showOldVersionImport();
    SetLibraries();
}

void Library::MnuExportQDP_Click()
{
    const int id = chosenSetId();
    if (id <= 0 || !libraryHooks().exportSetFile)
        return;
    const bool withProgress = ShowMsgBox(GetLangText(QStringLiteral("%276%")), 4) == 6;
    libraryHooks().exportSetFile(id, withProgress);
}

void Library::MnuExportQDT_Click()
{
    const int id = chosenSetId();
    if (id > 0 && libraryHooks().exportBackupFile)
        libraryHooks().exportBackupFile(id);
}

void Library::LogoutMnu_Click()
{
    AppState &s = appState();
    s.CommandLineFile.clear();
    s.SetUserId(0);
    s.SetLibraryId(0);
    if (FrmMain *main = FrmMain::instance())
        main->LoadUserLogin();
}

void Library::MnuSend_Click()
{
    FrmSend::showModal(window());
}

void Library::ListUsers_OLEDragDrop(const QStringList &paths)
{
    // Kept as a list: a name may hold any character but "/" and the null.
    DroppedFiles = paths;
    Timer2.start();
}

void Library::timer1Tick()
{
    if (!m_filled)
        return;
    Timer1.stop();
    const int id = startupSetId(appState().CommandLineFile);
    if (id == 0)
        return;
    for (int row = 0; row < ListUsers->count(); ++row) {
        if (ListUsers->item(row)->data(IdRole).toInt() != id)
            continue;
        guarded([this, row, id] {
            appState().SetLibraryId(id);
            ListUsers->setCurrentRow(row);
            SetPic(id);
            SetLibrary();
        });
        return;
    }
}

void Library::timer2Tick()
{
    Timer2.stop();
    const QStringList paths = std::exchange(DroppedFiles, QStringList());
    for (const QString &path : paths) {
        if (isImportFile(path) && libraryHooks().importSetFile)
            guarded([&] { libraryHooks().importSetFile(path); });
    }
    guarded([this] { SetLibraries(); });
}

void Library::tmrLibraryTick()
{
    TmrLibrary.stop();
    // A name being edited is left alone (a new text would reset what the user typed into the
    // editor) and given its full name after the edit.
    for (int row = 0; row < ListUsers->count(); ++row) {
        QListWidgetItem *item = ListUsers->item(row);
        const QString full = item->data(NameEditDelegate::FullNameRole).toString();
        if (item->text() == full)
            continue;
        if (ListUsers->indexWidget(ListUsers->model()->index(row, 0)))
            TmrLibrary.start();
        else
            item->setText(full);
    }
}

bool Library::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListUsers->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            // Another program's files are read within the bound of a paste, while the window
            // paints; a drag source that fails to hand them over is said once the drop is over.
            auto *drop = static_cast<QDropEvent *>(event);
            const QPointer<Library> self(this);
            const PastedData::Urls dropped = PastedData::urls(drop->mimeData(), PasteLimits::MaxTextBytes);
            if (!self)
                return true;
            QStringList paths;
            for (const QUrl &url : dropped.urls) {
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
            if (!paths.isEmpty()) {
                drop->acceptProposedAction();
                ListUsers_OLEDragDrop(paths);
                return true;
            }
            // Said once the drop is over, as every refusal of a drop is.
            if (PastedData::refuseIfTooLarge(dropped, PasteLimits::MaxTextBytes, true))
                return true;
            if (PastedData::ownerFailed(dropped.status))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return ChooserView::eventFilter(watched, event);
}

bool Library::listKey(QKeyEvent *key)
{
    if (key->key() != Qt::Key_Home)
        return false;
    guarded([this] { LogoutMnu_Click(); });
    return true;
}

void Library::layoutView()
{
    ChooserView::layoutView();
    for (QLabel *label : PicLibraryStatus->findChildren<QLabel *>())
        placeTwips(label, 0, label->property("statusTop").toInt(), StatusWidth, 240);
}
