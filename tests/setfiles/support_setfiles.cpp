#include "support_setfiles.h"

#include "cards/detailtags.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/codedrecord.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "library/userstore.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <stdexcept>

// A fixture that cannot be written is a broken test machine, not a finding.
#define FIXTURE_CHECK(x)                                                                                     \
    do {                                                                                                     \
        if (!(x))                                                                                            \
            throw std::runtime_error(#x);                                                                    \
    } while (0)

namespace SetFileTest {

namespace {
const QString G1 = QStringLiteral("AQUILAAQUILAAQUI");
const QString G2 = QStringLiteral("BRAVOBRAVOBRAVOB");
const QString G3 = QStringLiteral("CHARLIECHARLIECH");
const QString G4 = QStringLiteral("DELTADELTADELTAD");
const QString G5 = QStringLiteral("ECHOECHOECHOECHO");

void putFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    FIXTURE_CHECK(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int addCard(int userId, int setId, const QVariantMap &v)
{
    QStringList names;
    QVariantList values{userId, setId};
    names << QStringLiteral("userid") << QStringLiteral("libraryid");
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        names << it.key();
        values << it.value();
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return int(Database::insert(QStringLiteral("INSERT INTO flashcard(%1) VALUES(%2)")
                                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                values));
}

QString line(const QSqlQuery &q)
{
    QStringList parts;
    for (int c = 0; c < q.record().count(); ++c)
        parts << q.value(c).toString();
    return parts.join(QLatin1Char('|'));
}

QStringList lines(const QString &sql, const QVariantList &params, bool sort = true)
{
    QSqlQuery q = Database::query(sql, params);
    QStringList out;
    while (q.next())
        out << line(q);
    if (sort)
        out.sort();
    return out;
}
} // namespace

Fixture makeFixtureSet()
{
    Fixture fx;
    fx.userId = AddUser(QStringLiteral("Sara"));
    appState().SetUserId(fx.userId);
    appState().UserName = QStringLiteral("Sara");
    putFile(UserStore::picturePath(fx.userId), QByteArray("BMpicture of sara"));

    // Rows of another set first, so that the fixture's ids are not those of a fresh database.
    const int other = AddLibrary(QStringLiteral("Other"), fx.userId, QStringLiteral("Day{1}"), QString());
    for (int i = 0; i < 5; ++i) {
        addCard(fx.userId, other,
                {{QStringLiteral("guid"), NewGuid()}, {QStringLiteral("flashcardnumber"), i + 1}});
        Database::insert(QStringLiteral("INSERT INTO [group](libraryid,groupname) VALUES(?,?)"),
                         {other, QStringLiteral("x")});
        Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                         {other, QStringLiteral("y")});
    }

    fx.setName = QStringLiteral("Verbs 1");
    fx.setId = AddLibrary(fx.setName, fx.userId, QStringLiteral("Day{1,2,3}"),
                          QStringLiteral("<Creator Name=Sara>"));
    appState().SetLibraryId(fx.setId);
    MediaStore::makeSetFolders(fx.setId);
    Database::exec(
        QStringLiteral("UPDATE libraries SET icon=?, FlashCardPositionPercentH=40, "
                       "FlashCardPositionPercentv=60, FlashCardPosition=2, method='m1' WHERE id=?"),
        {QByteArray("BM\x00\x0a\xff rest", 9), fx.setId});

    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\pard\\ltrpar go\\par}");
    const int c1 = addCard(fx.userId, fx.setId,
                           {{QStringLiteral("flashcardnumber"), 1},
                            {QStringLiteral("guid"), G1},
                            {QStringLiteral("title"), QStringLiteral("go")},
                            {QStringLiteral("qntext"), QStringLiteral("go")},
                            {QStringLiteral("qnrtext"), rtf},
                            {QStringLiteral("anstext"), QStringLiteral("gehen")},
                            {QStringLiteral("ansrtext"), QStringLiteral("{\\rtf1 gehen}")},
                            {QStringLiteral("flashmod"), 3},
                            {QStringLiteral("testmod"), QStringLiteral("Day{0.5,1}")},
                            {QStringLiteral("detail"), AddDetailAnswer(QString(), QStringLiteral("went"))},
                            {QStringLiteral("boxnumber"), 3},
                            {QStringLiteral("nextaskdate"), 46000.4297453704},
                            {QStringLiteral("mediapercenta"), -30},
                            {QStringLiteral("mediapercentb"), 70},
                            {QStringLiteral("flashtype"), 1},
                            {QStringLiteral("test"), QStringLiteral("t")}});
    const int c2 =
        addCard(fx.userId, fx.setId,
                {{QStringLiteral("flashcardnumber"), 2},
                 {QStringLiteral("guid"), G2},
                 {QStringLiteral("title"), QStringLiteral("picture")},
                 {QStringLiteral("qnImage"), QStringLiteral("qnImage") + G2 + QStringLiteral(".png")},
                 {QStringLiteral("qnvideo"), QStringLiteral("QnVideo") + G2 + QStringLiteral(".mp4")},
                 {QStringLiteral("ansaudio"), QStringLiteral("AnsAudio") + G2 + QStringLiteral(".mp3")},
                 {QStringLiteral("qntype"), 5},
                 {QStringLiteral("anstype"), 1},
                 {QStringLiteral("flashtype"), 4},
                 {QStringLiteral("boxnumber"), 1},
                 {QStringLiteral("nextaskdate"), 46366.4297453704}});
    putFile(MediaStore::filePath(fx.setId, MediaStore::Image,
                                 QStringLiteral("qnImage") + G2 + QStringLiteral(".png")),
            QByteArray("\x89PNG picture", 12));
    putFile(MediaStore::filePath(fx.setId, MediaStore::Video,
                                 QStringLiteral("QnVideo") + G2 + QStringLiteral(".mp4")),
            QByteArray("video"));
    putFile(MediaStore::filePath(fx.setId, MediaStore::Audio,
                                 QStringLiteral("AnsAudio") + G2 + QStringLiteral(".mp3")),
            QByteArray("sound"));
    const QString longRtf =
        QStringLiteral("{\\rtf1 ") + QString(4000, QLatin1Char('w')) + QStringLiteral(" <01)}");
    const int c3 =
        addCard(fx.userId, fx.setId,
                {{QStringLiteral("flashcardnumber"), 3},
                 {QStringLiteral("guid"), G3},
                 {QStringLiteral("title"), QStringLiteral("long")},
                 {QStringLiteral("qntext"), QString(4000, QLatin1Char('w')) + QStringLiteral(" <01)")},
                 {QStringLiteral("qnrtext"), QStringLiteral("File")},
                 {QStringLiteral("boxnumber"), 2},
                 {QStringLiteral("nextaskdate"), 46001.0}});
    MediaStore::writeTextFile(MediaStore::textFilePath(fx.setId, 0, G3), longRtf);
    putFile(MediaStore::filePath(fx.setId, MediaStore::Audio, MediaStore::markerClipName(0, G3, 1)),
            QByteArray("clip"));
    const QString persian = QStringLiteral("سلام دنیا");
    const int c4 = addCard(fx.userId, fx.setId,
                           {{QStringLiteral("flashcardnumber"), 4},
                            {QStringLiteral("guid"), G4},
                            {QStringLiteral("title"), persian},
                            {QStringLiteral("qntext"), persian},
                            {QStringLiteral("anstext"), QStringLiteral("hello world")},
                            {QStringLiteral("boxnumber"), 4},
                            {QStringLiteral("nextaskdate"), 46002.75}});
    addCard(fx.userId, fx.setId,
            {{QStringLiteral("flashcardnumber"), 5},
             {QStringLiteral("guid"), G5},
             {QStringLiteral("title"), QStringLiteral("new card")}});

    // Children sort before their parents when the file lists groups by descending sort number.
    const auto group = [&](const QString &name, QVariant parent, int sort) {
        return int(Database::insert(
            QStringLiteral("INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,?,?,?)"),
            {fx.setId, name, parent, sort}));
    };
    const int top = group(QStringLiteral("Top"), QVariant(QMetaType::fromType<int>()), 1);
    const int child = group(QStringLiteral("Child"), top, 2);
    const int grandchild = group(QStringLiteral("Grandchild"), child, 3);
    group(QStringLiteral("Second top"), QVariant(QMetaType::fromType<int>()), 4);
    for (const auto &[g, c] : {std::pair{top, c1}, {child, c2}, {grandchild, c3}, {grandchild, c1}})
        Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"), {g, c});
    const int easy =
        int(Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                             {fx.setId, QStringLiteral("easy")}));
    const int hard =
        int(Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                             {fx.setId, QStringLiteral("hard")}));
    for (const auto &[t, c] : {std::pair{easy, c1}, {hard, c2}, {easy, c4}, {hard, c3}})
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
            {t, c, fx.setId});

    const auto answer = [&](int card, const QString &guid, int box, double date, int code) {
        Database::exec(
            QStringLiteral(
                "INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid) "
                "VALUES(?,?,?,?,?,?)"),
            {card, box, date, code, fx.setId, guid});
    };
    answer(c1, G1, 1, 46360.5, 0);
    answer(c1, G1, 2, 46361.2519675926, 1);
    answer(c2, G2, 1, 46362.0, 128);
    answer(999999, QStringLiteral("GONEGONEGONEGONE"), 1, 46363.0, 0); // a card deleted before the export

    // The filters: the top group and the tag "easy", also in the detail as the program keeps them.
    SetLibrarySetting(QStringLiteral("ActiveGroup"), QString::number(top), fx.setId);
    SetLibrarySetting(QStringLiteral("Activelabel"), QString::number(easy), fx.setId);
    SetLibrarySetting(QStringLiteral("testorder"), QStringLiteral("2"), fx.setId);
    const QString detail = SetLibrarySettingsTag(QStringLiteral("<Creator Name=Sara>"));
    Database::exec(QStringLiteral("UPDATE libraries SET detail=? WHERE id=?"), {detail, fx.setId});
    return fx;
}

