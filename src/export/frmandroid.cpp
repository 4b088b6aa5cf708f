#include "frmandroid.h"

#include "ankiexport.h"

#include "core/appstate.h"
#include "core/cardlistwindow.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/namedcontrols.h"
#include "core/serialdate.h"
#include "core/windowlook.h"
#include "core/writefailuretext.h"
#include "platform/files/lockedfolder.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"
#include "platform/pictures/metafile.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/numberboxes.h"
#include "print/printrun.h"
#include "print/printselection.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace {
QPointer<FrmAndroid> s_instance;

} // namespace

FrmAndroid::FrmAndroid(const QString &exportCardIds, QWidget *parent)
    : CardListDialog(exportCardIds, parent, QStringLiteral("FrmAndroid"),
                     QStringLiteral("Export Android(Anki)"), 9.75, 5670, 4020)
{
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);

    TxtName = named(new QLineEdit(this), QStringLiteral("TxtName"));
    TxtName->setAlignment(Qt::AlignCenter);
    CmbList = namedCombo(this, QStringLiteral("CmbList"), false);
    CmbQuality = namedCombo(this, QStringLiteral("CmbQuality"), false);
    CmbStart = namedCombo(this, QStringLiteral("CmbStart"), true);
    CmbStart->setEditText(QStringLiteral("1"));
    TxtWidth = named(new QLineEdit(QStringLiteral("300"), this), QStringLiteral("TxtWidth"));
    TxtWidth->setAlignment(Qt::AlignCenter);
    NumberBoxes::mark(TxtWidth);
    CmbEnd = namedCombo(this, QStringLiteral("CmbEnd"), true);
    CmbEnd->setEditText(QStringLiteral("15"));
    CmbSort = namedCombo(this, QStringLiteral("CmbSort"), false);
    // Each label names its box, for screen readers too.
    const struct
    {
        const char *name;
        const char *caption;
        QWidget *box;
    } labels[] = {{"LblName", "Name", TxtName},          {"LblList", "List", CmbList},
                  {"LblQuality", "Quality", CmbQuality}, {"LblStart", "From", CmbStart},
                  {"Label5", "Width(px):", TxtWidth},    {"LblTo", "To", CmbEnd},
                  {"Label4", "Sort by:", CmbSort}};
    for (const auto &l : labels)
        named(new QLabel(QLatin1String(l.caption), this), QLatin1String(l.name))->setBuddy(l.box);

    ChkPrintSide[1] = namedCheck(this, QStringLiteral("ChkPrintSide"), QStringLiteral("Side A"), true, 1);
    ChkPrintSide[0] = namedCheck(this, QStringLiteral("ChkPrintSide"), QStringLiteral("Side B"), true, 0);
    ChkSpeech = namedCheck(this, QStringLiteral("ChkSpeech"), QStringLiteral("Use Text to Speech"), false);
    ChkRemoveEnters =
        namedCheck(this, QStringLiteral("ChkRemoveEnters"), QStringLiteral("Remove first enters"), true);
    ChkAudioA = namedCheck(this, QStringLiteral("ChkAudioA"), QStringLiteral("Audio For Side A"), false);
    ChkPic = namedCheck(this, QStringLiteral("ChkPic"), QStringLiteral("Include Pictures"), true);
    ChkAudioB = namedCheck(this, QStringLiteral("ChkAudioB"), QStringLiteral("Audio For Side B"), false);
    Label1 = named(new QLabel(this), QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    addButtons(QStringLiteral("Export"));

    Form_Load();
    placeControls();
}

QString FrmAndroid::defaultDeckName(const QString &setName, const QDate &day)
{
    // The deck is named inside the package, as the program speaks: in the interface's digits.
    return setName + interfaceLocale().toString(day, QStringLiteral("MM-dd-yyyy"));
}

QString FrmAndroid::proposedFileName(const QDateTime &now)
{
    return QStringLiteral("Morvik Quendal ") + FileNameDate(now, QStringLiteral("MM-dd-yyyy HH-mm-ss"));
}

void FrmAndroid::Form_Load()
{
    TxtName->setText(defaultDeckName(appState().LibraryName, QDate::currentDate()));
    for (int q = 1; q <= 5; ++q)
        CmbQuality->addItem(QString::number(q));
    CmbQuality->setCurrentIndex(0);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmAndroid"));

    fillSelection();
}

