#include "frmfontsetting.h"

#include "core/appstate.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/richtextformat.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"
#include "platform/widgets/numberboxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
const QString NoColor = QStringLiteral("...");

QComboBox *choiceBox(QWidget *parent, const char *name, std::initializer_list<const char *> keys,
                     bool editable)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    for (const char *key : keys)
        box->addItem(GetLangText(key));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(9);
    box->setMinimumWidth(twipsToPixels(1335));
    box->setCurrentIndex(-1);
    return box;
}

// A label and the control it names, linked for assistive technology.
QLabel *label(QWidget *parent, const char *name, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    l->setFont(tahomaFont(9.75));
    l->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return l;
}

// A colour chosen by the user; invalid after Cancel.
QColor askColor(QWidget *parent)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::ChooseColor, QString(), QString(), 0, QVariant()}, &answer))
        return answer.value<QColor>();
    return QColorDialog::getColor(Qt::black, parent);
}
} // namespace

FrmFontSetting::FrmFontSetting(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmFontSetting"));
    setWindowTitle(QStringLiteral("Font Setting"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);

    CmbFont = choiceBox(this, "CmbFont", {}, true);
    CmbFont->addItems(appState().FontList);
    CmbFont->setCurrentIndex(-1);
    // The chosen name shows whole, a very long one as far as a third of the screen; the list shows
    // every name whole.
    const QScreen *screen = QGuiApplication::primaryScreen();
    fitComboEntries(CmbFont, appState().FontList, true,
                    screen ? screen->availableGeometry().width() / 3 : std::numeric_limits<int>::max());
    CmbSize = choiceBox(this, "CmbSize", {}, true);
    NumberBoxes::mark(CmbSize);
    for (int n = 6; n <= 28; n += 2)
        CmbSize->addItem(QString::number(n));
    for (int n = 32; n <= 64; n += 8)
        CmbSize->addItem(QString::number(n));
    CmbSize->setCurrentIndex(-1);
    CmbBold = choiceBox(this, "CmbBold", {"%249%", "%248%"}, false);
    CmbItalic = choiceBox(this, "CmbItalic", {"%247%", "%248%"}, false);
    CmbDirection = choiceBox(this, "CmbDirection", {"%244%", "%245%", "%246%"}, false);
    CmbAlign = choiceBox(this, "CmbAlign", {"%250%", "%251%", "%252%"}, false);
    CmbState = choiceBox(this, "CmbState", {"%292%", "%293%", "%294%", "%295%"}, false);
    CmbState->setCurrentIndex(0);

    CmdForColor = kitButton(this, QStringLiteral("CmdForColor"), NoColor);
    CmdBackColor = kitButton(this, QStringLiteral("CmdBackColor"), NoColor);
    ChkA = new QCheckBox(QStringLiteral("Side A"), this);
    ChkA->setObjectName(QStringLiteral("ChkA"));
    ChkB = new QCheckBox(QStringLiteral("Side B"), this);
    ChkB->setObjectName(QStringLiteral("ChkB"));
    ChkB->setChecked(true);

    RTA = new RichTextBox(this);
    RTA->setObjectName(QStringLiteral("RTA"));
    RTB = new RichTextBox(this);
    RTB->setObjectName(QStringLiteral("RTB"));
    for (RichTextBox *box : {RTA, RTB}) {
        box->setLocked(true);
        box->setFixedHeight(twipsToPixels(1875));
        box->setMinimumWidth(twipsToPixels(3675));
    }
    m_rt1 = new RichTextBox(this);
    m_rt2 = new RichTextBox(this);
    m_rt1->hide();
    m_rt2->hide();

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CmdReset = kitButton(this, QStringLiteral("CmdReset"), QStringLiteral("Reset"));
    CmdApply = kitButton(this, QStringLiteral("CmdApply"), QStringLiteral("Apply"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    for (QPushButton *b : {CmdForColor, CmdBackColor, CmdReset, CmdApply, CmdCancel})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label(this, "Label3", QStringLiteral("Font:"), CmbFont), 0, 0);
    grid->addWidget(CmbFont, 0, 1);
    grid->addWidget(label(this, "Label6", QStringLiteral("Italic:"), CmbItalic), 0, 2);
    grid->addWidget(CmbItalic, 0, 3);
    grid->addWidget(label(this, "Label4", QStringLiteral("Bold:"), CmbBold), 0, 4);
    grid->addWidget(CmbBold, 0, 5);
    grid->addWidget(label(this, "Label2", QStringLiteral("Size:"), CmbSize), 1, 0);
    grid->addWidget(CmbSize, 1, 1);
    grid->addWidget(label(this, "Label5", QStringLiteral("Direction:"), CmbDirection), 1, 2);
    grid->addWidget(CmbDirection, 1, 3);
    grid->addWidget(label(this, "Label7", QStringLiteral("Align:"), CmbAlign), 1, 4);
    grid->addWidget(CmbAlign, 1, 5);
    grid->addWidget(CmbState, 2, 1);
    grid->addWidget(label(this, "Label8", QStringLiteral("For Color:"), CmdForColor), 2, 2);
    grid->addWidget(CmdForColor, 2, 3);
    grid->addWidget(label(this, "Label9", QStringLiteral("Back Color"), CmdBackColor), 2, 4);
    grid->addWidget(CmdBackColor, 2, 5);
    grid->addWidget(ChkA, 3, 0, 1, 3);
    grid->addWidget(ChkB, 3, 3, 1, 3);
    auto *samples = new QHBoxLayout;
    samples->addWidget(RTA);
    samples->addWidget(RTB);
    grid->addLayout(samples, 4, 0, 1, 6);
    grid->addWidget(Label1, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdReset);
    buttons->addWidget(CmdApply);
    buttons->addWidget(CmdCancel);
    grid->addLayout(buttons, 5, 3, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmFontSetting"));

    RTB->setTextRTF(GetLangText("%281%"));
    RTA->setTextRTF(GetLangText("%296%"));
    m_sampleB = RTB->TextRTF();
    m_sampleA = RTA->TextRTF();

    for (QComboBox *box : {CmbAlign, CmbBold, CmbDirection, CmbFont, CmbItalic, CmbSize, CmbState})
        connect(box, &QComboBox::activated, this, &FrmFontSetting::ChangeSample);
    connect(ChkA, &QCheckBox::clicked, this, &FrmFontSetting::ChkA_Click);
    connect(ChkB, &QCheckBox::clicked, this, &FrmFontSetting::ChkB_Click);
    connect(CmdForColor, &QPushButton::clicked, this, &FrmFontSetting::CmdForColor_Click);
    connect(CmdBackColor, &QPushButton::clicked, this, &FrmFontSetting::CmdBackColor_Click);
    connect(CmdReset, &QPushButton::clicked, this, &FrmFontSetting::CmdReset_Click);
    connect(CmdApply, &QPushButton::clicked, this, &FrmFontSetting::CmdApply_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmFontSetting::reject);
    ChangeSample();
}

void FrmFontSetting::open(QWidget *parent)
{
    if (appState().LibraryId() < 1)
        return;
    FrmFontSetting window(parent);
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, QString(), window.windowTitle(), 0, QStringLiteral("FrmFontSetting")}, &answer))
        return;
    centreOnScreen(&window);
    window.exec();
}

