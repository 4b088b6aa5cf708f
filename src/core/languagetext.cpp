#include "languagetext.h"

#include "appstate.h"
#include "frmmsgbox.h"
#include "languagefile.h"
#include "pasterefusal.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/richtext/textpicture.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/messagelayout.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/toolkitlanguage.h"
#include "platform/widgets/windowutils.h"
#include "settingsstore.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>

#include <cerrno>
#include <sys/stat.h>

QString LanguageText::value(const QString &key) const
{
    const QString lower = key.toLower();
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i) == lower)
            return m_texts.at(i);
    }
    return key.contains(QLatin1Char('%')) ? QStringLiteral("??") : key;
}

void LanguageText::setValue(const QString &key, const QString &text)
{
    const QString lower = key.toLower();
    const qsizetype i = m_keys.indexOf(lower);
    if (i >= 0) {
        m_texts[i] = text;
        return;
    }
    m_keys.append(lower);
    m_texts.append(text);
}

void LanguageText::clear()
{
    m_keys.clear();
    m_texts.clear();
}

QString GetLangText(const QString &key)
{
    return appState().languageText.value(key);
}

QLocale interfaceLocale()
{
    return languageLocale(appState().Language());
}

QString InInterfaceDigits(const QString &text)
{
    const QLocale locale = interfaceLocale();
    return numbersInDigits(text, locale.zeroDigit().at(0), locale.decimalPoint().at(0));
}

QString interfaceNumber(qint64 number)
{
    return InInterfaceDigits(QString::number(number));
}

QString boxName(int box)
{
    return GetLangText(QStringLiteral("%48%")) + interfaceLocale().toString(box);
}

namespace {
const char *const LanguageWindowProperty = "languageWindow";

// The controls of a window: its descendants, not entering child windows (a menu excepted) nor a
// control that applies its own texts.
void collectControls(QObject *parent, QList<QObject *> &out)
{
    for (QObject *child : parent->children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            if (w->isWindow() && !qobject_cast<QMenu *>(w))
                continue;
            out.append(child);
            if (w->property(LanguageWindowProperty).isValid())
                continue;
        } else {
            out.append(child);
        }
        collectControls(child, out);
    }
}