TinySet makeTinySet(int topSort, int childSort, int answerCode)
{
    TinySet t;
    t.set = AddLibrary(QStringLiteral("Tiny"), AddUser(QStringLiteral("Sara")), QStringLiteral("Day{1,2}"),
                       QStringLiteral("d"));
    const int user =
        Database::scalar(QStringLiteral("SELECT userid FROM libraries WHERE id=?"), {t.set}).toInt();
    appState().SetUserId(user);
    appState().SetLibraryId(t.set);
    appState().UserName = QStringLiteral("Sara");
    const auto card = [&](int number, const QString &guid, int box, double next) {
        return int(Database::insert(
            QStringLiteral(
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,qnImage,"
                "qnaudio,qnvideo,qntype,anstext,ansrtext,ansImage,ansaudio,ansvideo,anstype,mediapercenta,"
                "mediapercentb,flashmod,testmod,detail,boxnumber,nextaskdate,test,flashtype) "
                "VALUES(?,?,?,?,'t','a','{\\rtf1 a}','i.png','s.mp3','v.mp4',5,'b','File','','','',1,-30,"
                "70,3,'Day{1}','d',?,?,'x',4)"),
            {user, t.set, number, guid, box, next}));
    };
    const QString ga(16, QLatin1Char('A')), gb(16, QLatin1Char('B'));
    t.c2 = card(2, gb, 3, 46000.5);
    t.c1 = card(1, ga, 1, 46366.4297453704);
    t.top = int(Database::insert(
        QStringLiteral("INSERT INTO [group](libraryid,groupname,sortnumber) VALUES(?,'top',?)"),
        {t.set, topSort}));
    t.child = int(Database::insert(
        QStringLiteral(
            "INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,'child',?,?)"),
        {t.set, t.top, childSort}));
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                   {t.child, t.c1});
    t.tag = int(
        Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,'easy')"), {t.set}));
    Database::exec(QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
                   {t.tag, t.c2, t.set});
    Database::exec(
        QStringLiteral("INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,"
                       "guid) VALUES(?,2,46366.4297453704,?,?,?)"),
        {t.c1, answerCode, t.set, ga});
    return t;
}

