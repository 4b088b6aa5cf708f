// The gate every road into a side's stored text passes: a text past the bound loses its pictures,
// the largest first, or is stored empty when its words alone pass it; what it stores holds the
// bound and passes the gate again as it is. In the input, each "@" stands for 512 KiB of
// hexadecimal digits, so that a few take a text past the bound wherever they stand.

#include "fuzzsupport.h"

#include "cards/sidetext.h"
#include "platform/richtext/rtfpictures.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    Fuzz::dataFolder();
    // What the gate says is kept, not shown.
    SideText::Gathered said;
    constexpr qsizetype Run = 512 * 1024;
    constexpr int MaxRuns = 24;
    const QByteArray input = Fuzz::bytes(data, size);
    QString text;
    int runs = 0;
    for (const char c : input) {
        if (c == '@' && runs < MaxRuns) {
            ++runs;
            text += QString(Run, QLatin1Char('0' + runs % 10));
        } else {
            text += QChar(uchar(c));
        }
    }
    const SideText::Admitted admitted = SideText::admit(text);
    if (admitted.rtf.size() > SideText::MaxChars)
        std::abort();
    qsizetype shown = 0;
    for (const RtfPictures::Picture &p : RtfPictures::find(QStringView(text)))
        shown += p.skipped ? 0 : 1;
    if (admitted.picturesLeftOut > shown || (admitted.textLeftOut && !admitted.rtf.isEmpty()))
        std::abort();
    // A text within the bound passes as it is.
    if (text.size() <= SideText::MaxChars && (admitted.changed() || admitted.rtf != text))
        std::abort();
    // What was stored passes again as it is.
    const SideText::Admitted again = SideText::admit(admitted.rtf);
    if (again.changed() || again.rtf != admitted.rtf)
        std::abort();
    return 0;
}
