#include "frmchart.h"

#include "chartcolor.h"
#include "diagram.h"
#include "reportlist.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/formsize.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/windowlook.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStyle>
#include <QTreeView>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
QPointer<FrmChart> s_instance;

constexpr int Views = 3;
constexpr int BoxLevels = 7;
constexpr double DiagramHeight = 315;
constexpr double PanelTop = 600;
constexpr double LabelRow = 240; // one row of the labels under the box chart

int px(double twips)
{
    return twipsToPixels(twips);
}

QChartView *chartView(QWidget *panel, const QString &name)
{
    auto *chart = new QChart;
    const QColor back = appState().FormBackColor.isValid() ? appState().FormBackColor
                                                           : panel->palette().color(QPalette::Window);
    chart->setBackgroundBrush(back);
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The count axis writes its numbers in the interface language's digits (its label format is
    // "%.0f": a localised "%d" writes no label at all).
    QLocale digits = interfaceLocale();
    digits.setNumberOptions(QLocale::OmitGroupSeparator);
    chart->setLocale(digits);
    chart->setLocalizeNumbers(true);
    auto *view = new QChartView(chart, panel);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setBackgroundBrush(back);
    return view;
}

QLabel *boxLabel(QWidget *strip, const QString &name, int index, const QColor &colour)
{
    auto *l = new QLabel(strip);
    l->setObjectName(name);
    l->setProperty("index", index);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// In the interface language's digits, as the box names beside it.
QString countText(int n)
{
    return n == 0 ? QString() : interfaceLocale().toString(n);
}

// Places a rectangle given in twips inside parent, mirrored when parent lies right to left.
void place(QWidget *w, const QWidget *parent, QRect r)
{
    w->setGeometry(QStyle::visualRect(parent->layoutDirection(), parent->rect(), r));
}
} // namespace

FrmChart::FrmChart(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmChart"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report"));
    s_instance = this;

    CmbChart = new QComboBox(this);
    CmbChart->setObjectName(QStringLiteral("CmbChart"));
    CmbFlashcard = new QComboBox(this);
    CmbFlashcard->setObjectName(QStringLiteral("CmbFlashcard"));
    CmbBox = new QComboBox(this);
    CmbBox->setObjectName(QStringLiteral("CmbBox"));
    CmbBox->hide();
    for (QComboBox *c : {CmbChart, CmbFlashcard, CmbBox})
        c->setFont(tahomaFont(9.75));
    CmdSetting = new QPushButton(this);
    CmdSetting->setObjectName(QStringLiteral("CmdSetting"));
    CmdSetting->setText(QStringLiteral("\u2630"));
    nameByToolTip(CmdSetting, QStringLiteral("Tag filter")); // a symbol alone
    CmdSetting->hide();
    LblPrompt = new QLabel(this);
    LblPrompt->setObjectName(QStringLiteral("LblPrompt"));
    LblPrompt->setFont(tahomaFont(9));

    MnuSetting = new QMenu(this);
    MnuSetting->setObjectName(QStringLiteral("MnuSetting"));
    MnuSelectLabel = MnuSetting->addAction(QStringLiteral("Select Tag"));
    MnuSelectLabel->setObjectName(QStringLiteral("MnuSelectLabel"));
    MnuDisableSelect = MnuSetting->addAction(QStringLiteral("Disable Selection"));
    MnuDisableSelect->setObjectName(QStringLiteral("MnuDisableSelect"));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    MSChart1 = chartView(Picture1, QStringLiteral("MSChart1"));
    MSChart1->viewport()->installEventFilter(this);
    Picture5 = new QWidget(Picture1);
    Picture5->setObjectName(QStringLiteral("Picture5"));
    for (int r = 0; r <= 10; ++r) {
        LblBox << boxLabel(Picture5, QStringLiteral("LblBox"), r, QColor(0x80, 0x80, 0x00));
        LblBox2 << boxLabel(Picture5, QStringLiteral("LblBox2"), r, Qt::black);
    }

    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    MSChart2 = chartView(Picture2, QStringLiteral("MSChart2"));

    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    makeList();

    Diagram1 = new Diagram(this);

    Timer1.setInterval(4000);
    connect(&Timer1, &QTimer::timeout, this, &FrmChart::Timer1_Timer);
    connect(CmbChart, &QComboBox::activated, this, &FrmChart::CmbChart_Click);
    connect(CmbFlashcard, &QComboBox::activated, this, &FrmChart::CmbFlashcard_Click);
    connect(CmbBox, &QComboBox::activated, this, &FrmChart::CmbBox_Click);
    connect(CmdSetting, &QPushButton::clicked, this, [this] { popupMenuBelow(MnuSetting, CmdSetting); });
    connect(MnuSelectLabel, &QAction::triggered, this, &FrmChart::MnuSelectLabel_Click);
    connect(MnuDisableSelect, &QAction::triggered, this, &FrmChart::MnuDisableSelect_Click);
    connect(MSChart1->chart(), &QChart::plotAreaChanged, this, &FrmChart::placeBoxLabels);
    connect(MSChart2->chart(), &QChart::plotAreaChanged, this, &FrmChart::labelDays);

    Form_Load();
    Timer1.start();
}

