#include "frmjar.h"

#include "jarexport.h"
#include "jarfile.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "core/writefailuretext.h"
#include "platform/files/writewatch.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/messagelayout.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/numberboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {
QLineEdit *numberBox(QWidget *parent, const char *name, const QString &text)
{
    auto *box = named(new QLineEdit(text, parent), name);
    box->setValidator(new QIntValidator(0, 999999, box));
    NumberBoxes::mark(box);
    box->setMaximumWidth(90);
    return box;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QCheckBox(caption, parent), name);
}

// A box's number; an empty box counts 0.
int numberIn(const QString &text)
{
    return text.trimmed().toInt();
}

// What keeps a template from being used, or empty.
QString templateProblem(bool update, JarFile::TemplateState state)
{
    const QFileInfo info(JarExport::templatePath(update));
    switch (state) {
    case JarFile::Missing:
        return GetLangText(QStringLiteral("jartemplatemissing"))
            .arg(isolateLeftToRight(info.fileName()),
                 isolatePath(QDir::toNativeSeparators(info.absolutePath())));
    case JarFile::NotJar:
        return GetLangText(QStringLiteral("jartemplatebad")).arg(isolateLeftToRight(info.fileName()));
    case JarFile::Usable:
        break;
    }
    return QString();
}
} // namespace

