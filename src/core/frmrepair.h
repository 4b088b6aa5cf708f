#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;

// The repair window: two seconds after it shows it compacts the database, and 200 ms later it
// ends the program; the user starts it again.
class FrmRepair : public QDialog
{
    Q_OBJECT
public:
    explicit FrmRepair(QWidget *parent = nullptr);

    // Compacts the database file in place. The compacted copy is checked (integrity, the same
    // tables and indexes, the same rows in every table) before it replaces the file, and the
    // replacement is one atomic rename: the file always holds either the old or the new whole
    // database. On failure the "Notice" box shows why and the database file is left as it was.
    static bool CompactDatabase(const QString &databasePath);
    // The same without the message box: "" on success, else what went wrong.
    static QString compact(const QString &databasePath);

    // The scratch file of the compaction, beside the database.
    static constexpr const char *ScratchName = "Compact.mdb";

    QLabel *Label1 = nullptr;
    QTimer Timer1; // 2000 ms: compact
    QTimer Timer2; // 200 ms: end the program

    // The two timer steps (called by the timers; tests call them directly).
    void timer1Tick();
    void timer2Tick();

    // Whether Timer2 ends the program (tests keep it running).
    bool endsProgram = true;
    bool compacted() const { return m_compacted; }

private:
    bool m_compacted = false;
};