FrmChart::~FrmChart() = default;

FrmChart *FrmChart::instance()
{
    return s_instance;
}

FrmChart *FrmChart::open(QWidget *parent)
{
    if (s_instance && !s_instance->isVisible())
        delete s_instance.data(); // closed just now, waiting for its deletion
    if (!s_instance)
        new FrmChart(parent);
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

FrmChart::CardListOpener &FrmChart::cardListOpener()
{
    static CardListOpener opener;
    return opener;
}

void FrmChart::Form_Load()
{
    ClampSizeProc(this);
    applyFormBackColor(this);
    LstFlashCard->setAccessibleName(GetLangText(QStringLiteral("%114%")));
    // The charts take the focus: a screen reader hears which chart it is, and the box chart's
    // columns as words (LoadChart1).
    MSChart1->setAccessibleName(GetLangText(QStringLiteral("%230%")));
    MSChart2->setAccessibleName(GetLangText(QStringLiteral("%127%")));

    // The box chart: not yet due at the foot of each column, due now above it.
    auto *series = new QStackedBarSeries;
    auto *notDue = new QBarSet(GetLangText(QStringLiteral("chartnotdue")));
    auto *due = new QBarSet(GetLangText(QStringLiteral("chartdue")));
    notDue->setColor(QColor(0x5B, 0x8D, 0xD6));
    due->setColor(QColor(0x80, 0x80, 0x00));
    // Right to left the columns run from the right edge: the categories are laid in reverse.
    const bool rtl = appState().isRightToLeft();
    QStringList categories;
    for (int r = 1; r <= 10; ++r) {
        *notDue << 0;
        *due << 0;
        const QString name = boxName(r);
        if (rtl)
            categories.prepend(name);
        else
            categories << name;
    }
    series->append(notDue);
    series->append(due);
    QChart *chart = MSChart1->chart();
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTruncateLabels(false);
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, rtl ? Qt::AlignRight : Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The progress chart's nine names stand in a column beside the plot: in a row under it they
    // would be cut short in a small window.
    QLegend *names = MSChart2->chart()->legend();
    names->setAlignment(rtl ? Qt::AlignLeft : Qt::AlignRight);
    MSChart2->chart()->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);

    for (const char *key : {"%230%", "%127%", "%114%"})
        CmbChart->addItem(GetLangText(QLatin1String(key)));
    for (int i = 1; i <= BoxLevels; ++i)
        CmbBox->addItem(boxName(i));
    CmbBox->setCurrentIndex(0);

    ApplyLanguage(this, QStringLiteral("FrmChart"));
    QStringList headers;
    for (int c = 0; c < ReportList::Columns; ++c)
        headers << GetLangText(ReportList::headerKey(c));
    m_list->setHeaderTexts(headers);
    resize(px(12570), px(10830));
    centreOnScreen(this);
    fillGroups();

    CmbChart->setCurrentIndex(0);
    CmbChart_Click();
}

void FrmChart::fillGroups()
{
    CmbFlashcard->clear();
    GroupIds.clear();
    CmbFlashcard->addItem(GetLangText(QStringLiteral("%233%")));
    GroupIds << 0;
    try {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT id, groupname FROM [group] WHERE libraryid=? ORDER BY sortnumber"),
            {appState().LibraryId()});
        while (q.next()) {
            CmbFlashcard->addItem(q.value(1).toString());
            GroupIds << q.value(0).toLongLong();
        }
    } catch (const DbError &) {
        // The window still charts all cards.
    }
    // The list starts on all the cards, which it charts, rather than blank.
    CmbFlashcard->setCurrentIndex(0);
}

int FrmChart::selectedGroup() const
{
    const int k = CmbFlashcard->currentIndex();
    return k >= 1 && k < GroupIds.size() && GroupIds.at(k) >= 1 ? int(GroupIds.at(k)) : 0;
}

