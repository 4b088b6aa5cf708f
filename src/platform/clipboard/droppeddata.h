#pragma once

#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QStringList>

class QDropEvent;

// What every widget is handed of a drag from another program, in place of the toolkit's data of
// it, which would ask that program on the window's thread and wait for it there, at every enter and
// move as at the drop (a file window's side bar, a colour well). It offers the forms the drag
// offers, which are known without asking that program, and reads nothing while the drag passes
// over a widget: a widget that checks a value then sees a stand-in of that form's kind (a colour,
// a text). Dropped, a value is read once it is asked for, through PastedData within the bound of
// its kind while the window paints; what another program fails to hand over is said when the drop
// is over, and data past its bound is refused and said. PastedData reads the data it stands in
// for as it always has.
class DroppedData : public QMimeData
{
    Q_OBJECT

public:
    // Puts a stand-in in the place of the data of a drag event from another program (one the
    // program did not start); nothing for any other event, or one that carries a stand-in.
    static void standIn(QDropEvent *event);
    // The data that data stands in for; data itself when it is no stand-in.
    static const QMimeData *originalOf(const QMimeData *data);
    // Ends a drop as taken: with moved, as the drag proposed (a move lets its source delete what
    // it gave), else as a copy, so that the source keeps what was refused or only seeds a window
    // the user may still cancel.
    static void accept(QDropEvent *event, bool moved);

    QStringList formats() const override;
    bool hasFormat(const QString &format) const override;

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override;

private:
    DroppedData(const QMimeData *original, bool dropped);
    QVariant read(const QString &format, QMetaType type) const;

    QPointer<const QMimeData> m_original;
    QStringList m_formats;
    bool m_dropped;
    mutable QHash<QString, QVariant> m_read; // by format and type, what the drop read of it
};
