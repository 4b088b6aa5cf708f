#include "numberboxes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
const char *const NumberBoxProperty = "quendalNumberBox";

bool takesNumbers(const QValidator *validator)
{
    return qobject_cast<const QIntValidator *>(validator) ||
           qobject_cast<const QDoubleValidator *>(validator);
}

bool needsConverting(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && (c.isDigit() || NumberBoxes::latinDigits(QString(c)) != QString(c)))
            return true;
    }
    return false;
}

class TypedDigitsFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!needsConverting(key->text()) || !NumberBoxes::isNumberBox(watched))
                return false;
            QKeyEvent converted(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                key->nativeVirtualKey(), key->nativeModifiers(),
                                NumberBoxes::latinDigits(key->text()), key->isAutoRepeat(),
                                ushort(key->count()));
            QCoreApplication::sendEvent(watched, &converted);
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            auto *input = static_cast<QInputMethodEvent *>(event);
            if (!needsConverting(input->commitString()) || !NumberBoxes::isNumberBox(watched))
                return false;
            QInputMethodEvent converted(input->preeditString(), input->attributes());
            converted.setCommitString(NumberBoxes::latinDigits(input->commitString()),
                                      input->replacementStart(), input->replacementLength());
            QCoreApplication::sendEvent(watched, &converted);
            return true;
        }
        return false;
    }
};
} // namespace

namespace NumberBoxes {

void install()
{
    static QObject *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new TypedDigitsFilter(qApp);
    qApp->installEventFilter(filter);
}

void mark(QWidget *box)
{
    if (!box)
        return;
    box->setProperty(NumberBoxProperty, true);
    install();
}

bool isNumberBox(const QObject *control)
{
    if (!control)
        return false;
    if (qobject_cast<const QAbstractSpinBox *>(control) || control->property(NumberBoxProperty).toBool())
        return true;
    if (auto *edit = qobject_cast<const QLineEdit *>(control)) {
        if (takesNumbers(edit->validator()))
            return true;
        // The line of a spin box or of a combo box.
        const QObject *holder = edit->parent();
        return (qobject_cast<const QAbstractSpinBox *>(holder) || qobject_cast<const QComboBox *>(holder)) &&
               isNumberBox(holder);
    }
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->isEditable() && takesNumbers(combo->validator());
    return false;
}

QString latinDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x80)
            continue;
        if (c.isDigit() && c.digitValue() >= 0)
            c = QChar(char16_t(u'0' + c.digitValue()));
        else if (c.unicode() == 0x066B) // ARABIC DECIMAL SEPARATOR
            c = QLatin1Char('.');
        else if (c.unicode() == 0x066C || c.unicode() == 0x060C) // ARABIC THOUSANDS SEPARATOR, COMMA
            c = QLatin1Char(',');
    }
    return out;
}

} // namespace NumberBoxes
