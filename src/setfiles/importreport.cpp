#include "importreport.h"

#include "importlimits.h"

#include "core/languagetext.h"
#include "core/frmmsgbox.h"
#include "platform/widgets/textdirection.h"

#include <QDir>

#include <QSet>

#include <algorithm>
#include <utility>

namespace {
ImportReport *&open()
{
    static ImportReport *report = nullptr;
    return report;
}

QString &namedPath()
{
    static QString path;
    return path;
}

// A name cut in its middle, so that its start and its extension both show; with from, the
// cut ends there and the rest of the name shows whole.
QString shortName(const QString &name, int length, qsizetype from = -1)
{
    if (name.size() <= length || length < 3)
        return name;
    const int tail = (length - 1) / 2;
    const qsizetype head = length - 1 - tail;
    if (from >= 0)
        return from <= head ? name : name.left(head) + QChar(0x2026) + name.mid(from);
    return name.left(head) + QChar(0x2026) + name.right(tail);
}

// The names cut to length, no two different names alike: names whose cuts meet keep everything
// from the first character where they differ, and any still alike show whole.
QStringList shortNames(const QStringList &names, int length)
{
    QStringList shown;
    for (const QString &name : names)
        shown << shortName(name, length);
    // The different names behind each text shown.
    const auto groups = [&] {
        QHash<QString, QSet<QString>> byShown;
        for (qsizetype i = 0; i < names.size(); ++i)
            byShown[shown.at(i)].insert(names.at(i));
        return byShown;
    };
    QHash<QString, qsizetype> differsAt; // shown -> the length of its names' common start
    for (const auto &[text, group] : groups().asKeyValueRange()) {
        if (group.size() < 2)
            continue;
        const QString &first = *group.cbegin();
        qsizetype common = first.size();
        for (const QString &other : group) {
            qsizetype k = 0;
            while (k < common && k < other.size() && other.at(k) == first.at(k))
                ++k;
            common = k;
        }
        differsAt.insert(text, common);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto at = differsAt.constFind(shown.at(i));
        if (at != differsAt.cend())
            shown[i] = shortName(names.at(i), length, at.value());
    }
    // Each round shows more names whole, and whole names differ.
    for (bool again = true; again;) {
        again = false;
        const auto byShown = groups();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (byShown.value(shown.at(i)).size() > 1 && shown.at(i) != names.at(i)) {
                shown[i] = names.at(i);
                again = true;
            }
        }
    }
    return shown;
}
} // namespace

ImportReport::ImportReport() : m_outer(open())
{
    open() = this;
}

ImportReport::~ImportReport()
{
    open() = m_outer;
}

void ImportReport::add(const QString &reason, const QString &fileName)
{
    add(reason, QStringList{fileName});
}

void ImportReport::add(const QString &reason, const QStringList &fileNames)
{
    // An archive of thousands of files may give as many reasons (a refused header names itself).
    const auto at = m_reasonAt.constFind(reason);
    if (at != m_reasonAt.cend()) {
        m_reasons[at.value()].files << fileNames;
        return;
    }
    m_reasonAt.insert(reason, m_reasons.size());
    m_reasons.append({reason, fileNames});
}

QString ImportReport::text() const
{
    const ImportLimits &limits = ImportLimits::active();
    qsizetype total = 0;
    for (const Reason &r : m_reasons)
        total += r.files.size();
    const auto compose = [&](const QStringList &lines, qsizetype named) {
        QStringList all = lines;
        if (named < total)
            all << GetLangText(QStringLiteral("importmore"))
                       .replace(QLatin1String("%1"), QString::number(total - named));
        return all.join(QLatin1Char('\n'));
    };

    // The reason that concerns the most files goes first, so that a short one met before it does
    // not push it out of the names given.
    QList<const Reason *> order;
    for (const Reason &r : m_reasons)
        order << &r;
    std::stable_sort(order.begin(), order.end(),
                     [](const Reason *a, const Reason *b) { return a->files.size() > b->files.size(); });

    // The names given, each reason's in turn, cut together so that no two look alike.
    QStringList names;
    QList<qsizetype> ends; // of each reason's names in names
    for (const Reason *r : std::as_const(order)) {
        for (const QString &file : r->files) {
            if (names.size() >= limits.maxNamedFiles)
                break;
            names << file;
        }
        ends << names.size();
    }
    const QStringList shown = shortNames(names, limits.maxNameLength);

    QStringList lines; // each reason, then the files it names
    for (qsizetype k = 0, from = 0; k < order.size() && ends.at(k) > from; from = ends.at(k++)) {
        // A reader's reason of several lines reads as one here.
        lines << QString(order.at(k)->text).replace(QLatin1Char('\n'), QLatin1Char(' '))
              << shown.mid(from, ends.at(k) - from).join(QStringLiteral(", "));
    }
    return compose(lines, names.size());
}

void ImportReport::show() const
{
    if (!isEmpty())
        ShowMsgBox(text(), 0, QString());
}

bool ImportReport::isOpen()
{
    return open() != nullptr;
}

void ImportReport::tell(const QString &text)
{
    if (ImportReport *report = open())
        report->add(text, report->m_file);
    else if (namedPath().isEmpty())
        ShowMsgBox(text, 0, QString());
    else
        ShowMsgBox(isolatePath(QDir::toNativeSeparators(namedPath())) + QLatin1Char('\n') + text, 0,
                   QString());
}

ImportReport::Naming::Naming(const QString &path) : m_outer(std::exchange(namedPath(), path)) {}

ImportReport::Naming::~Naming()
{
    namedPath() = m_outer;
}
