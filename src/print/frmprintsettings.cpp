#include "frmprintsettings.h"

#include "labellines.h"
#include "pdfpagetarget.h"
#include "printerpagetarget.h"
#include "printrun.h"
#include "printselection.h"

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
#include "platform/files/writewatch.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/numberboxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <cmath>

namespace {
QPointer<FrmPrintSettings> s_instance;

// Lets the progress window paint and its Cancel button act.
void letEventsRun()
{
    QCoreApplication::processEvents();
}

// A message followed by the print system's own words on its own line, when it has any.
QString withNote(const QString &message, const QString &note)
{
    return note.isEmpty() ? message : message + QLatin1Char('\n') + note;
}
} // namespace

FrmPrintSettings::FrmPrintSettings(const QString &exportCardIds, QWidget *parent)
    : CardListDialog(exportCardIds, parent, QStringLiteral("FrmPrintSettings"), QStringLiteral("Print..."),
                     8.25, 7200, 4980)
{

    auto label = [this](const QString &name, const QString &caption, int index = -1) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(name);
        if (index >= 0)
            l->setProperty("index", index);
        m_labels << l;
    };
    label(QStringLiteral("LblList"), QStringLiteral("Print List"));
    label(QStringLiteral("LblSort"), QStringLiteral("Sort by:"));
    label(QStringLiteral("LblStart"), QStringLiteral("From"));
    label(QStringLiteral("LblEnd"), QStringLiteral("To"));
    label(QStringLiteral("LblGroup"), QStringLiteral("Groups"));
    label(QStringLiteral("LblColor"), QStringLiteral("Color"));
    label(QStringLiteral("LblQuality"), QStringLiteral("Quality"));
    label(QStringLiteral("LblCardsPerPage"), QStringLiteral("Card per Pages"));
    label(QStringLiteral("LblAddEnters"), QStringLiteral("Enters in Side A"));
    label(QStringLiteral("LblScale"), QStringLiteral("Print Scale A"), 1);
    label(QStringLiteral("LblScale"), QStringLiteral("Print Scale B"), 0);

    CmbList = namedCombo(this, QStringLiteral("CmbList"), false);
    CmbSort = namedCombo(this, QStringLiteral("CmbSort"), false);
    CmbStart = namedCombo(this, QStringLiteral("CmbStart"), true);
    CmbEnd = namedCombo(this, QStringLiteral("CmbEnd"), true);
    CmbGroup = namedCombo(this, QStringLiteral("CmbGroup"), true);
    CmbColor = namedCombo(this, QStringLiteral("CmbColor"), false);
    CmbQuality = namedCombo(this, QStringLiteral("CmbQuality"), false);
    CmbCardsPerPage = namedCombo(this, QStringLiteral("CmbCardsPerPage"), false);
    CmbAddEnters = namedCombo(this, QStringLiteral("CmbAddEnters"), true);
    CmbScale[1] = namedCombo(this, QStringLiteral("CmbScale"), true, 1);
    CmbScale[0] = namedCombo(this, QStringLiteral("CmbScale"), true, 0);
    for (QComboBox *typed : {CmbGroup, CmbAddEnters, CmbScale[1], CmbScale[0]})
        NumberBoxes::mark(typed);
    CmbStart->setEditText(QStringLiteral("1"));
    CmbEnd->setEditText(QStringLiteral("15"));
    CmbGroup->setEditText(QStringLiteral("0"));

    ChkPrintSide[1] = namedCheck(this, QStringLiteral("ChkPrintSide"), QStringLiteral("Side A"), true, 1);
    ChkPrintSide[0] = namedCheck(this, QStringLiteral("ChkPrintSide"), QStringLiteral("Side B"), true, 0);
    ChkPic = namedCheck(this, QStringLiteral("ChkPic"), QStringLiteral("Include Pictures"), true);
    ChkRemoveEnters =
        namedCheck(this, QStringLiteral("ChkRemoveEnters"), QStringLiteral("Remove first enters"), false);
    ChkDetail =
        namedCheck(this, QStringLiteral("ChkDetail"), QStringLiteral("Print detail in side A"), false);

    addButtons(QStringLiteral("Print"));

    Form_Load();
    placeControls();
}

