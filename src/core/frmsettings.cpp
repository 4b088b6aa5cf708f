#include "frmsettings.h"

#include "appstate.h"
#include "corehooks.h"
#include "database.h"
#include "delaywords.h"
#include "frmmain.h"
#include "frmmsgbox.h"
#include "frmrepair.h"
#include "frmspeechvoice.h"
#include "languagecodes.h"
#include "languagetext.h"
#include "platform/files/pathutils.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "restart.h"
#include "settingsstore.h"
#include "startup.h"
#include "windowlook.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>
#include <limits>

namespace {
QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(tahomaFont(9.75));
    return l;
}

QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setFont(tahomaFont(9.75));
    return t;
}

QComboBox *comboBox(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setFont(tahomaFont(9.75));
    return c;
}

// Shows a combo box's text without running its click: the entry of that text, or none.
void setComboText(QComboBox *combo, const QString &text)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}
} // namespace

FrmSettings::FrmSettings(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    AppState &s = appState();
    setObjectName(QStringLiteral("FrmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSizeTwips(this, 5490, 5520);

    LblPaint = label(this, "LblPaint", QStringLiteral("Paint Program:"));
    TxtPaint = textBox(this, "TxtPaint");
    TxtPaint->setReadOnly(true);
    CmdPaint = kitButton(this, QStringLiteral("CmdPaint"), QStringLiteral("..."));
    LblDelays = label(this, "LblDelays", QStringLiteral("Default test delays:"));
    TxtDelays = textBox(this, "TxtDelays");
    TxtDelays->setAlignment(Qt::AlignCenter);
    TxtDelays->setReadOnly(true);
    CmdDelays = kitButton(this, QStringLiteral("CmdDelays"), QStringLiteral("..."));
    LblTranslate = label(this, "LblTranslate", QStringLiteral("Google Translate:"));
    CmbFrom = comboBox(this, "CmbFrom");
    Lb1To = label(this, "Lb1To", QStringLiteral(">"));
    Lb1To->setAlignment(Qt::AlignCenter);
    CmbTo = comboBox(this, "CmbTo");
    LblWiktionary = label(this, "LblWiktionary", QStringLiteral("Wiktionary Language:"));
    CmbWik = comboBox(this, "CmbWik");
    LblLang = label(this, "LblLang", QStringLiteral("Language:"));
    CmbLang = comboBox(this, "CmbLang");
    CmbLang->addItems({QStringLiteral("en"), QStringLiteral("fa")});
    LblTestOrder = label(this, "LblTestOrder", QStringLiteral("Test Order:"));
    CmbTestOrder = comboBox(this, "CmbTestOrder");
    LblHighLight = label(this, "LblHighLight", QStringLiteral("Highlight color:"));
    Lb1Highlight = label(this, "Lb1Highlight", QStringLiteral("..."));
    Lb1Highlight->setFont(tahomaFont(11.25));
    Lb1Highlight->setAlignment(Qt::AlignCenter);
    Lb1Highlight->setAutoFillBackground(true);
    Lb1Highlight->setCursor(Qt::PointingHandCursor);
    Lb1Highlight->installEventFilter(this);
    pressableLabel(Lb1Highlight);
    ChkOtherFlashCard =
        new QCheckBox(QStringLiteral("Star words that match with other flashcard title"), this);
    ChkOtherFlashCard->setObjectName(QStringLiteral("ChkOtherFlashCard"));
    ChkOtherFlashCard->setFont(tahomaFont(9.75));
    Label1 = label(this, "Label1", QStringLiteral("Max file size(MB):"));
    LblAudio = label(this, "LblAudio", QStringLiteral("Audio"));
    TxtAudio = textBox(this, "TxtAudio");
    Label2 = label(this, "Label2", QStringLiteral("Video"));
    TxtVideo = textBox(this, "TxtVideo");
    LblImage = label(this, "LblImage", QStringLiteral("Image"));
    TxtImage = textBox(this, "TxtImage");
    CmdRepair = kitButton(this, QStringLiteral("CmdRepair"), QStringLiteral("Repair database"));
    CmdTTS = kitButton(this, QStringLiteral("CmdTTS"), QStringLiteral("TTS Setting"));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdOK->setDefault(true);
    LblHotKey = label(this, "LblHotKey", QString());
    LblHotKey->setWordWrap(true);
    // The labels name their boxes for screen readers; the two translation languages, under one
    // label, are named by rows of their own.
    LblPaint->setBuddy(TxtPaint);
    LblDelays->setBuddy(TxtDelays);
    LblWiktionary->setBuddy(CmbWik);
    LblLang->setBuddy(CmbLang);
    LblTestOrder->setBuddy(CmbTestOrder);
    LblAudio->setBuddy(TxtAudio);
    Label2->setBuddy(TxtVideo);
    LblImage->setBuddy(TxtImage);

    // Load, in the documented order.
    applyFormBackColor(this);
    if (FrmMain *main = FrmMain::instance())
        setWindowIcon(main->windowIcon());
    ApplyLanguage(this, QStringLiteral("FrmSettings"));
    Lb1Highlight->setAccessibleName(Lb1Highlight->toolTip()); // it shows a colour, not words
    TxtPaint->setText(GetFileNamePart(s.EditImageProgram, true, false, false));
    FillLanguageList(CmbFrom);
    FillLanguageList(CmbTo);
    FillLanguageList(CmbWik);
    TxtAudio->setText(megabytesText(s.MaxAudioFileSize));
    TxtVideo->setText(megabytesText(s.MaxVideoFileSize));
    TxtImage->setText(megabytesText(s.MaxImageFileSize));
    const auto showLanguage = [](QComboBox *list, const QString &name) {
        const QSignalBlocker block(list);
        SetLanguageListName(list, name);
    };
    showLanguage(CmbFrom, s.TranslateFrom);
    showLanguage(CmbTo, s.TranslateTo);
    showLanguage(CmbWik, s.WiktionaryLanguage);
    setComboText(CmbLang, s.Language());
    showDelays(s.DefaultDelayList);
    ChkOtherFlashCard->setChecked(s.StarWords);
    CmbTestOrder->clear();
    for (const char *key : {"%268%", "%269%", "%270%", "%271%"})
        CmbTestOrder->addItem(GetLangText(QLatin1String(key)));
    {
        const QSignalBlocker block(CmbTestOrder);
        CmbTestOrder->setCurrentIndex(s.TestOrder >= 0 && s.TestOrder < 4 ? s.TestOrder : -1);
    }
    // Selecting the entry is a click: each opening writes the set's test order once.
    CmbTestOrder_Click();
    showHighlight();
    // The study view stores why the hot key could not be had (another display system, or
    // another program holding the keys); it is told here rather than at every start.
    const QString hotKeyNotice = GetDataValue(QStringLiteral("HotKeyNotice"));
    LblHotKey->setText(hotKeyNotice.isEmpty() ? QString() : GetLangText(hotKeyNotice));
    LblHotKey->setVisible(!hotKeyNotice.isEmpty());
    // The delay-list dialog belongs to the study view; without it the button has nothing to do.
    CmdDelays->setEnabled(bool(coreHooks().showTestDelays));

    // The right column starts at 2220 twips; a font wider than the designed one moves it (and
    // everything right of it) so the labels keep their whole text.
    int widest = 0;
    for (QLabel *l : {LblPaint, LblDelays, LblTranslate, LblWiktionary, LblLang, LblTestOrder, LblHighLight})
        widest = std::max(widest, pixelsToTwips(l->sizeHint().width()));
    const int d = std::max(0, 240 + widest + 120 - 2220);
    setFixedSizeTwips(this, 5490 + d, 5520);
    placeTwips(LblPaint, 180, 300, 2000 + d, 300);
    placeTwips(TxtPaint, 2220 + d, 180, 2700, 375);
    placeTwips(CmdPaint, 4980 + d, 180, 375, 375);
    placeTwips(LblDelays, 180, 720, 2000 + d, 300);
    placeTwips(TxtDelays, 2220 + d, 660, 2700, 375);
    placeTwips(CmdDelays, 4980 + d, 660, 375, 375);
    placeTwips(LblTranslate, 240, 1260, 1940 + d, 300);
    placeTwips(CmbFrom, 2220 + d, 1140, 1380, 375);
    placeTwips(Lb1To, 3660 + d, 1200, 360, 300);
    placeTwips(CmbTo, 4080 + d, 1140, 1380, 375);
    placeTwips(LblWiktionary, 240, 1740, 1940 + d, 300);
    placeTwips(CmbWik, 2220 + d, 1620, 1800, 375);
    placeTwips(LblLang, 240, 2220, 1940 + d, 300);
    placeTwips(CmbLang, 2220 + d, 2100, 1000, 375);
    placeTwips(LblTestOrder, 240, 2640, 1940 + d, 300);
    placeTwips(CmbTestOrder, 2220 + d, 2580, 3135, 375);
    placeTwips(LblHighLight, 240, 3120, 1940 + d, 300);
    placeTwips(Lb1Highlight, 2220 + d, 3060, 1000, 375);
    placeTwips(ChkOtherFlashCard, 120, 3540, 5235 + d, 315);
    placeTwips(Label1, 120, 3900, 3000 + d, 300);
    placeTwips(LblAudio, 120, 4230, 800, 300);
    placeTwips(TxtAudio, 960, 4200, 780, 330);
    placeTwips(Label2, 1860, 4230, 800, 300);
    placeTwips(TxtVideo, 2700, 4200, 780, 330);
    placeTwips(LblImage, 4140 + d, 4230, 800, 300);
    placeTwips(TxtImage, 4980 + d, 4200, 420, 330);
    placeTwips(CmdRepair, 120, 4620, 1900, 375);
    placeTwips(CmdTTS, 2100, 4620, 1900, 375);
    placeTwips(CmdOK, 4140 + d, 5040, 1215, 375);
    placeTwips(LblHotKey, 120, 5010, 3900 + d, 450);

    connect(CmbFrom, &QComboBox::activated, this, &FrmSettings::CmbFrom_Click);
    connect(CmbTo, &QComboBox::activated, this, &FrmSettings::CmbTo_Click);
    connect(CmbWik, &QComboBox::activated, this, &FrmSettings::CmbWik_Click);
    connect(CmbLang, &QComboBox::activated, this, &FrmSettings::CmbLang_Click);
    connect(CmbTestOrder, &QComboBox::activated, this, &FrmSettings::CmbTestOrder_Click);
    connect(ChkOtherFlashCard, &QCheckBox::clicked, this, &FrmSettings::ChkOtherFlashCard_Click);
    connect(CmdPaint, &QPushButton::clicked, this, &FrmSettings::CmdPaint_Click);
    connect(CmdDelays, &QPushButton::clicked, this, &FrmSettings::CmdDelays_Click);
    connect(CmdRepair, &QPushButton::clicked, this, &FrmSettings::CmdRepair_Click);
    connect(CmdTTS, &QPushButton::clicked, this, &FrmSettings::CmdTTS_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmSettings::CmdOK_Click);
}

void FrmSettings::showModal(QWidget *parent)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), QString(), 0, QStringLiteral("FrmSettings")}, &answer))
        return;
    FrmSettings window(parent);
    centreOnScreen(&window);
    window.exec();
}