int makeTextColumnSet()
{
    const int user = AddUser(QStringLiteral("Sara"));
    appState().SetUserId(user);
    appState().UserName = QStringLiteral("Sara");
    const int set = AddLibrary(QStringLiteral("Texts"), user, QStringLiteral("Day{1,2}"), QString());
    appState().SetLibraryId(set);
    MediaStore::makeSetFolders(set);
    const QStringList columns{QStringLiteral("title"),    QStringLiteral("qntext"),  QStringLiteral("qnrtext"),
                              QStringLiteral("qnImage"),  QStringLiteral("qnaudio"), QStringLiteral("qnvideo"),
                              QStringLiteral("anstext"),  QStringLiteral("ansrtext"), QStringLiteral("ansImage"),
                              QStringLiteral("ansaudio"), QStringLiteral("ansvideo"), QStringLiteral("testmod"),
                              QStringLiteral("detail"),   QStringLiteral("test")};
    const auto shortText = [](const QString &column) {
        if (column.endsWith(QLatin1String("rtext")))
            return QStringLiteral("{\\rtf1 ") + column.left(1) + QLatin1Char('}');
        if (column == QLatin1String("testmod"))
            return QStringLiteral("Day{1}");
        if (column.contains(QLatin1String("Image")) || column.contains(QLatin1String("audio")) ||
            column.contains(QLatin1String("video")))
            return column.left(1) + QStringLiteral(".x");
        return column.left(3);
    };
    const auto longText = [](const QString &column) {
        if (column.endsWith(QLatin1String("rtext")))
            return QStringLiteral("{\\rtf1\\ansi\\pard\\ltrpar ") + column + QString(300, QLatin1Char('r')) +
                   QStringLiteral("\\par}");
        if (column == QLatin1String("testmod"))
            return QStringLiteral("Day{0.083,2,4,8,16,32,64,128,256}");
        if (column.contains(QLatin1String("Image")) || column.contains(QLatin1String("audio")) ||
            column.contains(QLatin1String("video")))
            return column + QStringLiteral("-a-name-longer-than-sixteen.x");
        return column + QLatin1Char(' ') + QString(column == QLatin1String("title") ? 60 : 500, QLatin1Char('l'));
    };
    const QStringList guids{QStringLiteral("SHORTSHORTSHORTS"), QStringLiteral("LONGLONGLONGLONG"),
                            QStringLiteral("MIXEDMIXEDMIXEDM")};
    for (int card = 0; card < 3; ++card) {
        QVariantMap values{{QStringLiteral("flashcardnumber"), card + 1}, {QStringLiteral("guid"), guids.at(card)}};
        for (int c = 0; c < columns.size(); ++c) {
            const bool isLong = card == 1 || (card == 2 && c % 2 == 1);
            values.insert(columns.at(c), isLong ? longText(columns.at(c)) : shortText(columns.at(c)));
        }
        addCard(user, set, values);
    }
    return set;
}