FrmJar::FrmJar(QWidget *parent) : ExportDialog(parent)
{
    setObjectName(QStringLiteral("FrmJar"));
    setWindowTitle(QStringLiteral("Export for Java Mobile"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);

    // Everything but the window itself is disabled while a run goes, so the save dialog still
    // has an enabled window to stand on.
    m_body = new QWidget(this);
    QWidget *b = m_body;
    TxtNumSubject = numberBox(b, "TxtNumSubject", QStringLiteral("0"));
    TxtNumSubject->setEnabled(false);
    TxtNumNewSubject = numberBox(b, "TxtNumNewSubject", QStringLiteral("20"));
    TxtMaxFileSize = numberBox(b, "TxtMaxFileSize", QStringLiteral("200"));
    TxtMaxSetup = numberBox(b, "TxtMaxSetup", QStringLiteral("5"));
    CmbOrder = named(new QComboBox(b), "CmbOrder");
    CmbOrder->setEditable(true);
    for (const char *key : {"%253%", "%254%", "%255%", "%256%"})
        CmbOrder->addItem(GetLangText(QLatin1String(key)));
    CmbOrder->setCurrentIndex(0);
    ChkUpdate = check(b, "ChkUpdate", QStringLiteral("Export Update File"));
    ChkUpdate->setToolTip(QStringLiteral(
        "Make Update file in mobile to update flashcards in your computer (Limited for 2 weeks)."));
    ChkUpdate->setChecked(true);
    ChkMerge = check(b, "ChkMerge", QStringLiteral("Merge Side A in Side B"));
    ChkAudioA = check(b, "ChkAudioA", QStringLiteral("Audio For Side A"));
    ChkAudioB = check(b, "ChkAudioB", QStringLiteral("Audio For Side B"));
    ChkSpeech = check(b, "ChkSpeech", QStringLiteral("Use Text to Speech"));
    Frame1 = named(new QGroupBox(QStringLiteral(" Advance Settings "), b), "Frame1");
    ChkSwitch = check(Frame1, "ChkSwitch", QStringLiteral("Switch Sides"));
    ChkBestMatch = check(Frame1, "ChkBestMatch", QStringLiteral("Best Match"));
    ChkFill = check(Frame1, "ChkFill", QStringLiteral("Fill in the Blank"));
    ChkAdd = check(Frame1, "ChkAdd", QStringLiteral("Add Suggestions"));
    CmbNAdd = named(new QComboBox(Frame1), "CmbNAdd");
    CmbNAdd->setEditable(true);
    for (int n = 4; n <= 10; ++n)
        CmbNAdd->addItem(QString::number(n));
    CmbNAdd->setEditText(QStringLiteral("5"));
    CmbNAdd->setValidator(new QIntValidator(0, 99, CmbNAdd));
    NumberBoxes::mark(CmbNAdd);
    for (QWidget *w : {static_cast<QWidget *>(ChkBestMatch), static_cast<QWidget *>(ChkFill),
                       static_cast<QWidget *>(ChkAdd), static_cast<QWidget *>(CmbNAdd)})
        w->setEnabled(false);
    Label1 = named(
        new QLabel(QStringLiteral("Note: copy the jar file to your phone and open it there to install the "
                                  "flashcards. Sounds make the file larger."),
                   b),
        "Label1");
    Label1->setWordWrap(true);
    LblTemplate = named(new QLabel(b), "LblTemplate");
    LblTemplate->setWordWrap(true);
    LblTemplate->setStyleSheet(QStringLiteral("color: #a00000"));
    LblPrompt = named(new QLabel(b), "LblPrompt");
    CmdExport = kitButton(b, QStringLiteral("CmdExport"), QStringLiteral("&Export"));
    CmdCancel = kitButton(b, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdExport->setDefault(true);

    auto *grid = new QGridLayout(b);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto row = [&](int r, const char *name, const QString &caption, QWidget *field,
                         const char *unitName = nullptr, const QString &unit = QString()) {
        auto *label = named(new QLabel(caption, b), name);
        label->setBuddy(field); // names the box for screen readers too
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        if (unitName)
            grid->addWidget(named(new QLabel(unit, b), unitName), r, 2);
    };
    row(0, "LblNumSubject", QStringLiteral("Current Flashcards:"), TxtNumSubject);
    row(1, "LblNumNewSubject", QStringLiteral("New FlashCards:"), TxtNumNewSubject);
    row(2, "LblMaxFileSize", QStringLiteral("Maximum File Size:"), TxtMaxFileSize, "LblKB",
        QStringLiteral("KB"));
    row(3, "LblMaxSetup", QStringLiteral("Maximum Setup File Size:"), TxtMaxSetup, "LblMB",
        QStringLiteral("MB"));
    row(4, "LblOrder", QStringLiteral("Sort by:"), CmbOrder);
    int r = 5;
    for (QCheckBox *c : {ChkUpdate, ChkMerge, ChkAudioA, ChkAudioB, ChkSpeech})
        grid->addWidget(c, r++, 0, 1, 3);
    auto *frame = new QGridLayout(Frame1);
    frame->addWidget(ChkSwitch, 0, 0, 1, 2);
    frame->addWidget(ChkBestMatch, 1, 0, 1, 2);
    frame->addWidget(ChkFill, 2, 0, 1, 2);
    frame->addWidget(ChkAdd, 3, 0);
    frame->addWidget(CmbNAdd, 3, 1);
    grid->addWidget(Frame1, r++, 0, 1, 3);
    grid->addWidget(Label1, r++, 0, 1, 3);
    grid->addWidget(LblTemplate, r++, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LblPrompt);
    buttons->addStretch();
    buttons->addWidget(CmdExport);
    buttons->addWidget(CmdCancel);
    grid->addLayout(buttons, r, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_body);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    Label1->setMinimumWidth(360);
    LblTemplate->setMinimumWidth(360);

    // The count of the boxed cards first, then the look and the texts.
    ChkUpdate_Click();
    applyFormBackColor(this);
    m_stop = false;
    ApplyLanguage(this, QStringLiteral("FrmJar"));

    connect(ChkUpdate, &QCheckBox::toggled, this, &FrmJar::ChkUpdate_Click);
    connect(ChkSwitch, &QCheckBox::toggled, this, &FrmJar::ChkSwitch_Click);
    connect(ChkFill, &QCheckBox::toggled, this, &FrmJar::ChkFill_Click);
    connect(ChkBestMatch, &QCheckBox::toggled, this, &FrmJar::ChkBestMatch_Click);
    connect(ChkAdd, &QCheckBox::toggled, this, &FrmJar::ChkAdd_Click);
    connect(CmdExport, &QPushButton::clicked, this, &FrmJar::CmdExport_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmJar::reject);
}

void FrmJar::ChkUpdate_Click()
{
    int count = 0;
    try {
        count = JarExport::countBoxedCards(ChkUpdate->isChecked(), QDate::currentDate());
    } catch (const DbError &) {
    }
    TxtNumSubject->setText(QString::number(count));
    showTemplateState();
}

void FrmJar::showTemplateState()
{
    const bool update = ChkUpdate->isChecked();
    const QString problem = templateProblem(update, JarFile::checkTemplate(JarExport::templatePath(update)));
    LblTemplate->setText(pathsOnOwnLines(problem)); // the folder's path on a line of its own
    LblTemplate->setVisible(!problem.isEmpty());
}

// Setting a box from code runs its rule too, so the rules below follow one another.
void FrmJar::ChkSwitch_Click()
{
    const bool on = ChkSwitch->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ChkBestMatch), static_cast<QWidget *>(ChkAdd),
                       static_cast<QWidget *>(CmbNAdd), static_cast<QWidget *>(ChkFill)})
        w->setEnabled(on);
    if (!on) {
        ChkBestMatch->setChecked(false);
        ChkAdd->setChecked(false);
        ChkFill->setChecked(false);
    }
    questionKindChanged();
}