FontChoices FrmFontSetting::choices() const
{
    FontChoices c;
    TextFormats &f = c.formats;
    if (!CmbFont->currentText().isEmpty())
        f.font = CmbFont->currentText();
    bool ok = false;
    const double points = CmbSize->currentText().toDouble(&ok);
    // A typed size that is no positive number changes nothing.
    if (ok && points > 0)
        f.size = points;
    if (CmbBold->currentIndex() >= 0)
        f.bold = CmbBold->currentIndex() == 1;
    if (CmbItalic->currentIndex() >= 0)
        f.italic = CmbItalic->currentIndex() == 1;
    if (CmbDirection->currentIndex() >= 0)
        f.direction = TextFormats::Direction(CmbDirection->currentIndex());
    if (CmbAlign->currentIndex() >= 0)
        f.alignment = CmbAlign->currentIndex();
    if (m_foreColor.isValid())
        f.color = RichTextFormat::valueFromColor(m_foreColor);
    // White clears the back colour rather than painting the text's ground white.
    if (m_backColor.isValid())
        f.backColor = m_backColor == Qt::white ? -1 : RichTextFormat::valueFromColor(m_backColor);
    c.scope = std::max(0, CmbState->currentIndex());
    c.sideA = ChkA->isChecked();
    c.sideB = ChkB->isChecked();
    return c;
}