QMap<QString, QStringList> snapshot(int setId)
{
    QMap<QString, QStringList> s;
    const QVariantList set{setId};
    {
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT libraryname, defaulttestmod, detail, hex(icon), FlashCardPositionPercentH, "
                "FlashCardPositionPercentv, FlashCardPosition, method FROM libraries WHERE id=?"),
            set);
        if (q.next())
            s[QStringLiteral("set")] << line(q);
    }
    s[QStringLiteral("settings")] = lines(
        QStringLiteral("SELECT lower(parametername), CASE lower(parametername) "
                       "WHEN 'activegroup' THEN (SELECT groupname FROM [group] WHERE id=parametervalue) "
                       "WHEN 'activelabel' THEN (SELECT group_concat(labelname) FROM label WHERE "
                       "','||parametervalue||',' "
                       "LIKE '%,'||id||',%') ELSE parametervalue END FROM librarysettings WHERE libraryid=?"),
        set);
    s[QStringLiteral("cards")] =
        lines(QStringLiteral(
                  "SELECT flashcardnumber, guid, title, qntext, qnrtext, qnImage, qnaudio, qnvideo, qntype, "
                  "anstext, ansrtext, ansImage, ansaudio, ansvideo, anstype, mediapercenta, mediapercentb, "
                  "flashmod, testmod, detail, test, flashtype, disabled FROM flashcard WHERE libraryid=? "
                  "ORDER BY flashcardnumber"),
              set, false);
    s[QStringLiteral("progress")] =
        lines(QStringLiteral("SELECT flashcardnumber, boxnumber, printf('%.10f', nextaskdate) FROM flashcard "
                             "WHERE libraryid=? ORDER BY flashcardnumber"),
              set, false);
    s[QStringLiteral("groups")] =
        lines(QStringLiteral("SELECT g.groupname, coalesce(p.groupname,''), g.sortnumber FROM [group] g "
                             "LEFT JOIN [group] p ON p.id=g.parentgroup WHERE g.libraryid=?"),
              set);
    s[QStringLiteral("groupLinks")] = lines(
        QStringLiteral("SELECT g.groupname, c.title FROM groupflashcard l JOIN [group] g ON g.id=l.groupid "
                       "JOIN flashcard c ON c.id=l.flashcardid WHERE g.libraryid=?"),
        set);
    s[QStringLiteral("tags")] = lines(QStringLiteral("SELECT labelname FROM label WHERE libraryid=?"), set);
    s[QStringLiteral("tagLinks")] = lines(
        QStringLiteral("SELECT t.labelname, c.title FROM labelflashcard l JOIN label t ON t.id=l.labelid "
                       "JOIN flashcard c ON c.id=l.flashcardid WHERE l.libraryid=?"),
        set);
    s[QStringLiteral("history")] =
        lines(QStringLiteral("SELECT c.title, h.boxnumber, printf('%.10f', h.askdate), h.answer, h.guid FROM "
                             "flashcardhistory h "
                             "JOIN flashcard c ON c.id=h.flashcardid WHERE h.libraryid=?"),
              set);
    const QString folder = MediaStore::setFolder(setId);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString path = it.next();
        files << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') + md5(path);
    }
    files.sort();
    s[QStringLiteral("files")] = files;
    return s;
}