void FrmPrintSettings::Form_Load()
{
    for (int q = 1; q <= 5; ++q)
        CmbQuality->addItem(QString::number(q));
    CmbQuality->setCurrentIndex(2);
    for (int e = 0; e <= 10; ++e)
        CmbAddEnters->addItem(QString::number(e));
    CmbAddEnters->setCurrentIndex(0);
    CmbCardsPerPage->addItems({QStringLiteral("8"), QStringLiteral("15")});
    CmbCardsPerPage->setCurrentIndex(1);

    CmbColor->addItems(GetLangTexts({"%236%", "%237%"}));
    CmbColor->setCurrentIndex(0);

    for (QComboBox *scale : CmbScale) {
        scale->addItems({QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("110")});
        scale->setCurrentIndex(0);
    }

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmPrintSettings"));

    fillSelection();
}

void FrmPrintSettings::placeControls()
{
    // Two columns of a label and its box; the two lists take the width of both.
    constexpr double Left = 120, Right = 3720, LabelWidth = 2000, BoxOffset = 2060, BoxWidth = 1300;
    constexpr double RowHeight = 450, BoxHeight = 345, CheckHeight = 360;
    auto row = [](int r) { return 120 + r * RowHeight; };
    // Each label names its box, for assistive technology too.
    auto pair = [&](int labelIndex, QWidget *box, double x, int r, double boxWidth) {
        m_labels.at(labelIndex)->setBuddy(box);
        placeTwips(m_labels.at(labelIndex), x, row(r), LabelWidth, BoxHeight);
        placeTwips(box, x + BoxOffset, row(r), boxWidth, BoxHeight);
    };
    pair(0, CmbList, Left, 0, Right + BoxWidth - Left);
    pair(1, CmbSort, Left, 1, Right + BoxWidth - Left);
    pair(2, CmbStart, Left, 2, BoxWidth);
    pair(3, CmbEnd, Right, 2, BoxWidth);
    pair(4, CmbGroup, Left, 3, BoxWidth);
    pair(5, CmbColor, Right, 3, BoxWidth);
    pair(6, CmbQuality, Left, 4, BoxWidth);
    pair(7, CmbCardsPerPage, Right, 4, BoxWidth);
    pair(8, CmbAddEnters, Left, 5, BoxWidth);
    pair(9, CmbScale[1], Left, 6, BoxWidth);
    pair(10, CmbScale[0], Right, 6, BoxWidth);

    const double checks = row(7) + 60;
    const double checkWidth = Right - Left - 120;
    placeTwips(ChkPrintSide[1], Left, checks, checkWidth, CheckHeight);
    placeTwips(ChkPrintSide[0], Right, checks, checkWidth, CheckHeight);
    placeTwips(ChkPic, Left, checks + CheckHeight, checkWidth, CheckHeight);
    placeTwips(ChkRemoveEnters, Right, checks + CheckHeight, checkWidth, CheckHeight);
    placeTwips(ChkDetail, Left, checks + 2 * CheckHeight, checkWidth, CheckHeight);

    const double buttons = checks + 3 * CheckHeight + 120;
    placeTwips(CmdPrint, Right + BoxOffset + BoxWidth - 2 * 1335 - 150, buttons, 1335, 375);
    placeTwips(CmdCancel, Right + BoxOffset + BoxWidth - 1335, buttons, 1335, 375);
}

FrmPrintSettings *FrmPrintSettings::instance()
{
    return s_instance;
}

FrmPrintSettings *FrmPrintSettings::open(QWidget *parent, const QString &exportCardIds)
{
    return openCardListWindow(s_instance, parent, exportCardIds);
}

PrintOptions FrmPrintSettings::readOptions() const
{
    PrintOptions o;
    readSelection(o);
    o.groupSize = PrintOptions::readNumber(CmbGroup->currentText(), 0);
    o.black = CmbColor->currentIndex() != 0;
    o.quality = PrintOptions::readNumber(CmbQuality->currentText(), 3);
    o.cardsPerPage = PrintOptions::readNumber(CmbCardsPerPage->currentText(), 15);
    // More empty lines than a card could show only slow the run down.
    o.addEnters = qBound(0, PrintOptions::readNumber(CmbAddEnters->currentText(), 0), 200);
    o.scaleA = PrintOptions::readScale(CmbScale[1]->currentText());
    o.scaleB = PrintOptions::readScale(CmbScale[0]->currentText());
    o.detail = ChkDetail->isChecked();
    return o;
}

