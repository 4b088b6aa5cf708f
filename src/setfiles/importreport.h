#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What went wrong with the files of one archive, told in one message at its end rather than a
// message each. While a report is open, a reader's notice (tell()) goes into it under the file
// being read. The message gives each reason once with the files it concerns, the reason with the
// most files first, and counts the files it does not name: it names at most
// ImportLimits::maxNamedFiles, each cut to maxNameLength characters (the message box grows with
// its text and scrolls beyond the screen).
class ImportReport
{
public:
    ImportReport();
    ~ImportReport();
    ImportReport(const ImportReport &) = delete;
    ImportReport &operator=(const ImportReport &) = delete;

    // The file the notices that follow are about.
    void setFile(const QString &name) { m_file = name; }
    void add(const QString &reason, const QString &fileName);
    void add(const QString &reason, const QStringList &fileNames);

    bool isEmpty() const { return m_reasons.isEmpty(); }
    QString text() const;
    // Shows the message, when anything went wrong.
    void show() const;

    // A reader's notice: into the open report under its file; without one, a message of its own,
    // which names the file a Naming names.
    static void tell(const QString &text);

    // While one is in scope, a notice said in a message of its own names the file the import reads
    // (several files dropped at once are imported one after another: each message says which).
    class Naming
    {
    public:
        explicit Naming(const QString &path);
        ~Naming();
        Naming(const Naming &) = delete;
        Naming &operator=(const Naming &) = delete;

    private:
        QString m_outer;
    };
    // Whether a report is open.
    static bool isOpen();

private:
    struct Reason
    {
        QString text;
        QStringList files;
    };
    QList<Reason> m_reasons;
    QHash<QString, qsizetype> m_reasonAt; // a reason's place in m_reasons
    QString m_file;
    ImportReport *m_outer = nullptr;
};