CardFilter FrmChart::groupPart(const QString &column) const
{
    const int group = selectedGroup();
    return group > 0 ? CardFilter::group(group, column) : CardFilter();
}

CardFilter FrmChart::cardFilter() const
{
    CardFilter f = groupPart();
    if (!SelectedLabels.isEmpty())
        f += CardFilter::labels(SelectedLabels);
    return f;
}

void FrmChart::showPanel(QWidget *panel)
{
    for (QWidget *p : {Picture1, Picture2, Picture3})
        p->setVisible(p == panel);
}

void FrmChart::CmbChart_Click()
{
    switch (CmbChart->currentIndex()) {
    case 0:
    case 1:
        CmbBox->setVisible(CmbChart->currentIndex() == 1);
        CmdSetting->hide();
        SelectedLabels.clear();
        LblPrompt->clear();
        if (CmbChart->currentIndex() == 0)
            LoadChart1();
        else
            LoadChart2(ProgressCounts::Days);
        break;
    case 2:
        CmbBox->hide();
        CmdSetting->show();
        CmbFlashcard->show();
        LoadFlashCard(QStringLiteral(" order by flashcardnumber "));
        break;
    default:
        return;
    }
    setactiveflashcards();
    noteRefreshed();
}

void FrmChart::CmbFlashcard_Click()
{
    CmbChart_Click();
}

void FrmChart::CmbBox_Click()
{
    LoadChart2(ProgressCounts::Days);
}

void FrmChart::MnuSelectLabel_Click()
{
    SelectedLabels = ChooseLabels(SelectedLabels, 0, this);
    QString prompt;
    try {
        prompt = Database::GetLabelNames(SelectedLabels);
    } catch (const DbError &) {
    }
    LblPrompt->setText(prompt.isEmpty() ? QString()
                                        : isolateDirection(QLatin1Char('{') + prompt + QLatin1Char('}')));
    CmbChart_Click();
}

void FrmChart::MnuDisableSelect_Click()
{
    SelectedLabels.clear();
    LblPrompt->clear();
    CmbChart_Click();
}

void FrmChart::LoadChart1()
{
    showPanel(Picture1);
    try {
        m_chartCounts = BoxCounts::read(appState().LibraryId(), groupPart(), SerialDate::now());
    } catch (const DbError &) {
        return; // the chart keeps its last numbers
    }
    auto *series = static_cast<QStackedBarSeries *>(MSChart1->chart()->series().constFirst());
    QBarSet *notDue = series->barSets().at(0);
    QBarSet *due = series->barSets().at(1);
    int top = 0;
    QStringList columns;
    const QLocale locale = interfaceLocale();
    for (int r = 1; r <= 10; ++r) {
        const int total = m_chartCounts.total[size_t(r)];
        const int dueNow = m_chartCounts.due[size_t(r)];
        LblBox2[r]->setText(countText(total));
        LblBox[r]->setText(countText(dueNow));
        const int column = appState().isRightToLeft() ? 10 - r : r - 1;
        notDue->replace(column, total - dueNow);
        due->replace(column, dueNow);
        top = qMax(top, total);
        columns << GetLangText(QStringLiteral("chartcolumn"))
                       .arg(boxName(r), locale.toString(total), locale.toString(dueNow));
    }
    MSChart1->setAccessibleDescription(columns.join(QLatin1Char(' ')));
    auto *y = static_cast<QValueAxis *>(MSChart1->chart()->axes(Qt::Vertical).constFirst());
    // Whole steps: small counts would otherwise be labelled 0, 0, 1, 1, 2.
    const BoxCounts::Axis axis = BoxCounts::axisFor(top);
    y->setRange(0, axis.top);
    y->setTickCount(axis.top / axis.step + 1);
    y->setMinorTickCount(0);
}