QStringList databaseState()
{
    QStringList out;
    for (const char *table : {"users", "libraries", "flashcard", "flashcardhistory", "parentflashcard",
                              "[group]", "groupflashcard", "label", "labelflashcard", "librarysettings"}) {
        QSqlQuery q = Database::query(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
        q.next();
        out << QLatin1String(table) + QLatin1Char('=') + q.value(0).toString();
    }
    out << lines(QStringLiteral("SELECT name, seq FROM sqlite_sequence"), {});
    const QString data = appState().DataFolder;
    QDirIterator it(data, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("quendal2.db")))
            files << QDir(data).relativeFilePath(path);
    }
    files.sort();
    return out + files;
}

QByteArray fileBytes(const QByteArray &header, const QStringList &fields)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    buffer.write(header);
    for (const QString &f : fields)
        WriteCodedRecord(buffer, f);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    putFile(path, bytes);
}

QStringList smallFileFields()
{
    const auto card = [](const QString &id, const QString &image, const QString &guid,
                         const QString &number) {
        return QStringList{id,
                           QStringLiteral("0"),
                           QStringLiteral("0"),
                           QStringLiteral("title ") + id,
                           QStringLiteral("a"),
                           QStringLiteral("{\\rtf1 a}"),
                           image,
                           QString(),
                           QString(),
                           QStringLiteral("5"),
                           QStringLiteral("b"),
                           QStringLiteral("{\\rtf1 b}"),
                           QString(),
                           QString(),
                           QString(),
                           QStringLiteral("1"),
                           QString(),
                           QStringLiteral("1"),
                           QStringLiteral("1"),
                           QStringLiteral("Day{1}"),
                           QString(),
                           guid,
                           number,
                           QStringLiteral("46000.5"),
                           QStringLiteral("2")};
    };
    QStringList f{QStringLiteral("Small"),
                  QStringLiteral("Day{1,2}"),
                  QString(),
                  QStringLiteral("<Creator Name=X>"),
                  QStringLiteral("50"),
                  QStringLiteral("50"),
                  QStringLiteral("1"),
                  QString(),
                  QStringLiteral("2")};
    f += card(QStringLiteral("7"), QStringLiteral("qnImageAAAAAAAAAAAAAAAA.png"),
              QStringLiteral("AAAAAAAAAAAAAAAA"), QStringLiteral("1"));
    f += card(QStringLiteral("8"), QString(), QStringLiteral("BBBBBBBBBBBBBBBB"), QStringLiteral("2"));
    f += QStringList{QStringLiteral("0"), // parents
                     QStringLiteral("1"), QStringLiteral("3"),
                     QStringLiteral("G"), QString(),
                     QStringLiteral("1"), // groups
                     QStringLiteral("1"), QStringLiteral("3"),
                     QStringLiteral("7"), // group links
                     QStringLiteral("1"), QStringLiteral("4"),
                     QStringLiteral("T"), // tags
                     QStringLiteral("1"), QStringLiteral("4"),
                     QStringLiteral("8"), // tag links
                     QStringLiteral("1"), QStringLiteral("7"),
                     QStringLiteral("1"), QStringLiteral("46000.25"),
                     QStringLiteral("0"), QStringLiteral("AAAAAAAAAAAAAAAA")};
    Q_ASSERT(f.size() == FieldTotal);
    return f;
}

