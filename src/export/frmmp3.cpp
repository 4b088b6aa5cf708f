#include "frmmp3.h"

#include "mp3export.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "core/writefailuretext.h"
#include "platform/files/writewatch.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/textdirection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
QComboBox *repeatBox(QWidget *parent, const char *name)
{
    auto *box = named(new QComboBox(parent), name);
    box->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    box->setToolTip(QStringLiteral("Repeat"));
    box->setEnabled(false);
    return box;
}
} // namespace

FrmMP3::FrmMP3(const QString &exportCardIds, QWidget *parent)
    : ExportDialog(parent), m_exportCardIds(exportCardIds)
{
    setObjectName(QStringLiteral("FrmMP3"));
    setWindowTitle(QStringLiteral("Export"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);

    CmbList = named(new QComboBox(this), "CmbList");
    CmbList->setEditable(true);
    if (!exportCardIds.isEmpty()) {
        CmbList->addItem(QStringLiteral("List"));
    } else {
        for (const char *key : {"%143%", "%146%", "%212%", "%24%"})
            CmbList->addItem(GetLangText(QLatin1String(key)));
    }
    OptHTML = named(new QRadioButton(QStringLiteral("HTML"), this), "OptHTML");
    OptHTML->setChecked(true);
    OptText = named(new QRadioButton(QStringLiteral("Text"), this), "OptText");
    LblSort = named(new QLabel(QStringLiteral("Sort by:"), this), "LblSort");
    CmbSort = named(new QComboBox(this), "CmbSort");
    LblSort->setBuddy(CmbSort); // names the box for screen readers too
    for (const char *key : {"%257%", "%258%", "%259%", "%260%", "%261%"})
        CmbSort->addItem(GetLangText(QLatin1String(key)));
    ChkMp3A = named(new QCheckBox(QStringLiteral("Audio Side A"), this), "ChkMp3A");
    CmbRepeatA = repeatBox(this, "CmbRepeatA");
    ChkMp3B = named(new QCheckBox(QStringLiteral("Audio Side B"), this), "ChkMp3B");
    CmbRepeatB = repeatBox(this, "CmbRepeatB");
    ChkMerge = named(new QCheckBox(QStringLiteral("Merge Mp3 Files"), this), "ChkMerge");
    ChkSpeech = named(new QCheckBox(QStringLiteral("Text to Speech"), this), "ChkSpeech");
    ChkOnlySpeech = named(new QCheckBox(QStringLiteral("Speech for B"), this), "ChkOnlySpeech");
    ChkOnlySpeech->setEnabled(false);
    ChkRemoveExample = named(new QCheckBox(QStringLiteral("Remove Example"), this), "ChkRemoveExample");
    LblPrompt = named(new QLabel(this), "LblPrompt");
    LblPrompt->setWordWrap(true);
    CmdExport = kitButton(this, QStringLiteral("CmdExport"), QStringLiteral("&Export"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdExport->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(CmbList, 0, 0, 1, 3);
    auto *type = new QHBoxLayout;
    type->addWidget(OptHTML);
    type->addWidget(OptText);
    type->addStretch();
    grid->addLayout(type, 1, 0, 1, 3);
    grid->addWidget(LblSort, 2, 0);
    grid->addWidget(CmbSort, 2, 1, 1, 2);
    grid->addWidget(ChkMp3A, 3, 0, 1, 2);
    grid->addWidget(CmbRepeatA, 3, 2);
    grid->addWidget(ChkMp3B, 4, 0, 1, 2);
    grid->addWidget(CmbRepeatB, 4, 2);
    grid->addWidget(ChkMerge, 5, 0, 1, 3);
    grid->addWidget(ChkSpeech, 6, 0, 1, 2);
    grid->addWidget(ChkOnlySpeech, 6, 2);
    grid->addWidget(ChkRemoveExample, 7, 0, 1, 3);
    grid->addWidget(LblPrompt, 8, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdExport);
    buttons->addWidget(CmdCancel);
    grid->addLayout(buttons, 9, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmMP3"));

    connect(ChkMerge, &QCheckBox::toggled, this, [this](bool on) {
        CmbRepeatA->setEnabled(on);
        CmbRepeatB->setEnabled(on);
    });
    connect(ChkSpeech, &QCheckBox::toggled, this, [this](bool on) {
        ChkOnlySpeech->setEnabled(on);
        if (!on)
            ChkOnlySpeech->setChecked(false);
    });
    connect(CmdExport, &QPushButton::clicked, this, &FrmMP3::CmdExport_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmMP3::reject);
}

void FrmMP3::CmdExport_Click()
{
    if (m_running)
        return;
    Mp3Export::Options o;
    // A typed text that is none of the entries selects nothing: the run ends here.
    const int entry = CmbList->currentIndex();
    if (entry < 0 || CmbList->currentText() != CmbList->itemText(entry))
        return;
    o.list = m_exportCardIds.isEmpty() ? entry : int(Mp3Export::TickedCards);
    o.tickedCardIds = m_exportCardIds;
    o.sort = CmbSort->currentIndex();
    o.html = OptHTML->isChecked();
    o.soundA = ChkMp3A->isChecked();
    o.soundB = ChkMp3B->isChecked();
    o.merge = ChkMerge->isChecked();
    o.repeatA = CmbRepeatA->currentIndex() + 1;
    o.repeatB = CmbRepeatB->currentIndex() + 1;
    o.speech = ChkSpeech->isChecked();
    o.speechOnlyB = ChkOnlySpeech->isChecked();
    o.removeExample = ChkRemoveExample->isChecked();

    const QString extension = o.html ? QStringLiteral(".htm") : QStringLiteral(".txt");
    QString path = FileDialogs::askSave(
        this, o.html ? QStringLiteral("HTML File(*.htm)|*.htm") : QStringLiteral("Text File(*.txt)|*.txt"),
        Mp3Export::proposedName(o.html, QDate::currentDate(), appState().LibraryId()), extension.mid(1));
    if (path.isEmpty())
        return;
    // The list opens with a double click, and its folder of sounds is named after it.
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;

    m_running = true;
    m_stop = false;
    CmdExport->setEnabled(false);
    Mp3Export::Result r;
    bool failed = false;
    const WriteWatch watch;
    try {
        r = Mp3Export::write(o, path, QDateTime::currentDateTime(), [this](int n) {
            LblPrompt->setText(interfaceLocale().toString(n));
            QCoreApplication::processEvents();
            return !m_stop;
        });
    } catch (const DbError &) {
        failed = true;
    }
    m_running = false;
    CmdExport->setEnabled(true);
    if (m_stop) {
        QDialog::reject(); // closed meanwhile: nothing was written
        return;
    }
    if (failed || !r.written) {
        ShowMsgBox(WithWriteFailure(GetLangText(QStringLiteral("mp3exportfailed")), watch), 0, QString());
        return;
    }
    // A few names say which clips or cards are meant; the count says how many.
    const auto firstNames = [](const QStringList &all) {
        constexpr int NamesShown = 10;
        QString names = all.mid(0, NamesShown).join(QStringLiteral(", "));
        if (all.size() > NamesShown)
            names += QStringLiteral(", ...");
        return names;
    };
    QStringList notes;
    if (!r.unplaced.isEmpty()) {
        const QString names = firstNames(r.unplaced);
        notes << WithWriteFailure(
            GetLangText(QStringLiteral("mp3unplaced"))
                    .arg(interfaceLocale().toString(r.unplaced.size()))
                    .arg(isolatePath(QDir::toNativeSeparators(Mp3Export::mediaFolderOf(path)))) +
                QLatin1Char('\n') + isolateLeftToRight(names),
            watch);
    }
    if (r.leftOut > 0)
        notes << GetLangText(QStringLiteral("mp3leftout")).arg(r.leftOut).arg(Mp3Export::MaxCards);
    if (!r.silentCards.isEmpty()) {
        const qsizetype n = r.silentCards.size();
        notes << (n == 1 ? GetLangText(QStringLiteral("mp3nosoundone"))
                         : GetLangText(QStringLiteral("mp3nosound")).arg(n)) +
                     QLatin1Char('\n') + firstNames(r.silentCards);
    }
    if (!notes.isEmpty())
        ShowMsgBox(notes.join(QLatin1Char('\n')), 0, QString());
    accept();
}

void FrmMP3::open(QWidget *parent, const QString &exportCardIds)
{
    FrmMP3 window(exportCardIds, parent);
    showModal(window);
}