QString FrmSettings::megabytesText(qint64 bytes)
{
    return QString::number(bytes / 1000000);
}

bool FrmSettings::sizeFromText(const QString &text, qint64 *bytes)
{
    bool ok = false;
    const double megabytes = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !(megabytes > 0))
        return false;
    const double value = std::round(megabytes * 1000000.0);
    if (value > double(std::numeric_limits<qint32>::max()))
        return false;
    *bytes = qint64(value);
    return true;
}

bool FrmSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Lb1Highlight && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Lb1Highlight_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmSettings::showHighlight()
{
    QPalette pal = Lb1Highlight->palette();
    pal.setColor(QPalette::Window, colorFromWin(appState().HighlightColor));
    Lb1Highlight->setPalette(pal);
}

void FrmSettings::CmbFrom_Click()
{
    appState().SetTranslateFrom(LanguageListName(CmbFrom));
}

void FrmSettings::CmbTo_Click()
{
    appState().SetTranslateTo(LanguageListName(CmbTo));
}

void FrmSettings::CmbWik_Click()
{
    appState().SetWiktionaryLanguage(LanguageListName(CmbWik));
}

void FrmSettings::CmbTestOrder_Click()
{
    const int order = CmbTestOrder->currentIndex();
    if (order < 0)
        return;
    try {
        appState().SetTestOrder(order);
    } catch (const DbError &) {
    }
}

