#include "exportdialog.h"

#include "core/windowlook.h"
#include "platform/widgets/prompt.h"

#include <QCloseEvent>

ExportDialog::ExportDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{}

void ExportDialog::showModal(ExportDialog &window)
{
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, window.objectName(), QString(), 0, QVariant::fromValue<QObject *>(&window)},
            &answer))
        return;
    window.adjustSize();
    centreOnScreen(&window);
    window.exec();
}

void ExportDialog::reject()
{
    if (m_running) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}

void ExportDialog::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_stop = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
