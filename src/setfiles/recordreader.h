#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// Reads the coded records of a set or backup file, held in memory or read from the file as it
// goes. Unlike ReadCodedRecord, which gives the empty text past the end, every read here tells a
// record that is not whole from an empty one, so a file that ends early is refused rather than
// read as empty cards. Each failure throws SetFileError (Damaged).
class RecordReader
{
public:
    explicit RecordReader(const QByteArray &bytes, qsizetype position = 0);
    // Reads an open file from its start through a window of about a megabyte, so that the file
    // is never held whole beside what is read from it; never more than the size it has now, nor
    // than ImportLimits::maxSetFileBytes.
    explicit RecordReader(QIODevice &device);

    // Opens a set or backup file for reading. Throws SetFileError: TooLarge for a file larger
    // than ImportLimits::maxSetFileBytes, which is refused before it is read, and Damaged for one
    // that cannot be opened or is no regular file (a device, a pipe).
    static void openFile(QFile &file);
    // Opens a file as openFile() does and reads it with parse (given a RecordReader &).
    template <typename Parse> static auto parseFile(const QString &path, Parse parse)
    {
        QFile file(path);
        openFile(file);
        RecordReader in(file);
        return parse(in);
    }
    // Reads a whole small file as openFile() opens it; false when it cannot be opened or read,
    // or is larger than the limit. Set and backup files are read with parseFile().
    static bool readFile(const QString &path, QByteArray &bytes);

    bool atEnd() const { return remaining() <= 0; }
    qsizetype position() const { return m_base + m_pos; }
    qsizetype remaining() const { return m_size - position(); }

    // The next n bytes as they stand, without a length before them (a plain header).
    QByteArray raw(qsizetype n);
    QByteArray bytes();
    QString text(); // never a null QString, so a bound empty text stays ''
    // A whole number; the empty text (a Null column) reads as 0. A number with a fraction is
    // rounded, any other text is refused.
    qint64 whole();
    // A whole number that a 32-bit column holds; any other is refused, never wrapped.
    int whole32();
    // The same, but the empty text reads as no value.
    std::optional<int> optionalWhole32();
    // A number with a fraction, kept as its whole part, for a 32-bit column; the empty text
    // reads as no value, a number out of that range is refused.
    std::optional<int> truncated32();
    // A number; the empty text reads as no value.
    std::optional<double> real();
    double real(double emptyValue);
    // A date: a number is a date serial (days since 30 December 1899, the time of day as the
    // fraction); another text is read as a date in the system's date forms. The empty text, and
    // a text that is no date, read as no value; a date outside SerialDate::isValid is refused.
    std::optional<double> date();
    // A date written only as its serial; the empty text reads as no value, anything but a
    // serial that SerialDate::isValid takes is refused.
    std::optional<double> serialDate();
    // "True" or "False" (any case) or a number, non-zero for yes; the empty text reads as no value.
    std::optional<bool> yesNo();
    // The number of rows of a section whose rows have fieldsPerRow fields: a whole number that
    // is not negative and that the rest of the file can hold.
    int count(int fieldsPerRow);

private:
    [[noreturn]] void fail(const QString &what) const;
    [[noreturn]] void failDate(double serial) const;
    // Makes sure the window holds n bytes from the position on (n no more than remaining()).
    void fill(qsizetype n);
    // Decodes the next record into m_field (reused, so a field costs no allocation of its own).
    void next();
    // The field just read as a whole number, and as one that 32 bits hold.
    qint64 wholeField() const;
    int whole32Field() const;

    QByteArray m_bytes;   // the whole content, or the window of a file
    qsizetype m_pos = 0;  // in m_bytes
    qsizetype m_have = 0; // the bytes of m_bytes that hold the content
    qsizetype m_base = 0; // the position in the file of m_bytes' first byte
    qsizetype m_size = 0; // the size of the content
    QIODevice *m_device = nullptr;
    QByteArray m_field;
};
