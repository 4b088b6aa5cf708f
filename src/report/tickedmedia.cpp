#include "tickedmedia.h"

#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cards/sidetext.h"
#include "cards/speechclient.h"
#include "core/database.h"
#include "core/rowstatement.h"
#include "export/sidesound.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/richtext/richtextbox.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace TickedMedia {
namespace {
struct MediaStop
{
};

const char *mediaColumn(int side, Kind kind)
{
    static const char *const names[2][3] = {{"qnImage", "QnAudio", "QnVideo"},
                                            {"ansImage", "AnsAudio", "AnsVideo"}};
    return names[side == 0 ? 0 : 1][kind];
}

MediaStore::Folder folderOf(Kind kind)
{
    return kind == Image ? MediaStore::Image : kind == Video ? MediaStore::Video : MediaStore::Audio;
}

QString prefixOf(int side)
{
    return side == 0 ? QStringLiteral("qn") : QStringLiteral("ans");
}

bool renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    return !error;
}

void step(const TickedCards::Progress &progress, int done)
{
    if (progress && !progress(done))
        throw MediaStop();
}
} // namespace

TickedCards::Outcome deleteMedia(const QList<qint64> &ids, int setId, int side, Kind kind, Result *result,
                                 const TickedCards::Progress &progress)
{
    Result counts;
    const QString column = QLatin1String(mediaColumn(side, kind));
    const QString type = prefixOf(side) + QStringLiteral("type");
    const int bit = kind == Image ? 4 : kind == Video ? 2 : 0;
    const QString aside = QStringLiteral(".removing");

    struct Change
    {
        qint64 id;
        int type;
        QString setAside; // the file moved aside, removed once the rows are stored
    };
    QList<Change> changes;
    const auto putBack = [&] {
        for (const Change &c : std::as_const(changes)) {
            if (!c.setAside.isEmpty())
                renameOver(c.setAside + aside, c.setAside);
        }
    };

    try {
        // The files are set aside first, so a cancel or a failed write can put every one back.
        const QString sql =
            QStringLiteral("SELECT %1, %2 FROM flashcard WHERE id=? AND libraryid=?").arg(column, type);
        const QByteArray select = sql.toUtf8();
        RowStatement read(Database::handle(), select.constData());
        int done = 0;
        for (qint64 id : ids) {
            read.integer(1, id);
            read.integer(2, setId);
            if (read.step()) {
                const QString name = read.columnText(0);
                const int bits = int(read.columnInteger(1));
                while (read.step()) {
                }
                if (!name.isEmpty()) {
                    const QString path = MediaStore::findFile(setId, folderOf(kind), name);
                    Change c{id, (bits & (255 - bit)) == 0 ? 1 : bits & (255 - bit), QString()};
                    if (!path.isEmpty() && FileExists(path)) {
                        if (renameOver(path, path + aside))
                            c.setAside = path;
                        else
                            c.id = 0;
                    }
                    if (c.id)
                        changes << c;
                    else
                        ++counts.failed;
                }
            }
            step(progress, ++done);
        }
        const QByteArray update =
            QStringLiteral("UPDATE flashcard SET %1='', %2=? WHERE id=?").arg(column, type).toUtf8();
        Database::transact([&] {
            RowStatement st(Database::handle(), update.constData());
            for (const Change &c : std::as_const(changes)) {
                st.integer(1, c.type);
                st.integer(2, c.id);
                st.run();
            }
        });
    } catch (const MediaStop &) {
        putBack();
        if (result)
            *result = {};
        return TickedCards::Cancelled;
    } catch (...) {
        putBack();
        throw;
    }
    // A file an unticked card (or a card of the same GUID) still names comes back.
    for (const Change &c : std::as_const(changes)) {
        if (c.setAside.isEmpty())
            continue;
        bool named = true;
        try {
            named = MediaStore::isNamed(setId, folderOf(kind), QFileInfo(c.setAside).fileName());
        } catch (const DbError &) {
        }
        if (named)
            renameOver(c.setAside + aside, c.setAside);
        else
            QFile::remove(c.setAside + aside);
    }
    counts.changed = int(changes.size());
    if (result)
        *result = counts;
    return TickedCards::Done;
}

