#include "toolkitlanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLibraryInfo>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOption>
#include <QTranslator>

namespace {
QPointer<QTranslator> g_translator; // the toolkit's own
QPointer<QTranslator> g_supplement; // ours, for what the toolkit's lacks
bool g_rightToLeft = false;         // the toolkit's translation reads right to left
QString g_code;

// The toolkit's English texts that its translation lacks, where it uses them, and the interface
// text keys that give them.
struct Supplied
{
    const char *context;
    const char *english;
    const char *key;
};
const Supplied SuppliedTexts[] = {
    // The kind of an entry of a file list.
    {"QAbstractFileIconProvider", "Folder", "toolkitfolder"},
    {"QAbstractFileIconProvider", "File", "toolkitfile"},
    {"QAbstractFileIconProvider", "Drive", "toolkitdrive"},
    // The print window's choice of pages by their numbers, and of printing on both sides.
    {"QPrintSettingsOutput", "Pages", "toolkitpages"},
    {"QPrintSettingsOutput", "Off", "toolkitoneside"},
    {"QPrintSettingsOutput", "Long side binding", "toolkitlongside"},
    {"QPrintSettingsOutput", "Short side binding", "toolkitshortside"},
};

QString suppliedKey(const char *context, const char *english)
{
    return QLatin1String(context) + QLatin1Char('\x1f') + QString::fromUtf8(english);
}

// Answers only the texts it holds, which never change once made: the file windows ask from
// their own thread.
class SupplementTranslator : public QTranslator
{
public:
    SupplementTranslator(QHash<QString, QString> texts, QObject *parent)
        : QTranslator(parent), m_texts(std::move(texts))
    {}
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return context && source ? m_texts.value(suppliedKey(context, source)) : QString();
    }
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    const QHash<QString, QString> m_texts;
};

// Translators are asked last installed first: the supplement goes in first, so that it is
// asked only where the toolkit's own has nothing.
void installSupplementUnder(QTranslator *supplement)
{
    if (g_supplement) {
        QCoreApplication::removeTranslator(g_supplement);
        delete g_supplement;
    }
    if (!supplement)
        return;
    if (g_translator)
        QCoreApplication::removeTranslator(g_translator);
    QCoreApplication::installTranslator(supplement);
    g_supplement = supplement;
    if (g_translator)
        QCoreApplication::installTranslator(g_translator);
}

// Whether the letter after a caption's "&" joins a letter beside it, as Persian letters do: an
// underline drawn under it alone would cut it from its word, and it would take its isolated form.
bool accessKeyInJoinedWord(const QString &text)
{
    const auto joins = [](QChar c) {
        const QChar::JoiningType j = c.joiningType();
        return j == QChar::Joining_Dual || j == QChar::Joining_Right || j == QChar::Joining_Left ||
               j == QChar::Joining_Causing;
    };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i; // a literal "&"
            continue;
        }
        if (!joins(text.at(i + 1)))
            return false;
        const bool before = i > 0 && joins(text.at(i - 1));
        const bool after = i + 2 < text.size() && joins(text.at(i + 2));
        return before || after;
    }
    return false;
}

QString captionOf(const QStyleOption *option, const QWidget *widget)
{
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
        return button->text;
    if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
        return item->text;
    if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option))
        return tab->text;
    if (const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option))
        return box->text;
    if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option))
        return tool->text;
    if (widget)
        return widget->property("text").toString(); // a label with a buddy
    return QString();
}

// Access keys are underlined except inside a joined word: the key still works, the word stays whole.
class JoinedWordsStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_UnderlineShortcut && accessKeyInJoinedWord(captionOf(option, widget)))
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        if ((flags & Qt::TextShowMnemonic) && accessKeyInJoinedWord(text))
            flags = (flags & ~Qt::TextShowMnemonic) | Qt::TextHideMnemonic;
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
    }
};

// A menu or a box draws its texts with the painter's direction, which is the application's, so a
// right-to-left menu of a left-to-right application would still align its texts to the left, and
// a check box's text that ends in Latin ("... MP3") would read left to right.
class OwnDirectionStyle : public JoinedWordsStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // A combo box's list draws its entries as menu items whose option says nothing of the
        // box's direction.
        QStyleOptionMenuItem entry;
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && element == CE_MenuItem && qobject_cast<const QComboBox *>(widget)) {
            entry = *item;
            entry.direction = widget->layoutDirection();
            option = &entry;
        }
        const Qt::LayoutDirection before = painter->layoutDirection();
        painter->setLayoutDirection(option->direction);
        QProxyStyle::drawControl(element, option, painter, widget);
        painter->setLayoutDirection(before);
    }
};

class MenuDirectionFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polished before its first popup works out its size and place.
        if (event->type() != QEvent::Polish)
            return false;
        if (qobject_cast<QCheckBox *>(watched) || qobject_cast<QRadioButton *>(watched) ||
            qobject_cast<QComboBox *>(watched)) {
            auto *box = static_cast<QWidget *>(watched);
            if (box->layoutDirection() == Qt::RightToLeft && box->style() != m_style)
                box->setStyle(ownDirectionStyle());
            return false;
        }
        // A drop-down list is a window of its own: it reads in its box's direction, as wide as
        // its entries need.
        if (auto *list = qobject_cast<QWidget *>(watched);
            list && list->isWindow() && qobject_cast<QComboBox *>(list->parentWidget())) {
            if (list->parentWidget()->layoutDirection() == Qt::RightToLeft &&
                !list->testAttribute(Qt::WA_SetLayoutDirection))
                list->setLayoutDirection(Qt::RightToLeft);
            return false;
        }
        auto *menu = qobject_cast<QMenu *>(watched);
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!menu && !dialog)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        const QWidget *owner = window->parentWidget();
        // A dialog of the toolkit speaks the interface language, whichever window opened it.
        const bool ownerRightToLeft = owner && owner->layoutDirection() == Qt::RightToLeft;
        if (!window->testAttribute(Qt::WA_SetLayoutDirection) &&
            (ownerRightToLeft || (dialog && g_rightToLeft)))
            window->setLayoutDirection(Qt::RightToLeft);
        if (menu && menu->layoutDirection() == Qt::RightToLeft && menu->style() != m_style)
            menu->setStyle(ownDirectionStyle());
        return false;
    }

private:
    OwnDirectionStyle *ownDirectionStyle()
    {
        if (!m_style) {
            m_style = new OwnDirectionStyle;
            m_style->setParent(this);
        }
        return m_style;
    }

    QPointer<OwnDirectionStyle> m_style;
};
} // namespace

void UseToolkitLanguage(const QString &code)
{
    g_code = code;
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    // Each window takes the direction of the interface language itself; a right-to-left
    // translation of the toolkit must not turn the whole application.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    g_rightToLeft = false;
    installSupplementUnder(nullptr); // the texts of the language before
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
    }
    if (code.isEmpty() || code == QLatin1String("en"))
        return;
    auto *translator = new QTranslator(app);
    // "qt_" gathers the translations of every module (the base, multimedia, ...).
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if ((translator->load(QStringLiteral("qt_") + code, folder) ||
         translator->load(QStringLiteral("qtbase_") + code, folder)) &&
        QCoreApplication::installTranslator(translator)) {
        g_translator = translator;
        g_rightToLeft =
            QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION") == QLatin1String("RTL");
    } else {
        delete translator;
    }
}

void SupplyToolkitTexts(const std::function<QString(const QString &key)> &textOf)
{
    auto *app = QCoreApplication::instance();
    // English needs none: the toolkit speaks it.
    if (!app || !textOf || g_code.isEmpty() || g_code == QLatin1String("en")) {
        installSupplementUnder(nullptr);
        return;
    }
    QHash<QString, QString> texts;
    for (const Supplied &s : SuppliedTexts) {
        const QString text = textOf(QLatin1String(s.key));
        if (!text.isEmpty())
            texts.insert(suppliedKey(s.context, s.english), text);
    }
    installSupplementUnder(texts.isEmpty() ? nullptr : new SupplementTranslator(std::move(texts), app));
}

QLocale languageLocale(const QString &code)
{
    const QLocale system;
    if (code.isEmpty() || QLocale::languageToCode(system.language()) == code)
        return system;
    const QLocale chosen(code);
    return chosen.language() == QLocale::C ? system : chosen;
}

QLocale toolkitLocale()
{
    return languageLocale(g_code);
}

void FollowWidgetDirectionInPopups()
{
    static QPointer<MenuDirectionFilter> installed;
    auto *app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new MenuDirectionFilter(app);
    app->installEventFilter(installed);
}

void KeepJoinedWordsWhole()
{
    static QPointer<QStyle> installed;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || installed)
        return;
    installed = new JoinedWordsStyle;
    QApplication::setStyle(installed);
}
