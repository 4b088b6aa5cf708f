#include "folderswap.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QString freeName(const QString &path, const char *what)
{
    for (int n = 1;; ++n) {
        const QString name = path + QLatin1Char('.') + QLatin1String(what) + QString::number(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}
} // namespace

QString FolderSwap::freshBeside(const QString &target)
{
    return freeName(target, "new");
}

bool FolderSwap::swapIn(const QString &fresh, const QString &target)
{
    m_target = target;
    m_aside = QFileInfo::exists(target) ? freeName(target, "old") : QString();
    if (!m_aside.isEmpty() && !QDir().rename(target, m_aside)) {
        m_aside.clear();
        return false;
    }
    if (!QDir().rename(fresh, target)) {
        if (!m_aside.isEmpty())
            QDir().rename(m_aside, target);
        m_aside.clear();
        return false;
    }
    return true;
}

bool FolderSwap::swapOut(const QString &target)
{
    m_target = target;
    m_aside = QFileInfo::exists(target) ? freeName(target, "old") : QString();
    if (!m_aside.isEmpty() && !QDir().rename(target, m_aside)) {
        m_aside.clear();
        return false;
    }
    return true;
}

void FolderSwap::keep()
{
    if (!m_aside.isEmpty())
        QDir(m_aside).removeRecursively();
    m_aside.clear();
}

void FolderSwap::undo()
{
    QDir(m_target).removeRecursively();
    if (!m_aside.isEmpty())
        QDir().rename(m_aside, m_target);
    m_aside.clear();
}

bool FolderSwap::installWithFile(bool ready, const QString &fresh, const QString &target, QSaveFile &file)
{
    FolderSwap swap;
    bool swapped = ready && (fresh.isEmpty() ? swap.swapOut(target) : swap.swapIn(fresh, target));
    if (swapped && !file.commit()) {
        swap.undo();
        swapped = false;
    }
    if (!swapped) {
        file.cancelWriting();
        if (!fresh.isEmpty())
            QDir(fresh).removeRecursively();
        return false;
    }
    swap.keep();
    return true;
}
