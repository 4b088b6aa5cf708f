#include "sidetext.h"

#include "mediastore.h"

#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "platform/richtext/rtfpictures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace {
std::function<void(const QString &)> &teller()
{
    static std::function<void(const QString &)> t;
    return t;
}

SideText::Gathered *&gathered()
{
    static SideText::Gathered *open = nullptr;
    return open;
}

void tell(const QString &text)
{
    if (text.isEmpty())
        return;
    if (SideText::Gathered *g = gathered())
        g->texts << text;
    else if (teller())
        teller()(text);
    else
        SideText::sayLater(text);
}

QString megabytes()
{
    return interfaceLocale().toString(SideText::MaxChars / PasteLimits::MiB);
}

// A UTF-16 text file of the store holds two bytes a character.
constexpr qint64 MaxFileBytes = 2 * SideText::MaxChars;
} // namespace

SideText::Admitted SideText::admit(const QString &rtf)
{
    Admitted admitted;
    if (rtf.size() <= MaxChars) {
        admitted.rtf = rtf;
        return admitted;
    }
    // Pictures no reader shows (a picture's stand-in for older readers) go first, then the
    // largest, so that as many as can stay do.
    const QList<RtfPictures::Picture> pictures = RtfPictures::find(QStringView(rtf));
    QList<qsizetype> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const RtfPictures::Picture &x = pictures.at(a);
        const RtfPictures::Picture &y = pictures.at(b);
        if (x.skipped != y.skipped)
            return x.skipped;
        return x.end - x.begin > y.end - y.begin;
    });
    QList<bool> out(pictures.size(), false);
    qint64 size = rtf.size();
    for (qsizetype k : order) {
        if (size <= MaxChars)
            break;
        out[k] = true;
        size -= pictures.at(k).end - pictures.at(k).begin;
        if (!pictures.at(k).skipped)
            ++admitted.picturesLeftOut;
    }
    if (size > MaxChars) {
        admitted.textLeftOut = true;
        admitted.picturesLeftOut = 0;
        admitted.rtf = QStringLiteral("");
    } else {
        admitted.rtf.reserve(size);
        qsizetype from = 0;
        for (qsizetype k = 0; k < pictures.size(); ++k) {
            if (!out.at(k))
                continue;
            admitted.rtf.append(QStringView(rtf).sliced(from, pictures.at(k).begin - from));
            from = pictures.at(k).end;
        }
        admitted.rtf.append(QStringView(rtf).sliced(from));
    }
    tell(leftOutText(admitted));
    return admitted;
}

bool SideText::fitsForSave(const QString &rtf)
{
    if (rtf.size() <= MaxChars)
        return true;
    ShowMsgBox(GetLangText(QStringLiteral("sidetextnosave")).arg(megabytes()), 48, QString());
    return false;
}

std::optional<SideText::Admitted> SideText::admitFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.size() <= MaxFileBytes)
        return std::nullopt;
    if (file.size() <= 2 * MaxFittedChars) {
        bool ok = false;
        const QString text = MediaStore::readTextFile(path, &ok, MaxFittedChars);
        if (ok)
            return admit(text);
    }
    Admitted admitted;
    admitted.rtf = QStringLiteral("");
    admitted.textLeftOut = true;
    tell(leftOutText(admitted));
    return admitted;
}

QString SideText::column(const QString &name)
{
    // SQLite counts the characters of the stored value without handing it over; the bound is the
    // program's own number.
    return QStringLiteral("CASE WHEN length(%1)>%2 THEN '%3' ELSE %1 END AS %1")
        .arg(name, QString::number(MaxChars), tooLargeColumn());
}

QString SideText::tooLargeColumn()
{
    // Control characters around a word: no rich text holds them, nor the words of a side.
    return QStringLiteral("\u0001too large\u0001");
}

SideText::Read SideText::read(int setId, int qnAns, const QString &guid, const QString &stored)
{
    if (stored == tooLargeColumn())
        return {Status::TooLarge, QString()};
    if (stored != QLatin1String(MediaStore::FileMarker)) {
        // A column from elsewhere may hold more than the bound: it is never laid out.
        if (stored.size() > MaxChars)
            return {Status::TooLarge, QString()};
        return {Status::Read, stored};
    }
    return readFile(MediaStore::findTextFile(setId, qnAns, guid));
}

SideText::Read SideText::readFile(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return {Status::Missing, QString()};
    if (file.size() > MaxFileBytes)
        return {Status::TooLarge, QString()};
    bool ok = false;
    const QString text = MediaStore::readTextFile(path, &ok);
    if (!ok)
        return {Status::Missing, QString()};
    // A file that grew since its size was told is cut to what was allowed.
    return {Status::Read, text.size() > MaxChars ? text.left(MaxChars) : text};
}

QString SideText::shown(int setId, int qnAns, const QString &guid, const QString &stored)
{
    const Read r = read(setId, qnAns, guid, stored);
    return r.status == Status::TooLarge ? tooLargeText() : r.rtf;
}

QString SideText::tooLargeText()
{
    return GetLangText(QStringLiteral("sidetexttoolarge")).arg(megabytes());
}

void SideText::setTeller(std::function<void(const QString &)> t)
{
    teller() = std::move(t);
}

void SideText::sayLater(const QString &text)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [text] { ShowMsgBox(text, 48, QString()); });
}

SideText::Gathered::Gathered() : m_outer(gathered())
{
    gathered() = this;
}

SideText::Gathered::~Gathered()
{
    gathered() = m_outer;
}

QString SideText::leftOutText(const Admitted &admitted)
{
    if (admitted.textLeftOut)
        return GetLangText(QStringLiteral("sidetextleftout")).arg(megabytes());
    if (admitted.picturesLeftOut > 0)
        return GetLangText(QStringLiteral("sidepicturesleftout")).arg(megabytes());
    return QString();
}