void FrmChart::LoadChart2(int days)
{
    showPanel(Picture2);
    const int level = qMax(0, CmbBox->currentIndex());
    try {
        m_progress = m_progressCounts.read(appState().LibraryId(), selectedGroup(), SerialDate::today());
    } catch (const DbError &) {
        return;
    }
    // Built hidden, so the chart is never drawn half filled.
    MSChart2->setUpdatesEnabled(false);
    QChart *chart = MSChart2->chart();
    chart->removeAllSeries();
    // A chart gives up an axis it removes: the axis is deleted here.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    const bool rtl = appState().isRightToLeft();
    const int shown = qBound(0, days, ProgressCounts::Days);
    m_shownDays = shown;
    m_labelledDays.clear();
    // A date under a day, as many as the plot's width has room for (labelDays).
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setRange(-0.5, shown - 0.5);
    x->setStartValue(-0.5);
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    x->setGridLineVisible(false);
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, rtl ? Qt::AlignRight : Qt::AlignLeft);

    int top = 0;
    for (int k = level + 1; k <= 9; ++k) {
        auto *line = new QLineSeries;
        line->setName(boxName(k));
        line->setPen(QPen(chartColor(k), 2.5));
        for (int r = 1; r <= shown; ++r) {
            const int n = m_progress[size_t(r)][size_t(k)];
            line->append(dayPosition(r), n);
            top = qMax(top, n);
        }
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    // The first multiple of 5 that is at least two above the largest count, in steps of 5.
    const int max = (top + 6) / 5 * 5;
    y->setRange(0, max);
    y->setTickCount(6);
    y->setMinorTickCount(0);
    labelDays();
    MSChart2->setUpdatesEnabled(true);
}

QString FrmChart::dayText(int row)
{
    const QDate today = SerialDate::toDate(SerialDate::today());
    return interfaceLocale().toString(today.addDays(row - ProgressCounts::Days), QStringLiteral("d/M"));
}

double FrmChart::dayPosition(int row) const
{
    return appState().isRightToLeft() ? m_shownDays - row : row - 1;
}

void FrmChart::labelDays()
{
    QChart *chart = MSChart2->chart();
    const QList<QAbstractAxis *> axes = chart->axes(Qt::Horizontal);
    auto *x = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.constFirst());
    if (!x || m_shownDays < 1)
        return;
    // A label turned upright takes a line's height along the axis, and a little room each side.
    const double labelWidth = QFontMetricsF(x->labelsFont()).height() * 1.5;
    const QList<int> days =
        ProgressCounts::labelledDays(m_shownDays, chart->plotArea().width() / m_shownDays, labelWidth);
    if (days == m_labelledDays)
        return;
    m_labelledDays = days;
    for (const QString &label : x->categoriesLabels())
        x->remove(label);
    // The labels go in along the axis, left to right.
    QList<int> along = days;
    if (appState().isRightToLeft())
        std::reverse(along.begin(), along.end());
    for (int row : std::as_const(along))
        x->append(dayText(row), dayPosition(row));
}

void FrmChart::setactiveflashcards()
{
    BoxCounts c;
    try {
        c = SelectedLabels.isEmpty() && CmbChart->currentIndex() == 0
                ? m_chartCounts
                : BoxCounts::read(appState().LibraryId(), cardFilter(), SerialDate::now());
    } catch (const DbError &) {
        return; // the bar keeps its last values
    }
    m_nextDue = c.nextDue;
    Diagram1->setvalues(QStringLiteral("all"), c.all);
    Diagram1->setvalues(QStringLiteral("disabled"), c.disabled);
    for (int i = 0; i <= 10; ++i)
        Diagram1->setvalues(QString::number(i), c.bar[size_t(i)]);
    Diagram1->Update();
}

QRectF FrmChart::plotInView() const
{
    // The chart view keeps its scene the size of its viewport, the chart at the origin.
    QChart *chart = MSChart1->chart();
    return chart->mapToScene(chart->plotArea()).boundingRect();
}

int FrmChart::boxAt(int x) const
{
    const QRectF inView = plotInView();
    if (inView.width() <= 0)
        return 0;
    const double along = appState().isRightToLeft() ? inView.right() - x : x - inView.left();
    const double f = along / inView.width() * 10;
    if (f < 0)
        return 0;
    const int box = int(std::floor(f)) + 1;
    // Only the middle half of a column counts.
    if (std::abs(f - std::floor(f) - 0.5) > 0.25 || box >= 10)
        return 0;
    return box;
}

void FrmChart::showBox(int box)
{
    if (box <= 0 || box >= 10)
        return;
    const CardFilter group = groupPart();
    QStringList ids;
    try {
        QSqlQuery q = Database::query(QStringLiteral("SELECT id FROM flashcard WHERE ") + group.sql +
                                          QStringLiteral("boxnumber=? AND disabled=0 AND libraryid=?"),
                                      group.params + QVariantList{box, appState().LibraryId()});
        while (q.next())
            ids << q.value(0).toString();
    } catch (const DbError &) {
        return;
    }
    if (ids.isEmpty()) {
        ListCardIds.clear();
        return;
    }
    ListCardIds = QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    if (const CardListOpener &opener = cardListOpener())
        opener(QStringLiteral("*List"), QStringLiteral(" order by flashcardnumber  "), ListCardIds);
    else
        ShowMsgBox(GetLangText(QStringLiteral("chartnolist")), 0, QString());
}

