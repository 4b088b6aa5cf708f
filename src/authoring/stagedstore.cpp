#include "stagedstore.h"

#include "core/database.h"
#include "core/languagetext.h"
#include "setfiles/mediacopy.h"
#include "setfiles/setfileerror.h"

#include <memory>

StagedStore::Outcome StagedStore::run(int setId, const std::function<void(MediaCopy &, QString &)> &fn)
{
    Outcome o;
    std::unique_ptr<MediaCopy> copy;
    QString file;
    try {
        Database::transact([&] {
            copy = std::make_unique<MediaCopy>(setId);
            fn(*copy, file);
            copy->commit();
        });
    } catch (const std::exception &e) {
        if (copy)
            copy->undo();
        o.stored = false;
        o.fileFailed = dynamic_cast<const SetFileError *>(&e) != nullptr;
        o.failure = o.fileFailed ? file : QString::fromUtf8(e.what());
        // The statement that failed means nothing to the user; the engine's words stay.
        if (const qsizetype sql = o.failure.indexOf(QLatin1String(" [")); !o.fileFailed && sql > 0)
            o.failure.truncate(sql);
        return o;
    }
    // The rows are stored; a file that cannot be moved now is moved at the next start.
    copy->publish();
    return o;
}

QString StagedStore::failureText(const Outcome &outcome)
{
    return GetLangText(outcome.fileFailed ? QStringLiteral("storefilefailed")
                                          : QStringLiteral("storedbfailed"))
        .arg(outcome.failure);
}
