#include "appstate.h"

#include "corehooks.h"
#include "database.h"
#include "settingsstore.h"

#include "platform/widgets/toolkitlanguage.h"

CoreHooks &coreHooks()
{
    static CoreHooks hooks;
    return hooks;
}

AppState &appState()
{
    static AppState state;
    return state;
}

QColor colorFromWin(qint64 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

qint64 winFromColor(const QColor &color)
{
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

bool settingToBool(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false") || v.isEmpty())
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d != 0.0;
}

qint64 settingToColor(const QString &value)
{
    const QString v = value.trimmed();
    bool ok = false;
    if (v.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        QString digits = v.mid(2);
        if (digits.endsWith(QLatin1Char('&')))
            digits.chop(1);
        const qint64 n = digits.toLongLong(&ok, 16);
        return ok ? n : 0;
    }
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qint64(v.toDouble());
}

QString settingText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.isNull())
        return QString();
    return value.toString();
}

AppState::AppState() = default;

void AppState::reset()
{
    *this = AppState();
}

void AppState::SetUserId(int id)
{
    m_userId = id;
    Database::OpenDB();
    Database::exec(QStringLiteral("INSERT INTO datavalues(dataname,datavalue) VALUES('userid',?) "
                                  "ON CONFLICT(dataname) DO UPDATE SET datavalue=excluded.datavalue"),
                   {QString::number(id)});
}

void AppState::SetLibraryId(int id)
{
    m_libraryId = id;
    Database::OpenDB();
    Database::exec(QStringLiteral("INSERT INTO datavalues(dataname,datavalue) VALUES('Libraryid',?) "
                                  "ON CONFLICT(dataname) DO UPDATE SET datavalue=excluded.datavalue"),
                   {QString::number(id)});
}

void AppState::callSetLbl()
{
    if (auto *target = dynamic_cast<SetLblTarget *>(hostedView.data()))
        target->SetLbl(LibraryName);
}

void AppState::SetActiveGroup(int id)
{
    m_activeGroup = id;
    try {
        SetLibrarySetting(QStringLiteral("ActiveGroup"), QString::number(id), 0);
    } catch (const DbError &) {
    }
    try {
        const QVariant name =
            Database::scalar(QStringLiteral("SELECT groupname FROM [group] WHERE id=?"), {id});
        m_activeGroupName = name.isValid() ? name.toString() : QString();
    } catch (const DbError &) {
    }
    callSetLbl();
}

void AppState::SetActiveLabel(const QString &list)
{
    // Only whole ids are kept, so the list can never carry anything else into a query.
    QStringList ids;
    for (qint64 id : Database::parseIdList(list))
        ids << QString::number(id);
    m_activeLabel = ids.join(QLatin1Char(','));
    try {
        SetLibrarySetting(QStringLiteral("Activelabel"), m_activeLabel, 0);
    } catch (const DbError &) {
    }
    try {
        m_activeLabelNames = Database::GetLabelNames(m_activeLabel);
    } catch (const DbError &) {
    }
    callSetLbl();
}

void AppState::setLanguageMember(const QString &code)
{
    if (code != m_language)
        UseToolkitLanguage(code);
    m_language = code;
}

void AppState::SetLanguage(const QString &code)
{
    setLanguageMember(code);
    Database::exec(QStringLiteral("UPDATE datavalues SET datavalue=? WHERE dataname='language'"), {code});
}

bool AppState::isRightToLeft() const
{
    return m_language == QLatin1String("fa") || m_language == QLatin1String("ar");
}

#define USER_SETTER(Member, Key, Type)                                                                       \
    void AppState::Set##Member(Type v)                                                                       \
    {                                                                                                        \
        Member = v;                                                                                          \
        SetUserSetting(QStringLiteral(Key), QVariant::fromValue(v));                                         \
    }

USER_SETTER(Theme, "theme", int)
USER_SETTER(PhraseUnderline, "PhraseUnderline", bool)
USER_SETTER(PhraseColor, "PhraseColor", qint64)
USER_SETTER(MaxAudioFileSize, "maxAudioFileSize", qint64)
USER_SETTER(MaxImageFileSize, "maxImageFileSize", qint64)
USER_SETTER(MaxVideoFileSize, "maxVideoFileSize", qint64)
USER_SETTER(SrtEnable, "sRTEnable", bool)
USER_SETTER(SrtPath, "sRTPath", const QString &)
USER_SETTER(Lang, "lang", int)
USER_SETTER(LastColor, "LastColor", qint64)
USER_SETTER(HighlightColor, "highlightcolor", qint64)
USER_SETTER(TextToSpeechA, "texttospeecha", bool)
USER_SETTER(TextToSpeechB, "texttospeechb", bool)
USER_SETTER(StarWords, "starwords", bool)
USER_SETTER(TranslateFrom, "translatefrom", const QString &)
USER_SETTER(TranslateTo, "translateto", const QString &)
USER_SETTER(WiktionaryLanguage, "wiktionarylanguage", const QString &)
USER_SETTER(TranslateLeft, "translateleft", int)
USER_SETTER(TranslateTop, "translatetop", int)
USER_SETTER(TranslateWidth, "translatewidth", int)
USER_SETTER(TranslateHeight, "translateheight", int)
USER_SETTER(GroupLeft, "groupleft", int)
USER_SETTER(GroupTop, "grouptop", int)
USER_SETTER(GroupWidth, "groupwidth", int)
USER_SETTER(GroupHeight, "groupheight", int)

#undef USER_SETTER

void AppState::SetAskTestMod(int v)
{
    AskTestMod = v;
    SetLibrarySetting(QStringLiteral("asktestmod"), QString::number(v), 0);
}

void AppState::SetTestOrder(int v)
{
    TestOrder = v;
    SetLibrarySetting(QStringLiteral("testorder"), QString::number(v), m_libraryId);
}

void AppState::SetFlashCardPosition(int v)
{
    FlashCardPosition = v;
    Database::exec(QStringLiteral("UPDATE libraries SET FlashCardPosition=? WHERE id=?"), {v, m_libraryId});
}

void AppState::SetLibraryDetail(const QString &text)
{
    Database::UpdateRecords(QStringLiteral("libraries"), QStringLiteral("id=?"), {m_libraryId},
                            QStringLiteral("detail"), text);
    LibraryDetail = text;
}

void AppState::SetEditImageProgram(const QString &program)
{
    EditImageProgram = program;
    SetDataValue(QStringLiteral("EditImageProgram"), program);
}
