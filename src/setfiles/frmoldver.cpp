#include "frmoldver.h"

#include "importreport.h"
#include "importtarget.h"
#include "mediafolder.h"
#include "recordreader.h"
#include "setfileerror.h"
#include "setfileimport.h"
#include "v1cards.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/namedcontrols.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "core/windowlook.h"
#include "library/frmlibraryname.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {
QByteArray readSmallFile(const QString &path)
{
    QByteArray bytes;
    if (path.isEmpty() || !RecordReader::readFile(path, bytes))
        return QByteArray();
    return bytes;
}
} // namespace

FrmOldVer::FrmOldVer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmOldVer"));
    setWindowTitle(QStringLiteral("Import flashcard set from version 1"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFixedSizeTwips(this, 6735, 3450);

    auto label = [this](const char *name, const QString &text) {
        return namedLabel(this, QLatin1String(name), text, tahomaFont(9.75));
    };
    QLabel *label1 = label("Label1", QStringLiteral("Old version Path"));
    QLabel *label2 = label("Label2", QStringLiteral("User:"));
    QLabel *label3 = label("Label3", QStringLiteral("Flashcard set:"));
    QLabel *label4 = label("Label4", QStringLiteral("Test Delays:"));

    TxtPath = new QLineEdit(this);
    TxtPath->setObjectName(QStringLiteral("TxtPath"));
    TxtPath->setFont(tahomaFont(9.75));
    // Paths read left to right in either language.
    TxtPath->setLayoutDirection(Qt::LeftToRight);
    CmdPath = new QPushButton(QStringLiteral("..."), this);
    CmdPath->setObjectName(QStringLiteral("CmdPath"));
    CmdPath->setToolTip(QStringLiteral("Brows Old version Directory"));
    CmbUsers = new QComboBox(this);
    CmbUsers->setObjectName(QStringLiteral("CmbUsers"));
    CmbUsers->setFont(tahomaFont(9.75));
    CmbLibraries = new QComboBox(this);
    // The labels name the boxes for screen readers.
    label1->setBuddy(TxtPath);
    label2->setBuddy(CmbUsers);
    label3->setBuddy(CmbLibraries);
    CmbLibraries->setObjectName(QStringLiteral("CmbLibraries"));
    CmbLibraries->setFont(tahomaFont(9.75));
    LblDays = FrmLibraryName::newDelaysLabel(this);
    CmdDelay = FrmLibraryName::newDelaysButton(this);
    LblPrompt = new QLabel(this);
    LblPrompt->setObjectName(QStringLiteral("LblPrompt"));
    LblPrompt->setFont(tahomaFont(8.25));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&Import"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Exit"));
    CmdOK->setDefault(true);

    connect(CmdPath, &QPushButton::clicked, this, &FrmOldVer::CmdPath_Click);
    connect(TxtPath, &QLineEdit::editingFinished, this, &FrmOldVer::SetUsers);
    connect(CmdDelay, &QPushButton::clicked, this, &FrmOldVer::CmdDelay_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmOldVer::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmOldVer::reject);

    applyFormBackColor(this);
    TxtPath->setText(appState().OldVersionFolder);
    if (!TxtPath->text().isEmpty())
        SetUsers();
    ApplyLanguage(this, QStringLiteral("FrmOldVer"));

    placeTwips(label1, 120, 180, 1680, 375);
    placeTwips(TxtPath, 1860, 165, 4275, 375);
    placeTwips(CmdPath, 6195, 165, 420, 375);
    placeTwips(label2, 120, 720, 1680, 375);
    placeTwips(CmbUsers, 1860, 705, 4755, 375);
    placeTwips(label3, 120, 1260, 1680, 375);
    placeTwips(CmbLibraries, 1860, 1245, 4755, 375);
    placeTwips(label4, 120, 1800, 1680, 375);
    placeTwips(LblDays, 1860, 1800, 4275, 510);
    placeTwips(CmdDelay, 6195, 1800, 420, 375);
    placeTwips(LblPrompt, 120, 2340, 6495, 375);
    placeTwips(CmdOK, 3840, 2880, 1335, 375);
    placeTwips(CmdCancel, 5280, 2880, 1335, 375);
    setTabOrder(TxtPath, CmdPath);
    setTabOrder(CmdPath, CmbUsers);
    setTabOrder(CmbUsers, CmbLibraries);
    setTabOrder(CmbLibraries, CmdDelay);
    setTabOrder(CmdDelay, CmdOK);
    setTabOrder(CmdOK, CmdCancel);
}