QString md5(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
}

QStringList recordsOf(const QString &path, qint64 offset)
{
    QFile f(path);
    QStringList fields;
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return fields;
    while (!f.atEnd())
        fields << ReadCodedRecord(f);
    return fields;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void answer(const Answers &a)
{
    Prompt::clear();
    auto state = std::make_shared<Answers>(a);
    Prompt::setAnswerer([state](const Prompt::Question &q) -> QVariant {
        switch (q.kind) {
        case Prompt::SaveFile:
        case Prompt::OpenFile:
            return state->path;
        case Prompt::Modal:
            if (q.extra.toString() == QLatin1String("FrmLibraryName"))
                return state->setDialog;
            break;
        case Prompt::MessageBox:
            return state->boxes.isEmpty() ? 1 : state->boxes.takeFirst();
        case Prompt::InputBox:
            // A null text is Cancel; an empty one is OK with nothing typed.
            if (!state->inputs.isEmpty()) {
                const QString typed = state->inputs.takeFirst();
                return typed.isNull() ? QVariant() : QVariant(typed);
            }
            break;
        default:
            break;
        }
        qFatal("Unexpected question: %s", qPrintable(q.text));
        return {};
    });
}

QStringList messages()
{
    QStringList out;
    for (const Prompt::Question &q : Prompt::asked()) {
        if (q.kind == Prompt::MessageBox)
            out << q.text;
    }
    return out;
}

QList<Prompt::Kind> kinds()
{
    QList<Prompt::Kind> out;
    for (const Prompt::Question &q : Prompt::asked())
        out << q.kind;
    return out;
}

int setNamed(const QString &name)
{
    return Database::scalar(QStringLiteral("SELECT id FROM libraries WHERE libraryname=?"), {name}).toInt();
}

QStringList missingMedia(int setId)
{
    QStringList missing;
    QSqlQuery q = Database::query(
        QStringLiteral(
            "SELECT guid, qnImage, qnaudio, qnvideo, ansImage, ansaudio, ansvideo, qnrtext, ansrtext "
            "FROM flashcard WHERE libraryid=?"),
        {setId});
    const MediaStore::Folder folders[] = {MediaStore::Image, MediaStore::Audio, MediaStore::Video};
    while (q.next()) {
        for (int c = 1; c <= 6; ++c) {
            const QString name = q.value(c).toString();
            if (!name.isEmpty() && !QFile::exists(MediaStore::filePath(setId, folders[(c - 1) % 3], name)))
                missing << name;
        }
        for (int side : {0, 1}) {
            if (q.value(7 + side).toString() == QLatin1String("File") &&
                !QFile::exists(MediaStore::textFilePath(setId, side, q.value(0).toString())))
                missing << MediaStore::textFileName(side, q.value(0).toString());
        }
    }
    return missing;
}

} // namespace SetFileTest
