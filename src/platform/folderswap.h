#pragma once

#include <QString>

class QSaveFile;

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

    // A file and its folder put in place together: when `ready`, the fresh folder (none when
    // empty: an old target then just goes) takes the place of target and the file is committed;
    // the old folder goes only when both stand. On any failure
    // the old file and folder stay as they were, the fresh folder is removed and the file's
    // writing cancelled. True when both are in place.
    static bool installWithFile(bool ready, const QString &fresh, const QString &target, QSaveFile &file);

private:
    QString m_target;
    QString m_aside; // where the old folder waits; empty when there was none
};
