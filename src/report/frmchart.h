#pragma once

#include "reportcounts.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class Diagram;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTreeWidget;

// The report window: the open set by box (view 0), over the last thirty days (view 1) and as the
// card report list (view 2), under a group filter and, in view 2, a tag filter, with the box bar
// along its bottom. Modeless; views 0 and 1 follow the study every four seconds.
class FrmChart : public QWidget
{
    Q_OBJECT
public:
    explicit FrmChart(QWidget *parent = nullptr);
    ~FrmChart() override;

    // Shows the window modeless, or brings the open one to the front.
    static FrmChart *open(QWidget *parent);
    static FrmChart *instance();

    // The card list window for a list key, an order and the "*List" id list; false when it could
    // not be shown. Registered by the program's wiring once that window exists.
    using CardListOpener =
        std::function<bool(const QString &listKey, const QString &order, const QString &listCardIds)>;
    static CardListOpener &cardListOpener();

    // The card filter parts of the current choice: the group part alone, and group and tags.
    CardFilter groupPart(const QString &column = QStringLiteral("id")) const;
    CardFilter cardFilter() const;

    // The loaders of the views and the box bar.
    void LoadChart1();
    void LoadChart2(int days);
    void LoadFlashCard(const QString &order);
    void setactiveflashcards();

    // The box under a horizontal position of the box chart (1..9), 0 outside the middle half of
    // a column, on the tenth column or off the plot.
    int boxAt(int x) const;
    // The box chart's plot area in the chart view's coordinates.
    QRectF plotInView() const;
    // Lists the enabled cards of a box in the card list ("*List").
    void showBox(int box);
    // The box chart's numbers as last loaded; the progress table as last loaded.
    const BoxCounts &chartCounts() const { return m_chartCounts; }
    const ProgressCounts::Table &progressTable() const { return m_progress; }

    // "(id,id,...)" of the cards the box chart handed to the card list last; "" when none.
    QString ListCardIds;
    QList<qint64> GroupIds; // the group of each entry of CmbFlashcard from position 1; [0] unused
    QString SelectedLabels;

    QComboBox *CmbChart = nullptr;
    QComboBox *CmbFlashcard = nullptr;
    QComboBox *CmbBox = nullptr;
    QPushButton *CmdSetting = nullptr;
    QLabel *LblPrompt = nullptr;
    QMenu *MnuSetting = nullptr;
    QAction *MnuSelectLabel = nullptr;
    QAction *MnuDisableSelect = nullptr;
    QWidget *Picture1 = nullptr;
    QWidget *Picture2 = nullptr;
    QWidget *Picture3 = nullptr;
    QWidget *Picture4 = nullptr;
    QWidget *Picture5 = nullptr;
    QChartView *MSChart1 = nullptr;
    QChartView *MSChart2 = nullptr;
    QTreeWidget *LstFlashCard = nullptr;
    QLabel *LblSelected = nullptr;
    QList<QLabel *> LblBox;  // 1..10: due now, under each column; [0] stays blank
    QList<QLabel *> LblBox2; // 1..10: total
    Diagram *Diagram1 = nullptr;
    QTimer Timer1;

public slots:
    void CmbChart_Click();
    void CmbFlashcard_Click();
    void CmbBox_Click();
    void MnuSelectLabel_Click();
    void MnuDisableSelect_Click();
    void Timer1_Timer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void fillGroups();
    void showPanel(QWidget *panel);
    void placeControls();
    void placeBoxLabels();
    int selectedGroup() const;
    // What a refresh would read: the choice, the day, the database's changes; a timer refresh
    // with an equal key and no card come due since is skipped.
    struct RefreshKey
    {
        int view = -1;
        int level = 0;
        int group = 0;
        int setId = 0;
        double today = 0;
        ReportChangeMark changes;
        bool operator==(const RefreshKey &) const = default;
    };
    RefreshKey refreshKey() const;
    void noteRefreshed();

    BoxCounts m_chartCounts;
    ProgressCounts m_progressCounts;
    ProgressCounts::Table m_progress{};
    std::optional<RefreshKey> m_lastRefresh;
    double m_nextDue = 0;
};
