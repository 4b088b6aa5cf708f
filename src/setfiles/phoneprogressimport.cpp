#include "phoneprogressimport.h"

#include "core/rowstatement.h"

#include "cards/phoneheader.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "platform/pathutils.h"

#include <QFile>
#include <QSet>

namespace {
// The fields one by one; a field runs to the next "@" or to the end of the file.
class FieldReader
{
public:
    explicit FieldReader(const QByteArray &bytes) : m_bytes(bytes) {}
    std::optional<QByteArray> field()
    {
        if (m_at >= m_bytes.size())
            return std::nullopt;
        qsizetype end = m_bytes.indexOf('@', m_at);
        if (end < 0)
            end = m_bytes.size();
        QByteArray f = m_bytes.mid(m_at, end - m_at);
        m_at = end + 1;
        return f;
    }
    std::optional<int> number()
    {
        const std::optional<QByteArray> f = field();
        if (!f)
            return std::nullopt;
        bool ok = false;
        const int value = f->trimmed().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    qsizetype left() const { return m_bytes.size() - m_at; }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};
} // namespace

std::optional<PhoneProgressImport::Progress> PhoneProgressImport::parse(const QByteArray &bytes)
{
    FieldReader in(bytes);
    const std::optional<QByteArray> head = in.field();
    if (!head)
        return std::nullopt;
    const std::optional<PhoneHeader::Ids> ids = PhoneHeader::read(QString::fromLatin1(*head));
    if (!ids)
        return std::nullopt;
    const std::optional<int> exportDay = in.number();
    const std::optional<int> count = in.number();
    if (!exportDay || !count || *count < 0)
        return std::nullopt;
    Progress progress;
    progress.setId = ids->setId;
    progress.userId = ids->userId;
    // Each card takes at least six bytes, so a count the file cannot hold reserves nothing much.
    progress.entries.reserve(std::min<qsizetype>(*count, in.left() / 6 + 1));
    for (int k = 0; k < *count; ++k) {
        const std::optional<int> id = in.number();
        const std::optional<int> day = in.number();
        const std::optional<int> box = in.number();
        if (!id || !day || !box || *box < 0)
            return std::nullopt;
        progress.entries.append({*id, *day, *box});
    }
    return progress;
}

PhoneProgressImport::Refusal PhoneProgressImport::check(const Progress &progress)
{
    Database::OpenDB();
    if (!Database::values(QStringLiteral("SELECT id FROM libraries WHERE id=? AND userid=?"),
                          {progress.setId, progress.userId}, 1))
        return Refusal::Set;
    QSet<qint64> cards;
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT id FROM flashcard WHERE libraryid=?"), {progress.setId});
    while (q.next())
        cards.insert(q.value(0).toLongLong());
    for (const Entry &e : progress.entries) {
        if (!cards.contains(e.cardId))
            return Refusal::Cards;
    }
    return Refusal::None;
}

void PhoneProgressImport::apply(const Progress &progress)
{
    Database::transact([&] {
        RowStatement update(Database::handle(),
                            "UPDATE flashcard SET nextaskdate=?, boxnumber=? WHERE id=? AND libraryid=?");
        for (const Entry &e : progress.entries) {
            update.real(1, double(e.day));
            update.integer(2, e.box);
            update.integer(3, e.cardId);
            update.integer(4, progress.setId);
            update.run();
        }
    });
}

void PhoneProgressImport::ImportPhoneProgress(const QString &path)
{
    const auto refuse = [&](const QString &reasonKey) {
        ShowMsgBox(GetLangText(QStringLiteral("%100%")) + QLatin1Char('\n') + GetLangText(reasonKey) +
                       QLatin1Char('\n') + GetFilename(path),
                   0, QString());
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize) {
        refuse(QStringLiteral("phoneprogressunread"));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const std::optional<Progress> progress = parse(bytes);
    if (!progress) {
        refuse(QStringLiteral("phoneprogressform"));
        return;
    }
    try {
        switch (check(*progress)) {
        case Refusal::None:
            apply(*progress);
            return;
        case Refusal::Set:
            refuse(QStringLiteral("phoneprogressset"));
            return;
        case Refusal::Cards:
            refuse(QStringLiteral("phoneprogresscards"));
            return;
        }
    } catch (const DbError &) {
    }
    refuse(QStringLiteral("phoneprogressfailed"));
}