void FrmFontSetting::ChangeSample()
{
    m_rt1->setTextRTF(m_sampleA);
    m_rt2->setTextRTF(m_sampleB);
    FontReformat::DoChanges(*m_rt1, *m_rt2, choices());
    RTA->setTextRTF(m_rt1->TextRTF());
    RTB->setTextRTF(m_rt2->TextRTF());
}

void FrmFontSetting::ChkA_Click()
{
    if (!ChkA->isChecked() && !ChkB->isChecked())
        ChkB->setChecked(true);
    ChangeSample();
}

void FrmFontSetting::ChkB_Click()
{
    if (!ChkA->isChecked() && !ChkB->isChecked())
        ChkA->setChecked(true);
    ChangeSample();
}

void FrmFontSetting::setColor(QPushButton *button, QColor &slot, const QColor &color, bool back)
{
    slot = color;
    button->setText(color.isValid() ? GetLangText("colorchosen") : NoColor);
    if (!color.isValid())
        button->setStyleSheet(QString());
    else
        button->setStyleSheet(
            (back ? QStringLiteral("background-color: %1") : QStringLiteral("color: %1")).arg(color.name()));
}

void FrmFontSetting::CmdForColor_Click()
{
    const QColor c = askColor(this);
    if (!c.isValid())
        return;
    setColor(CmdForColor, m_foreColor, c, false);
    ChangeSample();
}

void FrmFontSetting::CmdBackColor_Click()
{
    const QColor c = askColor(this);
    if (!c.isValid())
        return;
    setColor(CmdBackColor, m_backColor, c, true);
    ChangeSample();
}

void FrmFontSetting::CmdReset_Click()
{
    for (QComboBox *box : {CmbFont, CmbItalic, CmbBold, CmbSize, CmbDirection, CmbAlign}) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->clearEditText();
    }
    CmbState->setCurrentIndex(0);
    setColor(CmdForColor, m_foreColor, QColor(), false);
    setColor(CmdBackColor, m_backColor, QColor(), true);
    ChangeSample();
}

void FrmFontSetting::CmdApply_Click()
{
    if (m_running || ShowMsgBox(GetLangText("%29%"), 4, QString()) != 6)
        return;
    m_running = true;
    for (QPushButton *b : {CmdReset, CmdApply, CmdCancel, CmdForColor, CmdBackColor})
        b->setEnabled(false);
    const FontReformat::Result r = FontReformat::run(choices(), *m_rt1, *m_rt2, [this](int done, int count) {
        if (done % 20 == 0 || done == count) {
            Label1->setText(InInterfaceDigits(QString::number(done) + QLatin1Char('(') +
                                              QString::number(count) + QLatin1Char(')')));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    for (QPushButton *b : {CmdReset, CmdApply, CmdCancel, CmdForColor, CmdBackColor})
        b->setEnabled(true);
    m_running = false;
    if (!r.outcome.stored) {
        ShowMsgBox(GetLangText("fontsettingfailed").arg(StagedStore::failureText(r.outcome)), 0, QString());
        return;
    }
    QString done = GetLangText("%291%");
    if (r.missingSides > 0)
        done += QLatin1Char('\n') + GetLangText("fontsettingmissing").arg(r.missingSides);
    Prompt::systemMessage(done, windowTitle());
    CmdReset_Click();
}

void FrmFontSetting::closeEvent(QCloseEvent *event)
{
    // The cards are being changed: the window closes once that has ended.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmFontSetting::reject()
{
    if (!m_running)
        QDialog::reject();
}
