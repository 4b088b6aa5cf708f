#include "openquestion.h"

#include "hangguard.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

OpenQuestion::OpenQuestion()
{
    m_window.setObjectName(QStringLiteral("OpenQuestion"));
    m_window.setModal(true);
    m_window.resize(200, 100);
    m_window.show();
    (void)QTest::qWaitFor([this] { return QApplication::activeModalWidget() == &m_window; }, HangGuardMs);
}

OpenQuestion::~OpenQuestion()
{
    m_window.hide();
}

bool OpenQuestion::isOpen() const
{
    return QApplication::activeModalWidget() == &m_window;
}

void OpenQuestion::press(QObject *control)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (iface && iface->actionInterface())
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}