QObject *findIn(const QList<QObject *> &controls, const QString &name, int index)
{
    for (QObject *o : controls) {
        if (o->objectName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        bool member = false;
        const int memberIndex = o->property("index").toInt(&member);
        // A bare name does not address a member of a control array.
        if (index < 0 ? !member : member && memberIndex == index)
            return o;
    }
    return nullptr;
}

bool hasWritableProperty(const QObject *o, const char *name)
{
    const int i = o->metaObject()->indexOfProperty(name);
    return i >= 0 && o->metaObject()->property(i).isWritable();
}

void setCaption(QObject *control, const QString &caption)
{
    if (hasWritableProperty(control, "Caption"))
        control->setProperty("Caption", caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(caption);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(caption);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setText(caption);
    else if (auto *menu = qobject_cast<QMenu *>(control))
        menu->setTitle(caption);
    else if (auto *box = qobject_cast<QWidget *>(control))
        box->setAccessibleName(caption); // a box shows no caption: the row names it
}

void setToolTip(QObject *control, const QString &tip)
{
    if (auto *w = qobject_cast<QWidget *>(control)) {
        // An icon button is named by its tooltip for assistive technology: the name follows.
        if (!w->accessibleName().isEmpty() && w->accessibleName() == w->toolTip())
            w->setAccessibleName(tip);
        w->setToolTip(tip);
    } else if (auto *action = qobject_cast<QAction *>(control))
        action->setToolTip(tip);
    if (hasWritableProperty(control, "TooltipTitle"))
        control->setProperty("TooltipTitle", QString());
}

bool startsWithAny(const QString &lowerName, std::initializer_list<const char *> prefixes)
{
    for (const char *p : prefixes) {
        if (lowerName.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

// Labels and frames: left-aligned text goes to the right edge. Under a right-to-left direction the
// leading edge is the right one, so a left alignment becomes a leading one (an absolute right
// alignment in a right-to-left label lays wrapped text out wrongly in Qt 6.4).
Qt::Alignment turnedRight(Qt::Alignment a)
{
    if ((a & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) != Qt::AlignLeft)
        return a;
    return a & ~Qt::AlignAbsolute;
}

void turnRightToLeft(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setAlignment(turnedRight(label->alignment()));
        // A wrapped right-to-left line is laid out with the blank at its break, which lies at
        // its left end: the line stands that much too far left and its last letters would be
        // cut off. A margin on the left gives them the room.
        if (label->wordWrap() && !label->property("rightToLeftMargin").toBool()) {
            label->setProperty("rightToLeftMargin", true);
            const QMargins m = label->contentsMargins();
            label->setContentsMargins(m.left() + label->fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 2,
                                      m.top(), m.right(), m.bottom());
        }
    } else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setAlignment(int(turnedRight(Qt::Alignment(group->alignment()))));
    w->setLayoutDirection(Qt::RightToLeft);
}

QObject *findRibbon(QWidget *window)
{
    auto isRibbon = [](const QObject *o) { return o->metaObject()->indexOfMethod("GetTabC(int)") >= 0; };
    if (isRibbon(window))
        return window;
    const auto children = window->findChildren<QObject *>();
    for (QObject *o : children) {
        if (isRibbon(o))
            return o;
    }
    return nullptr;
}

QString ribbonGet(QObject *ribbon, const char *member, int position)
{
    QString text;
    QMetaObject::invokeMethod(ribbon, member, Qt::DirectConnection, Q_RETURN_ARG(QString, text),
                              Q_ARG(int, position));
    return text;
}

void ribbonSet(QObject *ribbon, const char *member, int position, const QString &text)
{
    QMetaObject::invokeMethod(ribbon, member, Qt::DirectConnection, Q_ARG(int, position),
                              Q_ARG(QString, text));
}

void applyRibbonRow(QObject *ribbon, const QString &key, const QString &caption, const QString &tip)
{
    for (int i = 0; i <= 30; ++i) {
        if (ribbonGet(ribbon, "GetTabC", i).compare(key, Qt::CaseInsensitive) == 0) {
            ribbonSet(ribbon, "SetTabC", i, caption);
            QMetaObject::invokeMethod(ribbon, "TabsUpdate", Qt::DirectConnection);
        }
    }
    for (int i = 0; i <= 30; ++i) {
        if (ribbonGet(ribbon, "GetCatC", i).compare(key, Qt::CaseInsensitive) == 0)
            ribbonSet(ribbon, "SetcatC", i, caption);
    }
    for (int i = 0; i <= 90; ++i) {
        if (ribbonGet(ribbon, "GetButC", i).compare(key, Qt::CaseInsensitive) == 0) {
            ribbonSet(ribbon, "SetButC", i, caption);
            if (!tip.isEmpty())
                ribbonSet(ribbon, "SetButT", i, tip);
        }
    }
}

QString languageFolder()
{
    return appState().DataFolder + QStringLiteral("settings/languages/");
}

QString languageFilePath()
{
    const AppState &s = appState();
    const QString name = s.Language() + QStringLiteral(".dat");
    // The code comes from the database: it must name a file of the folder, nothing else.
    if (s.Language().isEmpty() || !IsBareFileName(name))
        return QString();
    return languageFolder() + name;
}
} // namespace

QObject *FindControl(QWidget *window, const QString &name, int index)
{
    if (!window)
        return nullptr;
    QList<QObject *> controls;
    collectControls(window, controls);
    return findIn(controls, name, index);
}

void ApplyLanguage(QWidget *window, const QString &windowName)
{
    if (window)
        window->setProperty(LanguageWindowProperty, windowName);
    else {
        // the filter names come from the table too, and so do the messages of refused pastes and
        // the words in the place of a picture in a text
        FileDialogs::setNameTranslator(qOverload<const QString &>(&GetLangText));
        TextPicture::setNameTranslator(qOverload<const QString &>(&GetLangText));
        TellRefusedPastes();
        InstallProgramMessages();
    }
    const QString path = languageFilePath();
    if (path.isEmpty())
        return;
    const QList<LanguageFile::Row> rows = LanguageFile::read(path);
    if (rows.isEmpty())
        return;

    const QString wanted = windowName.toLower();
    QList<QObject *> controls;
    QObject *ribbon = nullptr;
    if (window) {
        collectControls(window, controls);
        if (wanted == QLatin1String("acpribbon"))
            ribbon = findRibbon(window);
    }

    for (const LanguageFile::Row &row : rows) {
        const QString name = row.window.toLower();
        QString key = row.key;
        const qsizetype bar = row.text.indexOf(QLatin1Char('_'));
        const QString caption = bar < 0 ? row.text : row.text.left(bar);
        const QString tip = bar < 0 ? QString() : row.text.mid(bar + 1);

        if (!window) {
            if (name == QLatin1String("prompt"))
                appState().languageText.setValue(key, caption);
            continue;
        }
        if (wanted == QLatin1String("acpribbon") && name == QLatin1String("acpribbon")) {
            if (ribbon && !key.isEmpty())
                applyRibbonRow(ribbon, key, caption, tip);
            continue;
        }
        if (name != wanted)
            continue;
        if (key.left(3).compare(QLatin1String("frm"), Qt::CaseInsensitive) == 0)
            window->setWindowTitle(caption);

        int index = -1;
        const qsizetype paren = key.indexOf(QLatin1Char('('));
        if (paren >= 0) {
            // One digit only: "CmdBox(10)" addresses member 1.
            const QChar digit = paren + 1 < key.size() ? key.at(paren + 1) : QChar();
            if (digit >= QLatin1Char('0') && digit <= QLatin1Char('9'))
                index = digit.unicode() - '0';
            key = key.left(paren);
        }
        QObject *control = findIn(controls, key, index);
        if (!control)
            continue;
        if (!caption.isEmpty())
            setCaption(control, caption);
        if (!tip.isEmpty())
            setToolTip(control, tip);
    }

    if (!window) {
        // The toolkit's windows take what their own translation lacks from these texts.
        SupplyToolkitTexts([](const QString &key) {
            const QString text = GetLangText(key);
            return text == key ? QString() : text; // a missing key yields itself
        });
        return;
    }
    for (QObject *o : std::as_const(controls))
        nameInWords(qobject_cast<QWidget *>(o));
    if (!appState().isRightToLeft())
        return;
    if (window->isWindow())
        window->setLayoutDirection(Qt::RightToLeft);
    for (QObject *o : std::as_const(controls)) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        const QString lower = w->objectName().toLower();
        if (startsWithAny(lower, {"fra", "lbl", "label"}))
            turnRightToLeft(w);
        else if (startsWithAny(lower, {"tre", "lst"}))
            SetRtlLayout(w);
    }
}

void EnsurePromptTexts()
{
    AppState &s = appState();
    if (s.languageText.Count() > 0)
        return;
    ApplyLanguage(nullptr, QStringLiteral("prompt"));
    if (s.languageText.Count() > 0 || !IsBareFileName(s.Language() + QStringLiteral(".dat")))
        return;
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/settings/languages/") +
                            s.Language() + QStringLiteral(".dat");
    for (const LanguageFile::Row &row : LanguageFile::read(shipped)) {
        if (row.window.compare(QLatin1String("prompt"), Qt::CaseInsensitive) == 0)
            s.languageText.setValue(row.key, row.text);
    }
}

void ChangeInterfaceLanguage(const QString &code)
{
    AppState &s = appState();
    s.SetLanguage(code);
    const LanguageText before = s.languageText;
    s.languageText.clear();
    ApplyLanguage(nullptr, QStringLiteral("prompt"));
    if (s.languageText.Count() == 0)
        s.languageText = before;
    ShowMsgBox(GetLangText(QStringLiteral("%232%")));
}

namespace {
// Kept copies of one language file, each of another edit, before the next edit stays in use.
constexpr int MaxKeptEdits = 99;

QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The digest of an open file; empty when it is larger than a language file can be, or cannot be
// read.
QString fileDigest(QFile &file)
{
    if (file.size() > LanguageFile::MaxSize)
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString plainFileDigest(const QString &path)
{
    QFile file(path);
    return OpenBoundedFile(file, LanguageFile::MaxSize) ? fileDigest(file) : QString();
}

// Keeps the user's edit of a language file beside it, under a name that says whose it is and
// that no language takes ("fa (your edit).dat", then "fa (your edit 2).dat", ...); a copy kept
// before with the same bytes serves again. A link the user put at the name is itself moved to the
// kept name, never read nor copied: what it leads to is the user's and stays as it is. The name
// used, or empty when none could be kept.
QString keepEdit(const QDir &folder, const QString &name, const QString &edited, const QString &editDigest,
                 bool link)
{
    const QFileInfo info(name);
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n <= MaxKeptEdits; ++n) {
        const QString kept = info.completeBaseName() + QLatin1String(" (your edit") +
                             (n > 1 ? QLatin1Char(' ') + QString::number(n) : QString()) + QLatin1Char(')') +
                             extension;
        const QString path = folder.filePath(kept);
        if (link) {
            if (RenameNoReplace(edited, path))
                return kept;
            if (errno != EEXIST)
                return QString();
            continue;
        }
        struct stat taken = {};
        if (::lstat(QFile::encodeName(path).constData(), &taken) != 0)
            return errno == ENOENT && WholeFile::copyFile(edited, path) ? kept : QString();
        if (S_ISREG(taken.st_mode) && !editDigest.isEmpty() && plainFileDigest(path) == editDigest)
            return kept;
    }
    return QString();
}
} // namespace

int installLanguageFiles(const QString &fromFolder, const QString &toFolder, QStringList *keptEdits)
{
    const QDir from(fromFolder);
    const QStringList names = from.entryList({QStringLiteral("*.dat")}, QDir::Files);
    if (names.isEmpty())
        return 0;
    // The folder is the program's own: never one a link on its way leads to.
    if (!WholeFile::makeFolder(toFolder))
        return 0;
    const QDir to(toFolder);
    int copied = 0;
    for (const QString &name : names) {
        if (!IsBareFileName(name))
            continue;
        bool read = false;
        const QByteArray shipped = ReadBoundedFile(from.filePath(name), LanguageFile::MaxSize, &read);
        if (!read)
            continue;
        const QString target = to.filePath(name);
        const QString installedKey = QStringLiteral("installedlanguage:") + name;
        const QString shippedDigest = digest(shipped);
        // The digest of the copy laid last; none where an earlier version laid it.
        const QString laid = GetDataValue(installedKey);
        struct stat entry = {};
        const bool there = ::lstat(QFile::encodeName(target).constData(), &entry) == 0;
        if (there && S_ISLNK(entry.st_mode)) {
            // A link the user put there leads to a copy of the user's own: in use while the
            // program ships the copy it laid, kept beside (as the link) once it ships another.
            // What the program lays is the entry in its folder, never what a link leads to.
            if (laid == shippedDigest)
                continue;
            const QString kept = keepEdit(to, name, target, QString(), true);
            if (kept.isEmpty())
                continue;
            if (keptEdits)
                keptEdits->append(kept);
        } else if (there) {
            QFile existing(target);
            if (!OpenBoundedFile(existing, LanguageFile::MaxSize))
                continue; // a folder, a device or a file far too large there is none of the program's
            const QString had = fileDigest(existing);
            existing.close();
            if (had.isEmpty())
                continue; // too large to be a language file of the program's, or unreadable
            if (had == shippedDigest) {
                if (laid != shippedDigest)
                    SetDataValue(installedKey, shippedDigest);
                continue;
            }
            if (laid.isEmpty() || had != laid) {
                // Edited by the user (or of an earlier version that kept no record: it may be):
                // in use while the program ships the copy it laid, kept beside it once the
                // program ships another.
                if (laid == shippedDigest)
                    continue;
                const QString kept = keepEdit(to, name, target, had, false);
                if (kept.isEmpty())
                    continue; // the edit stays in use until it can be kept
                if (keptEdits)
                    keptEdits->append(kept);
            }
        }
        // Replaced whole or not at all, so a failed copy never leaves half a file.
        if (WholeFile::writeFile(target, shipped)) {
            SetDataValue(installedKey, shippedDigest);
            ++copied;
        }
    }
    return copied;
}

int installLanguageFiles(QStringList *keptEdits)
{
    if (appState().DataFolder.isEmpty())
        return 0;
    return installLanguageFiles(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/settings/languages/"),
                                languageFolder(), keptEdits);
}

void TellKeptLanguageEdits(const QStringList &keptEdits)
{
    if (keptEdits.isEmpty())
        return;
    // The folder and the names keep their own direction in a right-to-left message.
    QStringList names;
    for (const QString &kept : keptEdits)
        names << isolateDirection(kept);
    ShowMsgBox(GetLangText(QStringLiteral("languageeditkept"))
                       .arg(isolatePath(QDir::toNativeSeparators(languageFolder()))) +
                   QLatin1Char('\n') + names.join(QLatin1Char('\n')),
               0, QString());
}

QString unavailableToolTip(const QString &whatItDoes)
{
    const QString note = GetLangText(QStringLiteral("notyetavailable"));
    return whatItDoes.isEmpty() ? note : whatItDoes + QLatin1Char('\n') + note;
}

void setAvailable(QAction *item, bool available, const QString &whatItDoes)
{
    item->setEnabled(available);
    item->setToolTip(available ? QString() : unavailableToolTip(whatItDoes));
}