void FrmSettings::ChkOtherFlashCard_Click()
{
    appState().SetStarWords(ChkOtherFlashCard->isChecked());
}

void FrmSettings::Lb1Highlight_Click()
{
    QVariant answer;
    QColor color;
    if (Prompt::intercept({Prompt::ChooseColor, QString(), QString(), 0, QVariant()}, &answer))
        color = answer.value<QColor>();
    else
        color = QColorDialog::getColor(Qt::white, this);
    if (!color.isValid())
        return;
    appState().SetHighlightColor(winFromColor(color));
    showHighlight();
}

void FrmSettings::CmdPaint_Click()
{
    QString current = appState().EditImageProgram;
    if (current.isEmpty())
        current = Startup::findPictureEditor();
    const QString filter = FileDialogs::qtFilter(QStringLiteral("Application|*"));
    QVariant answer;
    QString path;
    if (Prompt::intercept({Prompt::OpenFile, current, QString(), 0, filter}, &answer))
        path = answer.toString();
    else
        path = FileDialogs::showOpen(this, QString(),
                                     current.isEmpty() ? QStringLiteral("/usr/bin") : current, filter);
    if (path.isEmpty())
        return;
    // The editor is started with a picture's path: only a program can be it.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable()) {
        ShowMsgBox(
            GetLangText(QStringLiteral("paintnotprogram")).arg(isolatePath(QDir::toNativeSeparators(path))),
            0, QString());
        return;
    }
    appState().SetEditImageProgram(file.absoluteFilePath());
    TxtPaint->setText(GetFileNamePart(file.absoluteFilePath(), true, false, false));
}