void FrmAndroid::placeControls()
{
    auto place = [this](const QString &name, double left, double top, double width, double height,
                        int index = -1) {
        for (QWidget *w : findChildren<QWidget *>(name, Qt::FindDirectChildrenOnly)) {
            if (index < 0 || w->property("index").toInt() == index)
                placeTwips(w, left, top, width, height);
        }
    };
    // Labels stand beside their boxes, as wide as the room up to them.
    place(QStringLiteral("LblName"), 120, 150, 1095, 300);
    place(QStringLiteral("TxtName"), 1320, 120, 4215, 375);
    // The list and sort boxes take room from the boxes of short numbers and from the labels beside
    // them: their choices are long.
    place(QStringLiteral("LblList"), 180, 660, 1100, 300);
    place(QStringLiteral("CmbList"), 1320, 600, 2100, 360);
    place(QStringLiteral("LblQuality"), 3480, 660, 1020, 300);
    place(QStringLiteral("CmbQuality"), 4560, 600, 975, 360);
    place(QStringLiteral("LblStart"), 180, 1140, 1100, 300);
    place(QStringLiteral("CmbStart"), 1320, 1080, 1100, 360);
    place(QStringLiteral("Label5"), 2480, 1120, 1780, 300);
    place(QStringLiteral("TxtWidth"), 4320, 1080, 1215, 375);
    place(QStringLiteral("LblTo"), 180, 1620, 1100, 300);
    place(QStringLiteral("CmbEnd"), 1320, 1560, 1100, 360);
    place(QStringLiteral("Label4"), 2480, 1620, 1060, 300);
    place(QStringLiteral("CmbSort"), 3600, 1560, 1935, 360);
    place(QStringLiteral("ChkPrintSide"), 180, 2100, 1280, 330, 1);
    place(QStringLiteral("ChkPrintSide"), 1500, 2100, 1400, 330, 0);
    place(QStringLiteral("ChkSpeech"), 2940, 2100, 2640, 330);
    place(QStringLiteral("ChkRemoveEnters"), 180, 2520, 2700, 330);
    place(QStringLiteral("ChkAudioA"), 2940, 2460, 2640, 330);
    place(QStringLiteral("ChkPic"), 180, 2940, 2700, 330);
    place(QStringLiteral("ChkAudioB"), 2940, 2880, 2640, 330);
    place(QStringLiteral("Label1"), 180, 3420, 2460, 540);
    place(QStringLiteral("CmdPrint"), 2700, 3540, 1335, 375);
    place(QStringLiteral("CmdCancel"), 4140, 3540, 1335, 375);
}

FrmAndroid *FrmAndroid::instance()
{
    return s_instance;
}

FrmAndroid *FrmAndroid::open(QWidget *parent, const QString &exportCardIds)
{
    return openCardListWindow(s_instance, parent, exportCardIds);
}

void FrmAndroid::showProgress(const QString &text)
{
    Label1->setText(text);
    QCoreApplication::processEvents();
}

void FrmAndroid::CmdPrint_Click()
{
    if (ExportBusy) {
        // The second click: the run stops at its next card and writes nothing.
        ExportBusy = false;
        FrmProgress::ProgressCancelled = true;
        return;
    }
    if (m_inRun)
        return; // a stop was asked for and the run has not yet reached it
    ExportBusy = true;
    FrmProgress::ProgressCancelled = false;
    m_inRun = true;
    exportRun();
    m_inRun = false;
    ExportBusy = false;
    if (m_closeAfter) {
        m_closeAfter = false;
        close();
    }
}

