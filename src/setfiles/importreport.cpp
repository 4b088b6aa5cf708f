#include "importreport.h"

#include "importlimits.h"

#include "core/languagetext.h"
#include "core/frmmsgbox.h"

#include <algorithm>

namespace {
ImportReport *&open()
{
    static ImportReport *report = nullptr;
    return report;
}

// A name cut in its middle, so that its start and its extension both show.
QString shortName(const QString &name, int length)
{
    if (name.size() <= length || length < 3)
        return name;
    const int tail = (length - 1) / 2;
    return name.left(length - 1 - tail) + QChar(0x2026) + name.right(tail);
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

    QStringList lines; // each reason, then the files it names
    qsizetype named = 0;
    for (const Reason *reasonOf : std::as_const(order)) {
        const Reason &r = *reasonOf;
        // A reader's reason of several lines reads as one here.
        const QString reason = QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        QStringList names;
        for (const QString &file : r.files) {
            if (named >= limits.maxNamedFiles)
                break;
            names << shortName(file, limits.maxNameLength);
            ++named;
        }
        if (names.isEmpty())
            break;
        lines << reason << names.join(QStringLiteral(", "));
    }
    return compose(lines, named);
}

void ImportReport::show() const
{
    if (!isEmpty())
        ShowMsgBox(text(), 0, QString());
}

void ImportReport::tell(const QString &text)
{
    if (ImportReport *report = open())
        report->add(text, report->m_file);
    else
        ShowMsgBox(text, 0, QString());
}