bool FrmChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LstFlashCard && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
         static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) { // Enter: the keypad's
        openCard(LstFlashCard->currentIndex().row());
        return true;
    }
    if (watched == MSChart1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton)
            showBox(boxAt(int(m->position().x())));
    }
    return QWidget::eventFilter(watched, event);
}

FrmChart::RefreshKey FrmChart::refreshKey() const
{
    RefreshKey k;
    k.view = CmbChart->currentIndex();
    k.level = CmbBox->currentIndex();
    k.group = selectedGroup();
    k.setId = appState().LibraryId();
    k.today = SerialDate::today();
    k.changes = ReportChangeMark::now();
    return k;
}

void FrmChart::noteRefreshed()
{
    m_lastRefresh = refreshKey();
}

void FrmChart::Timer1_Timer()
{
    if (CmbChart->currentIndex() >= 2)
        return;
    // Skipped only when provably nothing the charts read has changed.
    if (m_lastRefresh && m_lastRefresh->changes.isValid() && *m_lastRefresh == refreshKey() &&
        SerialDate::now() <= m_nextDue)
        return;
    CmbChart_Click();
}

void FrmChart::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close(); // as every dialog and tool window
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        placeControls();
}

void FrmChart::placeControls()
{
    const int w = width();
    const int h = height();
    const int comboHeight = CmbChart->sizeHint().height();
    // A view name longer than the chooser (Persian's) widens it and moves the rest along.
    const int more = qMax(0, CmbChart->sizeHint().width() - px(1935));
    place(CmbChart, this, QRect(px(120), px(120), px(1935) + more, comboHeight));
    place(CmbFlashcard, this, QRect(px(2100) + more, px(120), px(3555), comboHeight));
    place(CmbBox, this, QRect(px(5700) + more, px(120), px(1215), comboHeight));
    place(CmdSetting, this, QRect(px(5700) + more, px(120), px(375), px(375)));
    place(LblPrompt, this,
          QRect(px(6960) + more, px(120), qMax(0, w - px(120) - px(6960) - more), comboHeight));

    const int top = qMax(px(PanelTop), px(120) + comboHeight + px(120));
    const QRect panel(px(120), top, w - px(240), qMax(0, h - top - px(120) - px(DiagramHeight)));
    for (QWidget *p : {Picture1, Picture2, Picture3})
        place(p, this, panel);
    place(Diagram1, this, QRect(px(120), h - px(120) - px(DiagramHeight), w - px(240), px(DiagramHeight)));

    const int pw = panel.width();
    const int ph = panel.height();
    const int strip = px(2 * LabelRow);
    MSChart1->setGeometry(0, 0, pw, qMax(0, ph - strip));
    Picture5->setGeometry(0, ph - strip, pw, strip);
    MSChart2->setGeometry(0, 0, pw, ph);
    const int buttons = qMax(px(495), CmdCheckAll->sizeHint().height() + px(120));
    LstFlashCard->setGeometry(0, 0, pw, qMax(0, ph - buttons - px(120)));
    Picture4->setGeometry(0, ph - buttons, pw, buttons);
    // The buttons from the leading edge, the ticked count after them.
    int x = px(60);
    const int bh = buttons - px(120);
    for (QPushButton *b : {CmdCheckSelected, CmdCheckAll, CmdAction}) {
        const int bw = b->sizeHint().width();
        place(b, Picture4, QRect(x, px(60), bw, bh));
        x += bw + px(60);
    }
    for (QPushButton *b : {CmdUp, CmdDown}) {
        place(b, Picture4, QRect(x, px(60), bh, bh));
        x += bh + px(60);
    }
    place(LblSelected, Picture4, QRect(x, px(60), qMax(0, pw - x - px(60)), bh));
    placeBoxLabels();
}

void FrmChart::placeBoxLabels()
{
    // Each pair of labels stands under its column of the plot.
    const QRectF inView = plotInView();
    const double column = inView.width() / 10;
    const int row = px(LabelRow);
    for (int r = 1; r <= 10; ++r) {
        const QRect cell(MSChart1->x() + int(inView.left() + column * (r - 1)), 0, int(column), row);
        const QRect mirrored =
            appState().isRightToLeft()
                ? QRect(MSChart1->x() + int(inView.right() - column * r), 0, int(column), row)
                : cell;
        LblBox[r]->setGeometry(mirrored);
        LblBox2[r]->setGeometry(mirrored.translated(0, row));
    }
}