void FrmAndroid::exportRun()
{
    // A write that fails names its file and what happened.
    const WriteWatch watch;
    const auto notWritten = [&watch] {
        ShowMsgBox(WithWriteFailure(GetLangText(QStringLiteral("ankinotwritten")), watch), 0, QString());
    };
    const int width = AnkiExport::heldWidth(TxtWidth->text());
    TxtWidth->setText(QString::number(width));
    showProgress(GetLangText(QStringLiteral("ankilisting")));

    PrintOptions o;
    readSelection(o);
    o.plainTexts = true;
    Selection selection = selectCards(o);
    if (selection.outcome != Selection::Ready) {
        Label1->clear();
        if (selection.outcome == Selection::ReadFailed)
            notWritten();
        else if (selection.outcome != Selection::NoList)
            ShowMsgBox(GetLangText(QStringLiteral("ankilistempty")), 0, QString());
        return;
    }

    // Everything is made in a private folder that goes with the run, so a stop or a failure leaves
    // nothing behind (and a kill, nothing after the next start). Its files are never synced.
    const LockedFolder scratch(appState().DataFolder, QLatin1String(AnkiExport::ScratchPrefix));
    std::optional<SyncBatch> scratchWrites(std::in_place, SyncBatch::Scratch);
    if (!scratch.isValid()) {
        Label1->clear();
        notWritten();
        return;
    }
    AnkiExport::Options options;
    options.width = width;
    options.quality = CmbQuality->currentText().toInt();
    options.sideB = ChkPrintSide[0]->isChecked();
    options.sideA = ChkPrintSide[1]->isChecked();
    options.audioA = ChkAudioA->isChecked();
    options.audioB = ChkAudioB->isChecked();
    options.speech = ChkSpeech->isChecked();
    AnkiExport run(options, std::move(selection.cards), selection.first, selection.last,
                   appState().LibraryId(), scratch.path());
    // A picture that cannot be decoded is said before the run, never left out unseen. Metafiles
    // are drawn to know: the window goes on meanwhile, and a second click stops there.
    const std::optional<QStringList> unreadable = run.unreadablePictures([] {
        QCoreApplication::processEvents();
        return !FrmProgress::ProgressCancelled;
    });
    if (!unreadable) {
        Label1->clear();
        return;
    }
    // Without the metafile drawer, the metafiles among them are not damaged: that is said first.
    const QString drawerMissing =
        MetafileReader::drawerCanRun()
            ? QString()
            : GetLangText(QStringLiteral("ankidrawermissing"))
                      .arg(isolatePath(QDir::toNativeSeparators(MetafileReader::drawerProgram()))) +
                  QLatin1Char('\n');
    if (!unreadable->isEmpty() && ShowMsgBox(drawerMissing + GetLangText(QStringLiteral("ankipicturesunread"))
                                                                 .arg(unreadable->join(QStringLiteral(", "))),
                                             4, QString()) != 6) {
        Label1->clear();
        return;
    }

    const QString converting = GetLangText(QStringLiteral("ankiconverting"));
    showProgress(converting + QLatin1Char('\n') + QStringLiteral("(0%)"));
    const AnkiExport::Outcome outcome = run.renderSides([&](int percent) {
        showProgress(converting + QLatin1Char('\n') + QStringLiteral("(%1%)").arg(percent));
        return !FrmProgress::ProgressCancelled;
    });
    if (outcome == AnkiExport::Stopped || FrmProgress::ProgressCancelled) {
        Label1->clear();
        return;
    }
    if (outcome == AnkiExport::Failed) {
        Label1->clear();
        notWritten();
        return;
    }

    showProgress(GetLangText(QStringLiteral("ankidatabase")));
    QString deck = TxtName->text().trimmed();
    if (deck.isEmpty())
        deck = defaultDeckName(appState().LibraryName, QDate::currentDate());
    if (!run.writeCollection(deck, QDateTime::currentDateTime())) {
        Label1->clear();
        notWritten();
        return;
    }
    // Nothing is archived while the save window is open: the note waits for the name.
    Label1->clear();
    if (FrmProgress::ProgressCancelled)
        return;
    QString path =
        FileDialogs::askSave(this, QStringLiteral("Anki file(*.apkg)|*.apkg"),
                             proposedFileName(QDateTime::currentDateTime()), QStringLiteral("apkg"));
    // A cancelled save dialog ends the export: the window closes.
    if (path.isEmpty()) {
        m_closeAfter = true;
        return;
    }
    if (!path.endsWith(QLatin1String(".apkg"), Qt::CaseInsensitive))
        path += QStringLiteral(".apkg");
    showProgress(GetLangText(QStringLiteral("ankiarchiving")));
    scratchWrites.reset(); // the package itself is to last
    const bool written = run.writePackage(path);
    Label1->clear();
    if (!written) {
        notWritten();
        return;
    }
    m_closeAfter = true;
}

void FrmAndroid::stopRun()
{
    ExportBusy = false;
    FrmProgress::ProgressCancelled = true;
    m_closeAfter = true;
}
