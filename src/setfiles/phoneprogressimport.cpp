#include "phoneprogressimport.h"

#include "core/rowstatement.h"

#include "cards/phoneheader.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "library/passwordbox.h"
#include "library/userstore.h"
#include "platform/files/pathutils.h"

#include <QFile>
#include <QSet>

#include <limits>

namespace {
// The fields one by one, each ended by "@": a field the file cuts short is missing.
class FieldReader
{
public:
    explicit FieldReader(const QByteArray &bytes) : m_bytes(bytes) {}
    std::optional<QByteArray> field()
    {
        const qsizetype end = m_bytes.indexOf('@', m_at);
        if (end < 0)
            return std::nullopt;
        QByteArray f = m_bytes.mid(m_at, end - m_at);
        m_at = end + 1;
        return f;
    }
    // A whole number that fits the field's width; none when the field is missing or is not one.
    template <typename Whole> std::optional<Whole> number()
    {
        const std::optional<QByteArray> f = field();
        if (!f)
            return std::nullopt;
        bool ok = false;
        const qlonglong value = f->trimmed().toLongLong(&ok);
        if (!ok || value < std::numeric_limits<Whole>::min() || value > std::numeric_limits<Whole>::max())
            return std::nullopt;
        return Whole(value);
    }
    qsizetype left() const { return m_bytes.size() - m_at; }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};
} // namespace

std::optional<PhoneProgressImport::Progress> PhoneProgressImport::parse(const QByteArray &bytes, Refusal *why)
{
    if (why)
        *why = Refusal::Form;
    FieldReader in(bytes);
    const std::optional<QByteArray> head = in.field();
    if (!head)
        return std::nullopt;
    const std::optional<PhoneHeader::Ids> ids = PhoneHeader::read(QString::fromLatin1(*head));
    if (!ids)
        return std::nullopt;
    const std::optional<int> exportDay = in.number<int>();
    const std::optional<int> count = in.number<int>();
    if (!exportDay || !count || *count < 0)
        return std::nullopt;
    Progress progress;
    progress.setId = ids->setId;
    progress.userId = ids->userId;
    // Each card takes at least six bytes, so a count the file cannot hold reserves nothing much.
    progress.entries.reserve(std::min<qsizetype>(*count, in.left() / 6 + 1));
    for (int k = 0; k < *count; ++k) {
        const std::optional<int> id = in.number<int>();
        const std::optional<int> day = in.number<int>();
        const std::optional<qint16> box = in.number<qint16>();
        if (!id || !day || !box)
            return std::nullopt;
        if (*box < 0 || *box > HighestBox) {
            if (why)
                *why = Refusal::Box;
            return std::nullopt;
        }
        if (!SerialDate::isValid(double(*day))) {
            if (why)
                *why = Refusal::Date;
            return std::nullopt;
        }
        progress.entries.append({*id, *day, *box});
    }
    if (why)
        *why = Refusal::None;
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
    const auto refuse = [&](const QString &reason) {
        ShowMsgBox(GetLangText(QStringLiteral("%100%")) + QLatin1Char('\n') + reason + QLatin1Char('\n') +
                       GetFilename(path),
                   0, QString());
    };
    QFile file(path);
    if (!OpenRegularFile(file)) {
        refuse(GetLangText(QStringLiteral("phoneprogressunread")));
        return;
    }
    if (file.size() > MaxFileSize) {
        refuse(GetLangText(QStringLiteral("phoneprogresslarge")).arg(MaxFileSize / (1024 * 1024)));
        return;
    }
    const QByteArray bytes = file.read(MaxFileSize);
    file.close();
    Refusal why = Refusal::None;
    const std::optional<Progress> progress = parse(bytes, &why);
    if (!progress) {
        if (why == Refusal::Box)
            refuse(GetLangText(QStringLiteral("phoneprogressbox")).arg(HighestBox));
        else if (why == Refusal::Date)
            refuse(GetLangText(QStringLiteral("phoneprogressdate")));
        else
            refuse(GetLangText(QStringLiteral("phoneprogressform")));
        return;
    }
    try {
        switch (check(*progress)) {
        case Refusal::None: {
            // As for a set file named on the command line: the user's password first.
            const std::optional<UserStore::User> user = UserStore::user(progress->userId);
            if (!user) {
                refuse(GetLangText(QStringLiteral("phoneprogressset")));
                return;
            }
            if (!AskUserPassword(user->id, PasswordCancel::Quiet))
                return;
            apply(*progress);
            return;
        }
        case Refusal::Set:
            refuse(GetLangText(QStringLiteral("phoneprogressset")));
            return;
        case Refusal::Cards:
            refuse(GetLangText(QStringLiteral("phoneprogresscards")));
            return;
        case Refusal::Form:
        case Refusal::Box:
        case Refusal::Date:
            break;
        }
    } catch (const DbError &) {
    }
    refuse(GetLangText(QStringLiteral("phoneprogressfailed")));
}