QByteArray spokenMp3(const QString &plainText, const std::function<bool()> &keepGoing)
{
    return SpeechSound(plainText, SpeechTextLimit, keepGoing).bytes;
}

TickedCards::Outcome insertSpeech(const QList<qint64> &ids, int setId, int side, Result *result,
                                  const TickedCards::Progress &progress, const Speaker &speak)
{
    Result counts;
    const QString prefix = prefixOf(side);
    const QString column = QLatin1String(mediaColumn(side, Audio));
    const QString staged = QStringLiteral(".speech");

    struct Recording
    {
        qint64 id;
        QString name;
        QString path;
    };
    QList<Recording> made;
    QStringList placed;
    const auto dropAll = [&] {
        for (const Recording &r : std::as_const(made))
            QFile::remove(r.path + staged);
        for (const QString &path : std::as_const(placed))
            QFile::remove(path);
    };

    try {
        const QByteArray select =
            QStringLiteral("SELECT guid, %1, %2 FROM flashcard WHERE id=? AND libraryid=?")
                .arg(column, SideText::column(prefix + QStringLiteral("rtext")))
                .toUtf8();
        RowStatement read(Database::handle(), select.constData());
        RichTextBox box; // the side's plain text comes from its rich text
        int done = 0;
        for (qint64 id : ids) {
            read.integer(1, id);
            read.integer(2, setId);
            QString guid, audio, rtext;
            bool found = false;
            while (read.step()) {
                if (!found) {
                    guid = read.columnText(0);
                    audio = read.columnText(1);
                    rtext = read.columnText(2);
                    found = true;
                }
            }
            if (found && audio.isEmpty()) {
                // A side past its bound is not read: its sound is not made.
                const SideText::Read read =
                    SideText::read(setId, prefix == QLatin1String("qn") ? 0 : 1, guid, rtext);
                const QString rtf = read.status == SideText::Status::Read
                                        ? read.rtf
                                        : QString::fromLatin1(MediaStore::FileMarker);
                const QString name = prefix + QStringLiteral("audio") + guid + QStringLiteral(".mp3");
                const QString path =
                    IsGuid(guid) ? MediaStore::filePath(setId, MediaStore::Audio, name) : QString();
                QString plain;
                if (rtf != QLatin1String(MediaStore::FileMarker)) {
                    box.setTextRTF(rtf);
                    plain = box.PlainText().trimmed();
                }
                if (!plain.isEmpty() && !path.isEmpty()) {
                    bool stopped = false;
                    const QByteArray mp3 = speak(plain.left(SpeechTextLimit), [&] {
                        stopped = stopped || (progress && !progress(done));
                        return !stopped;
                    });
                    if (stopped)
                        throw MediaStop();
                    if (!mp3.isEmpty() && MediaStore::makeSetFolders(setId) &&
                        WholeFile::writeFile(path + staged, mp3)) {
                        made.append({id, name, path});
                    } else {
                        ++counts.failed;
                    }
                } else if (!plain.isEmpty() || rtf == QLatin1String(MediaStore::FileMarker)) {
                    ++counts.failed;
                }
            }
            step(progress, ++done);
        }
        const QByteArray update = QStringLiteral("UPDATE flashcard SET %1=? WHERE id=?").arg(column).toUtf8();
        Database::transact([&] {
            RowStatement st(Database::handle(), update.constData());
            for (const Recording &r : std::as_const(made)) {
                if (!renameOver(r.path + staged, r.path))
                    throw DbError("A recording could not be put in place.");
                placed << r.path;
                st.text(1, r.name);
                st.integer(2, r.id);
                st.run();
            }
        });
    } catch (const MediaStop &) {
        dropAll();
        if (result)
            *result = {};
        return TickedCards::Cancelled;
    } catch (...) {
        dropAll();
        throw;
    }
    counts.changed = int(made.size());
    if (result)
        *result = counts;
    return TickedCards::Done;
}

} // namespace TickedMedia
