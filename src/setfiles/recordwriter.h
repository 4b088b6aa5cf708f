#pragma once

#include <QString>
#include <QVariant>

class QIODevice;

// Writes the coded records of a set or backup file in the text forms of those files: whole
// numbers in decimal, other numbers with at most 15 significant digits and "." as the decimal
// separator, a Null column as the empty text. A failed write is remembered, not thrown, so a
// writer checks ok() once at the end.
class RecordWriter
{
public:
    explicit RecordWriter(QIODevice &device);

    void text(const QString &value);
    void whole(qint64 value);
    void real(double value);
    // Column values as the database gives them: Null is the empty text.
    void textColumn(const QVariant &value);
    void wholeColumn(const QVariant &value);
    void realColumn(const QVariant &value);

    static QString realText(double value);

    bool ok() const { return m_ok; }

private:
    QIODevice &m_device;
    bool m_ok = true;
};
