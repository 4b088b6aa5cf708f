#include "screenreaderpaste.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Where the toolkit answers for the program's accessible objects, on its connection to the
// accessibility bus (named so by the toolkit).
const QString &accessiblePath()
{
    static const QString path = QStringLiteral("/org/a11y/atspi/accessible");
    return path;
}

const QString &busConnection()
{
    static const QString name = QStringLiteral("a11y");
    return name;
}

std::function<bool(QWidget *, int)> &pasteInto()
{
    static std::function<bool(QWidget *, int)> p;
    return p;
}

// The box a call names (by the path of its accessible object), when it takes text now; and its id.
QWidget *textBoxAt(const QString &path, QAccessible::Id *id)
{
    // <accessiblePath>/<id>
    const QStringList parts = path.split(QLatin1Char('/'));
    bool ok = false;
    *id = parts.size() == 6 ? parts.at(5).toUInt(&ok) : 0;
    QAccessibleInterface *object = ok ? QAccessible::accessibleInterface(*id) : nullptr;
    // A box below a modal window has no editable text to a screen reader.
    if (!object || !object->isValid() || !object->editableTextInterface())
        return nullptr;
    return qobject_cast<QWidget *>(object->object());
}

// Takes the screen reader's paste: true when it will be made.
bool pasteLater(const QDBusMessage &call)
{
    QAccessible::Id id = 0;
    QWidget *box = textBoxAt(call.path(), &id);
    if (!box || call.arguments().isEmpty() || !pasteInto())
        return false;
    const int position = call.arguments().constFirst().toInt();
    const QString path = call.path();
    QTimer::singleShot(0, box, [path, position] {
        // Looked up again: the box may have gone, or a modal window come over it, meanwhile.
        QAccessible::Id now = 0;
        if (QWidget *still = textBoxAt(path, &now); still && pasteInto())
            pasteInto()(still, position);
    });
    return true;
}

// Takes a screen reader's insert: the toolkit would first make its text as long as the call says,
// however long that is. The text goes to the box's editable text as it came, cut to that length
// when that is shorter.
bool insertText(const QDBusMessage &call)
{
    QAccessible::Id id = 0;
    const QList<QVariant> arguments = call.arguments();
    if (!textBoxAt(call.path(), &id) || arguments.size() < 3)
        return false;
    QAccessibleEditableTextInterface *editable =
        QAccessible::accessibleInterface(id)->editableTextInterface();
    const QString text = arguments.at(1).toString();
    const qsizetype length = arguments.at(2).toLongLong();
    editable->insertText(arguments.at(0).toInt(),
                         length >= 0 && length < text.size() ? text.left(length) : text);
    return true;
}

// Stands in the toolkit's place on the bus, answering the paste and the insert and handing the rest
// on.
class Front : public QDBusVirtualObject
{
public:
    explicit Front(QDBusVirtualObject *toolkit) : QDBusVirtualObject(toolkit), m_toolkit(toolkit) {}

    QString introspect(const QString &path) const override
    {
        return m_toolkit ? m_toolkit->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() == QLatin1String("org.a11y.atspi.EditableText")) {
            if (message.member() == QLatin1String("PasteText")) {
                connection.send(message.createReply(pasteLater(message)));
                return true;
            }
            if (message.member() == QLatin1String("InsertText")) {
                connection.send(message.createReply(insertText(message)));
                return true;
            }
        }
        return m_toolkit && m_toolkit->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> m_toolkit;
};

// Takes the toolkit's place once it has registered its answers.
void standInFront()
{
    QDBusConnection bus(busConnection());
    if (!bus.isConnected())
        return;
    QObject *there = bus.objectRegisteredAt(accessiblePath());
    auto *toolkit = qobject_cast<QDBusVirtualObject *>(there);
    if (!toolkit || dynamic_cast<Front *>(toolkit))
        return;
    bus.unregisterObject(accessiblePath());
    auto *front = new Front(toolkit);
    if (!bus.registerVirtualObject(accessiblePath(), front, QDBusConnection::SubPath)) {
        delete front;
        bus.registerVirtualObject(accessiblePath(), toolkit, QDBusConnection::SubPath);
    }
}

// The toolkit registers its answers right after screen readers are served.
class Activation : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, QCoreApplication::instance(), standInFront);
    }
};

} // namespace

void ScreenReaderPaste::install(std::function<bool(QWidget *, int)> paste)
{
    pasteInto() = std::move(paste);
    static Activation *watching = nullptr;
    if (watching || !QCoreApplication::instance())
        return;
    watching = new Activation;
    QAccessible::installActivationObserver(watching);
    QTimer::singleShot(0, QCoreApplication::instance(), standInFront);
}