FrmOldVer::~FrmOldVer()
{
    // The path box may lose the focus while the children go, when this window is no more.
    disconnect(TxtPath, nullptr, this, nullptr);
}

void FrmOldVer::showModal(QWidget *parent)
{
    if (Prompt::intercept({Prompt::Modal, QString(), QString(), 0, QStringLiteral("FrmOldVer")}, nullptr))
        return;
    FrmOldVer window(parent);
    centreOnScreen(&window);
    window.exec();
}

QStringList FrmOldVer::readListFile(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isLineEnd = [&](qsizetype at) {
        return at < n && (text.at(at) == QLatin1Char('\r') || text.at(at) == QLatin1Char('\n'));
    };
    // Passes one separator: a comma, or a line end (CR LF counted once).
    const auto passSeparator = [&] {
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
        } else if (isLineEnd(i)) {
            if (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++i;
        }
    };
    while (i < n) {
        while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
        if (isLineEnd(i)) {
            // An empty line holds no item.
            passSeparator();
            continue;
        }
        if (i >= n)
            break;
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            item = text.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && text.at(i) != QLatin1Char(',') && !isLineEnd(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != QLatin1Char(',') && !isLineEnd(i))
                ++i;
            item = text.mid(start, i - start).trimmed();
        }
        items << item;
        passSeparator();
    }
    QStringList names;
    bool ok = false;
    const int count = items.value(0).toInt(&ok);
    if (!ok || count < 1)
        return names;
    for (qsizetype k = 1; k <= count && k < items.size(); ++k) {
        if (IsBareFileName(items.at(k)))
            names << items.at(k);
    }
    return names;
}

void FrmOldVer::CmdPath_Click()
{
    // The folder is chosen by its list of users.
    const QString path = FileDialogs::askOpen(this, QStringLiteral("users.txt|users.txt"), TxtPath->text());
    if (path.isEmpty())
        return;
    TxtPath->setText(GetParentFolder(ToSlashes(path)));
    SetUsers();
}

void FrmOldVer::SetUsers()
{
    const MediaFolder folder(TxtPath->text());
    const std::pair<QComboBox *, const char *> lists[] = {{CmbUsers, "users.txt"},
                                                          {CmbLibraries, "libs.txt"}};
    for (const auto &[box, file] : lists) {
        box->clear();
        box->addItems(readListFile(readSmallFile(folder.file(QLatin1String(file)))));
        if (box->count() > 0)
            box->setCurrentIndex(0);
    }
}

void FrmOldVer::CmdDelay_Click()
{
    FrmLibraryName::editDelays(LblDays);
}

void FrmOldVer::CmdOK_Click()
{
    if (CmbUsers->currentIndex() < 0 || CmbLibraries->currentIndex() < 0)
        return;
    InsertLibrary(TxtPath->text(), CmbUsers->currentText(), CmbLibraries->currentText());
}

int FrmOldVer::readCards(RecordReader &in, QList<V1Card> &cards)
{
    if (in.atEnd())
        return 0;
    // A count that is no number greater than 0 imports nothing.
    bool ok = false;
    const int count = in.text().toInt(&ok);
    if (!ok || count < 1)
        return 0;
    // The count is not trusted: the cards the file holds whole are taken, and the caller tells
    // those it lacks.
    cards.reserve(qMin<qsizetype>(count, in.remaining() / 6));
    while (cards.size() < count && !in.atEnd()) {
        V1Card c;
        try {
            c.qnrtf = in.text().trimmed();
            c.ansrtf = in.text().trimmed();
            c.title = in.text().trimmed();
        } catch (const SetFileError &) {
            break; // a card cut short is missing too
        }
        cards << c;
    }
    return count;
}

