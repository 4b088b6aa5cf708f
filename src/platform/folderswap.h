#pragma once

#include <QString>

// Replaces a folder by one made beside it, so that a reader never finds a folder half old and
// half new: the new folder is built under a free name beside the target (freshBeside), then
// swapIn() puts the old one aside and the new one in its place; keep() drops the old one once
// the caller's other writes are done, undo() puts everything back as it was.
class FolderSwap
{
public:
    // A free name beside target for a folder in the making (target + ".new1", ...).
    static QString freshBeside(const QString &target);

    // False, with nothing moved, when the swap cannot be made.
    bool swapIn(const QString &fresh, const QString &target);
    // The same with no new folder: the old one is only put aside.
    bool swapOut(const QString &target);
    void keep();
    void undo();

private:
    QString m_target;
    QString m_aside; // where the old folder waits; empty when there was none
};
