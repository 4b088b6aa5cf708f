#pragma once

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class FrmMain;
class RunningCopy;

// The splash window: the program's first window. Its load step prepares what needs no database
// (data folder, running copy, command line, splash picture); one second later its timer opens
// the database, reads the global values and shows the main window.
class FrmFlash : public QWidget
{
    Q_OBJECT
public:
    enum class Outcome { Waiting, Ended, Movie, Repair };

    explicit FrmFlash(const QStringList &arguments, QWidget *parent = nullptr);
    ~FrmFlash() override;

    // The load step; Waiting means the timer will go on with start-up.
    Outcome load();
    void DefaultParameters();
    // The colours of boxes 0..10 and of the disabled cards, as Windows colour values.
    static const QList<qint64> &defaultChartColors();
    void loadflash();
    // Opens the database and reads the global values; false when it cannot be opened.
    bool LoadDatavalues();
    // The timer step; returns the main window, or nullptr when the program ends.
    FrmMain *timerStep();

    QLabel *Image1 = nullptr;
    QTimer Timer1;

    // The home and program folders the data folder is chosen from (tests point them elsewhere).
    QString homeFolder;
    QString programFolder;

    // The lock that tells a second copy this one runs; kept for the whole run.
    static RunningCopy *runningCopy();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The data folder, and this copy's lock in it (whether taken or not), looked for aside; false
    // when the user ended the start while it waited.
    bool findDataFolder();
    void applyDataFolder(const QString &folder);
    void endProgram(int code);
    void writeGlobalDefaults();

    QStringList m_arguments;
    QPixmap m_builtIn;
};