std::unique_ptr<PageTarget> FrmPrintSettings::choosePrinter()
{
    // A test answers with the path of a PDF file, or nothing for a cancelled dialog; a map
    // {"printer": path} chooses a printer that writes that file.
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), QString(), 0, QStringLiteral("QPrintDialog")},
                          &answer)) {
        const QString printerFile = answer.toMap().value(QStringLiteral("printer")).toString();
        if (!printerFile.isEmpty()) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFileName(printerFile);
            return std::make_unique<PrinterPageTarget>(std::move(printer));
        }
        const QString path = answer.toString();
        if (path.isEmpty())
            return nullptr;
        return std::make_unique<PdfPageTarget>(path);
    }

    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setDocName(QStringLiteral("Morvik Quendal"));
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer->setOutputFileName(QDir::home().filePath(QStringLiteral("Morvik Quendal cards.pdf")));
    QPrintDialog dialog(printer.get(), this);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return std::make_unique<PdfPageTarget>(printer->outputFileName(), printer->pageLayout().pageSize());
    return std::make_unique<PrinterPageTarget>(std::move(printer));
}

void FrmPrintSettings::CmdPrint_Click()
{
    if (m_running)
        return;
    const PrintOptions options = readOptions();
    Selection selection = selectCards(options);
    switch (selection.outcome) {
    case Selection::NoList:
        return;
    case Selection::ReadFailed:
    case Selection::BadRange:
        ShowMsgBox(QStringLiteral("Error!"), 0, QString());
        return;
    case Selection::NoCards:
        ShowMsgBox(GetLangText(QStringLiteral("printnothing")), 0, QString());
        return;
    case Selection::Ready:
        break;
    }
    const QString detailLine = DetailLine(options.detail, appState().LibraryName, appState().UserName);

    m_running = true;
    CmdPrint->setEnabled(false);
    PrintRun run(options, std::move(selection.cards), selection.first, selection.last, appState().LibraryId(),
                 detailLine);

    // Owned by this window, the progress window stays above it. It shows once the printer is
    // chosen: shown before, it would wait unseen under the print dialog.
    auto progress = std::make_unique<FrmProgress>(this);
    progress->Label1->setText(GetLangText(QStringLiteral("%178%")));
    progress->setPValue(0);

    PrintRun::Result result = PrintRun::Cancelled;
    QString note; // the print system's words on a job that failed or waits
    // A PDF file that cannot be written: which file, and why.
    const WriteWatch watch;
    if (std::unique_ptr<PageTarget> target = choosePrinter()) {
        progress->show();
        letEventsRun();
        run.jobStarting = [&](PrintSide side) {
            progress->Label1->setText(
                GetLangText(side == PrintSide::B ? QStringLiteral("%178%") : QStringLiteral("%179%")));
            progress->setPValue(0);
            progress->show();
            letEventsRun();
        };
        run.pageDone = [&](int page, int pages) {
            progress->setPValue(int(std::nearbyint(100.0 * page / pages)));
            progress->Label1->setText(
                InInterfaceDigits(GetLangText(QStringLiteral("%157%")) + QString::number(page) +
                                  GetLangText(QStringLiteral("%11%")) + QString::number(pages) +
                                  GetLangText(QStringLiteral("%12%"))));
            letEventsRun();
            return !FrmProgress::ProgressCancelled;
        };
        run.betweenJobs = [&](bool sideBWaits) {
            progress->hide();
            if (!sideBWaits) {
                ShowMsgBox(GetLangText(QStringLiteral("%154%")), 0, QString());
                return true;
            }
            // Sheets still in the queue cannot be turned over yet.
            return ShowMsgBox(withNote(GetLangText(QStringLiteral("printwaitsideb")), target->jobNote()), 1,
                              QString()) == 1;
        };
        result = run.run(*target);
        note = target->jobNote();
    }
    progress.reset();
    m_running = false;
    CmdPrint->setEnabled(true);

    if (result == PrintRun::Failed) {
        ShowMsgBox(WithWriteFailure(withNote(GetLangText(QStringLiteral("printfailed")), note), watch), 0,
                   QString());
        return;
    }
    if (result == PrintRun::Waiting)
        ShowMsgBox(withNote(GetLangText(QStringLiteral("printwaiting")), note), 0, QString());
    close();
}
