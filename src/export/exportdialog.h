#pragma once

#include "core/namedcontrols.h"

#include <QDialog>

// A modal export window with a run that may take a while: closing the window while the run goes
// only asks the run to stop (and to write nothing); the window closes once the run has ended.
class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    bool isRunning() const { return m_running; }

protected:
    explicit ExportDialog(QWidget *parent);

    // Shows the window modal, centred; a test answers it through the question seam (Modal, the
    // window's object name) by calling on the window it gets, or not (Cancel).
    static void showModal(ExportDialog &window);

    void closeEvent(class QCloseEvent *event) override;
    void reject() override;

    bool m_running = false;
    bool m_stop = false; // asked for while the run goes
};