void FrmSettings::showDelays(const QString &list)
{
    // In words, from their start; the box may be too narrow for all of them, the tooltip is not.
    const QString words = DelaysInWords(list);
    TxtDelays->setText(words);
    TxtDelays->setCursorPosition(0);
    TxtDelays->setToolTip(words);
}

void FrmSettings::CmdDelays_Click()
{
    if (ChangeDefaultDelayList(this))
        showDelays(appState().DefaultDelayList);
}

void FrmSettings::CmbLang_Click()
{
    try {
        ChangeInterfaceLanguage(CmbLang->currentText());
    } catch (const DbError &) {
        return;
    }
    // The new copy starts without the file this one was started with.
    if (IsDevelopmentRun() || !Restart::startNewCopy({}))
        return;
    Restart::endThisCopy(false);
}

void FrmSettings::CmdRepair_Click()
{
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), QString(), 0, QStringLiteral("FrmRepair")}, &answer))
        return;
    FrmRepair window(this);
    window.exec();
}

void FrmSettings::CmdTTS_Click()
{
    FrmSpeechVoice::choose(this);
}

void FrmSettings::CmdOK_Click()
{
    AppState &s = appState();
    qint64 bytes = 0;
    if (sizeFromText(TxtAudio->text(), &bytes))
        s.SetMaxAudioFileSize(bytes);
    if (sizeFromText(TxtVideo->text(), &bytes))
        s.SetMaxVideoFileSize(bytes);
    if (sizeFromText(TxtImage->text(), &bytes))
        s.SetMaxImageFileSize(bytes);
    accept();
}