void FrmJar::questionKindChanged()
{
    const bool kind = ChkBestMatch->isChecked() || ChkFill->isChecked();
    ChkAdd->setEnabled(kind);
    if (!kind)
        ChkAdd->setChecked(false);
    CmbNAdd->setEnabled(ChkAdd->isEnabled() && ChkAdd->isChecked());
}

// A fill-in question always has its suggestions; the two kinds exclude each other.
void FrmJar::ChkFill_Click()
{
    questionKindChanged();
    if (ChkFill->isChecked()) {
        ChkBestMatch->setChecked(false);
        ChkAdd->setChecked(true);
    }
}

void FrmJar::ChkBestMatch_Click()
{
    questionKindChanged();
    if (ChkBestMatch->isChecked())
        ChkFill->setChecked(false);
}

void FrmJar::ChkAdd_Click()
{
    if (ChkFill->isChecked() && !ChkAdd->isChecked())
        ChkAdd->setChecked(true);
    CmbNAdd->setEnabled(ChkAdd->isEnabled() && ChkAdd->isChecked());
}

int FrmJar::suggestionCount() const
{
    bool ok = false;
    const int n = CmbNAdd->currentText().trimmed().toInt(&ok);
    return CmbNAdd->isEnabled() && ok && n > 2 && n < 15 ? n : 0;
}

void FrmJar::CmdExport_Click()
{
    if (m_running)
        return;
    JarExport::Options o;
    o.boxedCards = numberIn(TxtNumSubject->text());
    o.newCards = numberIn(TxtNumNewSubject->text());
    o.maxFileSize = numberIn(TxtMaxFileSize->text());
    o.maxSetup = numberIn(TxtMaxSetup->text());
    // A typed text that is none of the entries gives no order.
    const int entry = CmbOrder->currentIndex();
    o.order =
        entry >= 0 && CmbOrder->currentText() == CmbOrder->itemText(entry) ? entry : int(JarExport::NoOrder);
    o.update = ChkUpdate->isChecked();
    o.merge = ChkMerge->isChecked();
    o.audioA = ChkAudioA->isChecked();
    o.audioB = ChkAudioB->isChecked();
    o.speech = ChkSpeech->isChecked();
    o.switchSides = ChkSwitch->isChecked();
    o.fill = ChkFill->isChecked();
    o.suggestions = suggestionCount();

    m_running = true;
    m_stop = false;
    m_body->setEnabled(false);
    const QDateTime now = QDateTime::currentDateTime();
    const WriteWatch watch;
    const JarExport::Result r = JarExport::MakeJar(
        o, now, [] { return QRandomGenerator::global()->generateDouble(); },
        [this, now] {
            return FileDialogs::askSave(
                this, QStringLiteral("Jar file(*.jar)|*.jar"),
                JarExport::proposedName(appState().LibraryName, appState().UserName, now.date()),
                QStringLiteral("jar"));
        },
        [this](int taken) {
            LblPrompt->setText(interfaceLocale().toString(taken));
            QCoreApplication::processEvents();
            return !m_stop;
        });
    m_running = false;
    m_body->setEnabled(true);

    switch (r.outcome) {
    case JarExport::TemplateMissing:
        ShowMsgBox(templateProblem(o.update, JarFile::Missing), 0, QString());
        break;
    case JarExport::TemplateNotJar:
        ShowMsgBox(templateProblem(o.update, JarFile::NotJar), 0, QString());
        break;
    case JarExport::TemplateTooLarge:
        ShowMsgBox(GetLangText(QStringLiteral("jartemplatelarge"))
                       .arg(isolateLeftToRight(QFileInfo(JarExport::templatePath(o.update)).fileName()),
                            QString::number(JarFile::MaxTemplateEntryBytes >> 20),
                            QString::number(JarFile::MaxTemplateBytes >> 20)),
                   0, QString());
        break;
    case JarExport::Failed:
        ShowMsgBox(WithWriteFailure(GetLangText(QStringLiteral("jarnotwritten")), watch), 0, QString());
        break;
    case JarExport::Written:
    case JarExport::Stopped:
    case JarExport::Cancelled:
        break;
    }
    done(r.outcome == JarExport::Written ? Accepted : Rejected);
}

void FrmJar::open(QWidget *parent)
{
    FrmJar window(parent);
    showModal(window);
}
