// A text file of the film library (.txt or .rtf) as the library reads it: indexed, searched for
// its first words, and a match shown as the text panel shows it, cut to its paragraph.

#include "fuzzsupport.h"

#include "films/srtindex.h"
#include "platform/richtext/richtextbox.h"

#include <QDir>
#include <QRegularExpression>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString folder = Fuzz::emptyFolder();
    const QString name =
        bytes.startsWith("{\\rtf") ? QStringLiteral("notes.rtf") : QStringLiteral("notes.txt");
    if (!Fuzz::writeFile(folder, name, bytes))
        return 0;
    SrtIndex index;
    index.build({folder});
    if (index.entries().isEmpty())
        return 0;
    const QString text = SrtIndex::plainText(QDir(folder).filePath(name));
    const QStringList words =
        text.left(200).split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
    for (const QString &word : words.mid(0, 2)) {
        for (const SrtMatch &m : index.search(word)) {
            // The paragraph lies inside the text the panel holds.
            if (m.isSubtitle() || m.StartPos < 0 || m.StartPos > m.EndPos || m.EndPos > text.size())
                std::abort();
            RichTextBox panel;
            SrtIndex::loadText(panel, m.FilePath); // as the film window's text panel reads it
            const int length = int(panel.Text().size());
            if (int(m.EndPos) < length) {
                panel.setSelStart(int(m.EndPos));
                panel.setSelLength(length - int(m.EndPos));
                panel.setSelText(QString());
            }
            if (m.StartPos > 0) {
                panel.setSelStart(0);
                panel.setSelLength(int(m.StartPos));
                panel.setSelText(QString());
            }
            for (int at = 0; (at = panel.Find(word, at, -1, RichTextBox::FindNoHighlight)) >= 0; ++at) {
                panel.setSelStart(at);
                panel.setSelLength(int(word.size()));
                panel.setSelBold(true);
            }
            break; // one panel an input: the rest would show the same way
        }
    }
    return 0;
}
