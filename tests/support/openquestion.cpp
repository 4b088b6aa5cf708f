#include "openquestion.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

OpenQuestion::OpenQuestion()
{
    m_window.setObjectName(QStringLiteral("OpenQuestion"));
    m_window.setModal(true);
    m_window.resize(200, 100);
    m_window.show();
    QTest::qWaitFor([this] { return QApplication::activeModalWidget() == &m_window; }, 2000);
}

OpenQuestion::~OpenQuestion()
{
    m_window.hide();
}

void OpenQuestion::press(QObject *control)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (iface && iface->actionInterface())
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}
