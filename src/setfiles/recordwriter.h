#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class QIODevice;

// Writes the coded records of a set or backup file in the text forms of those files: whole
// numbers in decimal, other numbers with at most 15 significant digits and "." as the decimal
// separator, a Null column as the empty text. Records are gathered and handed to the device in
// large pieces; a failed write is remembered, not thrown, so a writer calls flush() once at the
// end and checks its result.
class RecordWriter
{
public:
    explicit RecordWriter(QIODevice &device);
    ~RecordWriter();

    void text(const QString &value);
    void whole(qint64 value);
    void real(double value);
    // Column values as the database gives them: Null is the empty text.
    void textColumn(const QVariant &value);
    void wholeColumn(const QVariant &value);
    void realColumn(const QVariant &value);
    // A column in its form: 'T' a text, 'W' a whole number, 'R' a number with a fraction.
    void column(const QVariant &value, char form);

    // Hands what is gathered to the device; false when any write so far failed.
    bool flush();

private:
    void record(const char *bytes, qsizetype size);

    QIODevice &m_device;
    QByteArray m_buffer;
    bool m_ok = true;
};
