#pragma once

#include "reportcounts.h"
#include "tickedcards.h"
#include "tickedmedia.h"

#include <QList>
#include <QPointer>
#include <QSet>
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
class QTreeView;
class ReportList;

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
    // The progress chart's date under a day (row 1..30), and where the day stands on its axis.
    static QString dayText(int row);
    double dayPosition(int row) const;

    // The card report list: its rows and ticks, the ticked count text, the tick snapshot kept
    // across a reload, the column click and the opening of a row's card.
    ReportList *list() const { return m_list; }
    QString NumSelected() const;
    void GetSort();
    void SetSort();
    void LstFlashCard_ColumnClick(int column);
    void openCard(int row);

    // The operations on the ticked cards (the options menu) and the move of the ticked rows.
    void showOptions(const QPoint &at);
    void DeleteMedia(int side, TickedMedia::Kind kind);
    void InsertSpeech(int side);

    // "(id,id,...)" of the cards the box chart or the options menu handed to the card list last;
    // "" when none.
    QString ListCardIds;
    // "(id,id,...)" of the ticked cards handed to the print, Anki or audio export; "" when none.
    QString ExportCardIds;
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
    QTreeView *LstFlashCard = nullptr;
    QLabel *LblSelected = nullptr;
    QPushButton *CmdCheckSelected = nullptr;
    QPushButton *CmdCheckAll = nullptr;
    QPushButton *CmdAction = nullptr;
    QPushButton *CmdUp = nullptr;
    QPushButton *CmdDown = nullptr;
    QMenu *MnuOption = nullptr;
    QAction *MnuSetBox = nullptr;
    QAction *MnuEnable = nullptr;
    QAction *MnuDisable = nullptr;
    QAction *MnuTestDelay = nullptr;
    QAction *MnuAddLabel = nullptr;
    QAction *MnuRemoveLabel = nullptr;
    QAction *MnuMove = nullptr;
    QAction *MnuDelete = nullptr;
    QAction *MnuResetNumber = nullptr;
    QAction *MnuMp3 = nullptr;
    QAction *mnuMobile = nullptr;
    QAction *MnuPrint = nullptr;
    QAction *MnuList = nullptr;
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
    void CmdCheckAll_Click();
    void CmdCheckSelected_Click();
    void MnuSetBox_Click();
    void MnuEnable_Click();
    void MnuDisable_Click();
    void MnuTestDelay_Click();
    void MnuAddLabel_Click();
    void MnuRemoveLabel_Click();
    void MnuMove_Click();
    void MnuDelete_Click();
    void MnuResetNumber_Click();
    void MnuList_Click();
    void MnuPrint_Click();
    void mnuMobile_Click();
    void MnuMp3_Click();
    void CmdUp_Click();
    void CmdDown_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void fillGroups();
    void showPanel(QWidget *panel);
    void placeControls();
    void placeBoxLabels();
    void labelDays(); // the progress chart's dates, as many as its width has room for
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
    void makeList();
    void makeOptionsMenu();
    void showTicked();
    // The ticked cards' ids, or none after telling the user that nothing is ticked.
    QList<qint64> tickedOrSay();
    bool ask(const QString &question);
    // Runs an operation over `total` cards with the progress window (its text key, the running
    // number every `every` cards) and says when it was cancelled or failed; true when it was done.
    bool withProgress(const QString &key, int every, int total,
                      const std::function<TickedCards::Outcome(const TickedCards::Progress &)> &op);
    void moveTicked(bool up);
    void setTickedDisabled(bool disabled);
    void changeTickedTags(bool add);

    BoxCounts m_chartCounts;
    ProgressCounts m_progressCounts;
    ProgressCounts::Table m_progress{};
    int m_shownDays = 0;
    QList<int> m_labelledDays;
    std::optional<RefreshKey> m_lastRefresh;
    double m_nextDue = 0;
    ReportList *m_list = nullptr;
    QSet<qint64> m_tickSnapshot;
    bool m_busy = false;
};
