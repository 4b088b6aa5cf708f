#include "frmmorvikdictionary.h"

#include "dictionarylink.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/windowutils.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
QPointer<FrmMorvikDictionary> &openDictionary()
{
    static QPointer<FrmMorvikDictionary> window;
    return window;
}
} // namespace

FrmMorvikDictionary::FrmMorvikDictionary(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmMorvikDictionary"));
    setWindowTitle(LinkWindowTitle);
    resize(twipsToPixels(210), twipsToPixels(210));
}

FrmMorvikDictionary::~FrmMorvikDictionary()
{
    UnhookWindow(this);
}

FrmMorvikDictionary *FrmMorvikDictionary::instance()
{
    return openDictionary();
}

FrmMorvikDictionary *FrmMorvikDictionary::showLinkWindow()
{
    if (!openDictionary()) {
        auto *window = new FrmMorvikDictionary;
        openDictionary() = window;
        // Its socket goes with the run, whatever closes the windows.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                         [window] { UnhookWindow(window); });
        window->load();
    }
    return openDictionary();
}

void FrmMorvikDictionary::load()
{
    hide();
    if (!IsDevelopmentRun())
        HookWindow(this);
}
