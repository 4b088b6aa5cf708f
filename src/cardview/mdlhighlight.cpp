#include "mdlhighlight.h"

#include "platform/richtext/richtextbox.h"
#include "platform/richtext/richtextformat.h"

#include <QGuiApplication>
#include <QPalette>

int GetSelBackColor(const RichTextBox &box)
{
    return box.SelBackColor();
}

void SetSelBackColor(RichTextBox &box, int color)
{
    box.setSelBackColor(color < 0 ? -1 : TranslateColor(color));
}

int TranslateColor(qint64 color)
{
    if (color >= 0 && color <= 0xFFFFFF)
        return int(color);
    if ((color & 0xFFFFFF00LL) != 0x80000000LL)
        return -1;
    // The system colours a setting may name, by their index, from the running palette.
    QPalette::ColorGroup group = QPalette::Active;
    QPalette::ColorRole role;
    switch (int(color & 0xFF)) {
    case 1:
        role = QPalette::Window;
        break; // desktop
    case 4:
        role = QPalette::Window;
        break; // menu
    case 5:
        role = QPalette::Base;
        break; // window
    case 7:
        role = QPalette::Text;
        break; // menu text
    case 8:
        role = QPalette::Text;
        break; // window text
    case 13:
        role = QPalette::Highlight;
        break;
    case 14:
        role = QPalette::HighlightedText;
        break;
    case 15:
        role = QPalette::Button;
        break; // button face
    case 16:
        role = QPalette::Dark;
        break; // button shadow
    case 17:
        role = QPalette::Text;
        group = QPalette::Disabled;
        break; // grey text
    case 18:
        role = QPalette::ButtonText;
        break;
    case 20:
        role = QPalette::Light;
        break; // button highlight
    case 21:
        role = QPalette::Shadow;
        break; // dark shadow
    case 22:
        role = QPalette::Midlight;
        break; // light
    case 23:
        role = QPalette::ToolTipText;
        break;
    case 24:
        role = QPalette::ToolTipBase;
        break;
    default:
        return -1;
    }
    return RichTextFormat::valueFromColor(QGuiApplication::palette().color(group, role));
}
