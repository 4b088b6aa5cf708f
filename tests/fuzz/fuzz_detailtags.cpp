// The tags in a card's or a set's detail text as the imported files bring them: the creator, the
// answers and the correct answer as the card shows them and changes them, and the set's settings
// stored. An input that begins with "#" has its values written plainly between single quotes; they
// are hex-coded as the files hold them.

#include "fuzzsupport.h"

#include "cards/detailtags.h"
#include "core/database.h"
#include "core/dberror.h"
#include "core/settingsstore.h"

#include <cstdlib>

namespace {
QString detailOf(const QByteArray &input)
{
    const QString text = QString::fromUtf8(input);
    if (!text.startsWith(QLatin1Char('#')))
        return text;
    QStringList pieces = text.mid(1).split(QLatin1Char('\''));
    for (qsizetype i = 1; i < pieces.size(); i += 2)
        pieces[i] = DetailHex(pieces[i]);
    return pieces.join(QLatin1Char('\''));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int setId = [] {
        if (Fuzz::dataFolder().isEmpty())
            return 0;
        return AddLibrary(QStringLiteral("Words"), AddUser(QStringLiteral("fuzz")),
                          QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    }();
    const QString detail = detailOf(Fuzz::bytes(data, size));
    GetCreatorName(detail);
    QStringList answers;
    const int n = GetDetailAnswers(detail, answers);
    if (n < 0 || answers.size() != n + 1)
        std::abort();
    // The answer editor adds an answer and marks it, and reads the detail again.
    const QString marked =
        SetDetailCorrectAnswer(AddDetailAnswer(detail, QStringLiteral("new")), QStringLiteral("new"));
    for (const QString &d : {detail, marked}) {
        try {
            GetDetailCorrectAnswer(d);
        } catch (const DetailTagError &) {
        }
        GetDetailAnswers(d, answers);
    }
    ClearDetailAnswers(marked);
    if (setId > 0) {
        try {
            ApplyLibrarySettingsTag(detail, setId);
        } catch (const DetailTagError &) {
        } catch (const DbError &) {
        }
        // Every input's settings go, so the database stays the size of one.
        Database::exec(QStringLiteral("DELETE FROM librarysettings WHERE libraryid=?"), {setId});
    }
    return 0;
}