void FrmOldVer::readProgress(const QByteArray &bytes, QList<V1Card> &cards)
{
    // A leading record, then a day and a box for each card in order. The file may end before the
    // set does (the user never reached the later cards): those cards stay new. Only a record cut
    // short, or a day that is a number but no date, is damage.
    RecordReader in(bytes);
    if (!in.atEnd())
        in.text();
    const double unread = SerialDate::fromDate(QDate(2001, 1, 1));
    for (V1Card &c : cards) {
        if (in.atEnd())
            break;
        const QString day = in.text().trimmed();
        if (in.atEnd())
            break; // a day without its box: the card was not studied
        bool ok = false;
        const double serial = day.toDouble(&ok);
        if (ok && !SerialDate::isValid(serial))
            throw SetFileError(SetFileError::Damaged, QStringLiteral("The day %1").arg(day.left(40)));
        c.nextAsk = ok ? std::floor(serial) : unread;
        c.box = qMax(0, in.text().trimmed().toInt());
    }
}

bool FrmOldVer::InsertLibrary(const QString &folder, const QString &userName, const QString &setName)
{
    const QString progressName = userName + QLatin1Char('_') + setName + QStringLiteral(".txt");
    if (!IsBareFileName(setName) || !IsBareFileName(progressName) || Database::OpenDB() != 0)
        return false;
    const QString root = ToSlashes(folder) + QLatin1Char('/');
    // A folder copied from Windows may write its names in other letters.
    const MediaFolder libs(root + QStringLiteral("libs"));
    const MediaFolder set(libs.exists() ? libs.path() + setName : QString());
    const MediaFolder usersData(root + QStringLiteral("usersdata"));
    const QString dataPath = set.file(QStringLiteral("data1.txt"));
    QFile dataFile(dataPath);
    try {
        RecordReader::openFile(dataFile);
    } catch (const SetFileError &) {
        return false; // a card file that cannot be read imports nothing
    }
    const auto shown = [](const QString &path) { return isolateLeftToRight(QDir::toNativeSeparators(path)); };
    const auto refuse = [&shown](const QString &path) {
        ShowMsgBox(GetLangText(QStringLiteral("oldverdamaged")).arg(shown(path)), 0, QString());
        return false;
    };

    QList<V1Card> cards;
    int count = 0;
    {
        RecordReader cardsIn(dataFile);
        try {
            count = readCards(cardsIn, cards);
        } catch (const SetFileError &) {
            return refuse(dataPath);
        }
    }
    dataFile.close();
    if (count < 1)
        return false;
    if (cards.isEmpty())
        return refuse(dataPath);
    const QString progressPath = usersData.file(progressName);
    if (!progressPath.isEmpty()) {
        try {
            readProgress(readSmallFile(progressPath), cards);
        } catch (const SetFileError &) {
            return refuse(progressPath);
        }
    }

    LblPrompt->setText(GetLangText(QStringLiteral("%68%")));
    // The window paints its progress text before the cards are stored.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QStringList passedOver;
    const QList<V1MediaFile> media =
        V1Files::listMedia(MediaFolder(set.path() + QStringLiteral("pics")), V1Files::Installation,
                           int(cards.size()), &passedOver);
    ImportTarget target;
    target.stop = false;
    target.newSet = true;
    target.NewSetName = setName;
    target.NewSetCreator = QStringLiteral("Morvik");
    target.NewSetDelays = FrmLibraryName::delaysOf(LblDays);
    bool done = true;
    try {
        V1Files::store(cards, media, target, AddDefaultLibrarySettings, nullptr);
    } catch (const std::exception &) {
        done = false;
    }
    LblPrompt->clear();
    QString said = done ? GetLangText(QStringLiteral("%112%"))
                        : SetFileImport::refusalText(SetFileError::Store, QString());
    if (done && cards.size() < count)
        said += QLatin1Char('\n') +
                GetLangText(QStringLiteral("oldvermissing"))
                    .arg(QString::number(count - cards.size()), shown(dataPath), QString::number(count));
    if (done && !passedOver.isEmpty()) {
        // Named, so that no file of the set is lost without a word.
        ImportReport report;
        report.add(GetLangText(QStringLiteral("oldverpassedover")), passedOver);
        said += QLatin1Char('\n') + report.text();
    }
    ShowMsgBox(said, 0);
    return done;
}
