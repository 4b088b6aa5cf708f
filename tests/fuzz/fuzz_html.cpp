// HTML markup in a subtitle cue turned into formatting, as the subtitle band hands it over.

#include "fuzzsupport.h"

#include "films/htmltortf.h"
#include "platform/richtextbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    RichTextBox box;
    box.setText(QString::fromUtf8(Fuzz::bytes(data, size)).trimmed());
    box.selectAll();
    box.setSelColor(0xFFFFFF);
    box.setSelStart(0);
    HtmlToRtf(box);
    box.TextRTF();
    return 0;
}
