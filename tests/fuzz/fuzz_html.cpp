// HTML markup in a subtitle cue turned into formatting, as the subtitle band hands it over (one
// cue, at most as long as the subtitle reader lets a cue be); the
// same bytes pasted into a card side's text as a web page's selection offered alone, which must
// land between the text around it, within the paste's bound.

#include "fuzzsupport.h"

#include "films/htmltortf.h"
#include "films/srtfile.h"
#include "platform/clipboard/pastedhtml.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/richtext/richtextbox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray bytes = Fuzz::bytes(data, size);
    // The subtitle band shows one cue at a time, which its file's reader bounds.
    RichTextBox box;
    box.setText(QString::fromUtf8(bytes).left(SrtFile::MaxCueChars).trimmed());
    box.selectAll();
    box.setSelColor(0xFFFFFF);
    box.setSelStart(0);
    HtmlToRtf(box);
    box.TextRTF();

    auto *html = new QMimeData;
    html->setData(QStringLiteral("text/html"), bytes);
    QApplication::clipboard()->setMimeData(html);
    RichTextBox side;
    side.setText(QStringLiteral("before after"));
    side.setSelStart(7);
    side.paste();
    side.TextRTF();
    const QString text = side.Text();
    if (!text.startsWith(QStringLiteral("before ")) || !text.endsWith(QStringLiteral("after")) ||
        text.size() > 12 + PasteLimits::MaxTextBytes)
        std::abort();
    QApplication::clipboard()->clear();
    return 0;
}
