// The control words the reader knows, and what each does to the state of the reading.
#include "rtfcodepage.h"
#include "rtfreaderparts.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

enum class Kw {
    // destinations
    FontTable,
    ColorTable,
    Pict,
    ListTable,
    ListOverrideTable,
    Pn,
    SkipDest,
    Passive,
    // document
    Ansi,
    AnsiCpg,
    Mac,
    Pc,
    Pca,
    Deff,
    Uc,
    U,
    // characters
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Hidden,
    F,
    Fs,
    Cf,
    Highlight,
    CharBack,
    Super,
    Sub,
    NoSuperSub,
    Ab,
    Ai,
    Af,
    Afs,
    RtlCh,
    LtrCh,
    RangeSel,
    // paragraphs
    Pard,
    Ql,
    Qr,
    Qc,
    Qj,
    LtrPar,
    RtlPar,
    Li,
    Ri,
    Fi,
    Ls,
    Ilvl,
    PnLvlBlt,
    PnLvlBody,
    PnDec,
    PnUcLtr,
    PnLcLtr,
    PnUcRm,
    PnLcRm,
    // structure and special characters
    Par,
    Page,
    Line,
    Tab,
    Cell,
    Char,
    // tables
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    List,
    ListLevel,
    LevelNfc,
    ListId,
    ListOverride,
};

struct KwInfo
{
    Kw kw;
    char16_t ch = 0; // the character of Kw::Char
};

const std::unordered_map<std::string_view, KwInfo> &keywords()
{
    static const std::unordered_map<std::string_view, KwInfo> table = [] {
        std::unordered_map<std::string_view, KwInfo> t;
        auto add = [&t](std::string_view name, Kw kw, char16_t ch = 0) { t.emplace(name, KwInfo{kw, ch}); };
        add("fonttbl", Kw::FontTable);
        add("colortbl", Kw::ColorTable);
        add("pict", Kw::Pict);
        add("listtable", Kw::ListTable);
        add("listoverridetable", Kw::ListOverrideTable);
        add("pn", Kw::Pn);
        // Destinations that hold no text of the document.
        for (std::string_view d : {"stylesheet",   "info",
                                   "header",       "headerl",
                                   "headerr",      "headerf",
                                   "footer",       "footerl",
                                   "footerr",      "footerf",
                                   "footnote",     "annotation",
                                   "atnid",        "atnauthor",
                                   "atntime",      "atnref",
                                   "atndate",      "atnicn",
                                   "atrfstart",    "atrfend",
                                   "txe",          "xe",
                                   "tc",           "rxe",
                                   "listtext",     "pntext",
                                   "pntxta",       "pntxtb",
                                   "fldinst",      "datafield",
                                   "objdata",      "objclass",
                                   "objname",      "objalias",
                                   "objsect",      "objitem",
                                   "objtime",      "template",
                                   "revtbl",       "rsidtbl",
                                   "filetbl",      "docvar",
                                   "bkmkstart",    "bkmkend",
                                   "generator",    "ftnsep",
                                   "ftnsepc",      "ftncn",
                                   "aftnsep",      "aftnsepc",
                                   "aftncn",       "comment",
                                   "doccomm",      "author",
                                   "operator",     "title",
                                   "subject",      "keywords",
                                   "company",      "category",
                                   "buptim",       "creatim",
                                   "printim",      "revtim",
                                   "hlinkbase",    "userprops",
                                   "xmlnstbl",     "mmathPr",
                                   "themedata",    "colorschememapping",
                                   "latentstyles", "datastore",
                                   "factoidname",  "pgptbl",
                                   "listpicture",  "shpinst",
                                   "sp",           "sn",
                                   "sv",           "leveltext",
                                   "levelnumbers", "pgdsctbl",
                                   "private",      "blipuid",
                                   "picprop",      "nesttableprops",
                                   "fchars",       "lchars",
                                   "panose",       "falt",
                                   "fname",        "upr",
                                   "nonshppict"})
            add(d, Kw::SkipDest);
        for (std::string_view d : {"shppict", "field", "fldrslt", "object", "result", "shprslt"})
            add(d, Kw::Passive);
        add("ansi", Kw::Ansi);
        add("ansicpg", Kw::AnsiCpg);
        add("mac", Kw::Mac);
        add("pc", Kw::Pc);
        add("pca", Kw::Pca);
        add("deff", Kw::Deff);
        add("uc", Kw::Uc);
        add("u", Kw::U);
        add("plain", Kw::Plain);
        add("b", Kw::B);
        add("i", Kw::I);
        for (std::string_view u :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            add(u, Kw::Ul);
        add("ulnone", Kw::UlNone);
        add("strike", Kw::Strike);
        add("striked", Kw::Strike);
        add("v", Kw::Hidden);
        add("f", Kw::F);
        add("fs", Kw::Fs);
        add("cf", Kw::Cf);
        add("highlight", Kw::Highlight);
        add("cb", Kw::CharBack);
        add("chcbpat", Kw::CharBack);
        add("super", Kw::Super);
        add("sub", Kw::Sub);
        add("nosupersub", Kw::NoSuperSub);
        add("ab", Kw::Ab);
        add("ai", Kw::Ai);
        add("af", Kw::Af);
        add("afs", Kw::Afs);
        add("rtlch", Kw::RtlCh);
        add("ltrch", Kw::LtrCh);
        add("loch", Kw::RangeSel);
        add("hich", Kw::RangeSel);
        add("dbch", Kw::RangeSel);
        add("pard", Kw::Pard);
        add("ql", Kw::Ql);
        add("qr", Kw::Qr);
        add("qc", Kw::Qc);
        add("qj", Kw::Qj);
        add("qd", Kw::Qj);
        add("ltrpar", Kw::LtrPar);
        add("rtlpar", Kw::RtlPar);
        add("li", Kw::Li);
        add("ri", Kw::Ri);
        add("fi", Kw::Fi);
        add("ls", Kw::Ls);
        add("ilvl", Kw::Ilvl);
        add("pnlvlblt", Kw::PnLvlBlt);
        add("pnlvlbody", Kw::PnLvlBody);
        add("pnlvl", Kw::PnLvlBody);
        add("pndec", Kw::PnDec);
        add("pnucltr", Kw::PnUcLtr);
        add("pnlcltr", Kw::PnLcLtr);
        add("pnucrm", Kw::PnUcRm);
        add("pnlcrm", Kw::PnLcRm);
        add("par", Kw::Par);
        add("sect", Kw::Par);
        add("page", Kw::Page);
        add("row", Kw::Par);
        add("nestrow", Kw::Par);
        add("line", Kw::Line);
        add("tab", Kw::Tab);
        add("cell", Kw::Cell);
        add("nestcell", Kw::Cell);
        add("emdash", Kw::Char, 0x2014);
        add("endash", Kw::Char, 0x2013);
        add("emspace", Kw::Char, 0x2003);
        add("enspace", Kw::Char, 0x2002);
        add("qmspace", Kw::Char, 0x2005);
        add("bullet", Kw::Char, 0x2022);
        add("lquote", Kw::Char, 0x2018);
        add("rquote", Kw::Char, 0x2019);
        add("ldblquote", Kw::Char, 0x201C);
        add("rdblquote", Kw::Char, 0x201D);
        add("zwj", Kw::Char, 0x200D);
        add("zwnj", Kw::Char, 0x200C);
        add("ltrmark", Kw::Char, 0x200E);
        add("rtlmark", Kw::Char, 0x200F);
        add("zwbo", Kw::Char, 0x200B);
        add("zwnbo", Kw::Char, 0xFEFF);
        add("fcharset", Kw::FCharset);
        add("cpg", Kw::Cpg);
        add("red", Kw::Red);
        add("green", Kw::Green);
        add("blue", Kw::Blue);
        add("pngblip", Kw::PngBlip);
        add("jpegblip", Kw::JpegBlip);
        for (std::string_view b : {"wmetafile", "emfblip", "macpict", "dibitmap", "wbitmap", "pmmetafile"})
            add(b, Kw::OtherBlip);
        add("picw", Kw::PicW);
        add("pich", Kw::PicH);
        add("picwgoal", Kw::PicWGoal);
        add("pichgoal", Kw::PicHGoal);
        add("picscalex", Kw::PicScaleX);
        add("picscaley", Kw::PicScaleY);
        add("list", Kw::List);
        add("listlevel", Kw::ListLevel);
        add("levelnfc", Kw::LevelNfc);
        add("levelnfcn", Kw::LevelNfc);
        add("listid", Kw::ListId);
        add("listoverride", Kw::ListOverride);
        return t;
    }();
    return table;
}

} // namespace

namespace RtfParsing {

void Parser::word(std::string_view name, bool hasParam, int param)
{
    const bool star = m_star;
    m_star = false;
    const auto &table = keywords();
    const auto it = table.find(name);
    if (it == table.end()) {
        if (star) {
            overflowDest();
            top().dest = Dest::Skip;
        } else if (m_skip > 0)
            --m_skip;
        return;
    }
    const Kw kw = it->second.kw;
    Group &g = top();
    const bool on = !hasParam || param != 0;

    switch (kw) {
    case Kw::FontTable:
        if (destination(Dest::FontTable)) {
            m_fontId = -1;
            m_fontName.clear();
        }
        return;
    case Kw::ColorTable:
        if (destination(Dest::ColorTable)) {
            m_colors.clear();
            m_colorGiven = false;
        }
        return;
    case Kw::Pict:
        destination(Dest::Pict);
        return;
    case Kw::ListTable:
        destination(Dest::ListTable);
        return;
    case Kw::ListOverrideTable:
        destination(Dest::ListOverrideTable);
        return;
    case Kw::Pn:
        destination(Dest::Pn);
        return;
    case Kw::SkipDest:
        overflowDest();
        g.dest = Dest::Skip;
        return;
    case Kw::Passive:
        return;
    default:
        break;
    }
    if (star) {
        // An ignorable destination we do not read.
        overflowDest();
        g.dest = Dest::Skip;
        return;
    }
    if (g.dest == Dest::Skip)
        return;

    // A skipped fallback of \uN counts a control word as one character; paragraph structure
    // ends the skipping instead of being lost.
    if (m_skip > 0) {
        if (kw == Kw::Par || kw == Kw::Line || kw == Kw::Tab || kw == Kw::Cell) {
            m_skip = 0;
        } else {
            --m_skip;
            return;
        }
    }

    CharState &ch = g.ch;
    ParaState &pa = g.para;
    switch (kw) {
    case Kw::Ansi:
        m_docCp = 1252;
        m_cpFont = INT_MIN;
        break;
    case Kw::AnsiCpg:
        if (RtfCodePage::isSupported(param))
            m_docCp = param;
        m_cpFont = INT_MIN;
        break;
    case Kw::Mac:
        m_docCp = 10000;
        m_cpFont = INT_MIN;
        break;
    case Kw::Pc:
        m_docCp = 437;
        m_cpFont = INT_MIN;
        break;
    case Kw::Pca:
        m_docCp = 850;
        m_cpFont = INT_MIN;
        break;
    case Kw::Deff:
        m_deff = param;
        m_fmtDirty = true;
        break;
    case Kw::Uc:
        g.uc = quint8(std::clamp(param, 0, 16));
        break;
    case Kw::U:
        unicode(param);
        break;
    case Kw::Plain:
        ch = CharState();
        m_fmtDirty = true;
        break;
    case Kw::B:
        ch.flags = on ? ch.flags | Bold : ch.flags & ~Bold;
        m_fmtDirty = true;
        break;
    case Kw::I:
        ch.flags = on ? ch.flags | Italic : ch.flags & ~Italic;
        m_fmtDirty = true;
        break;
    case Kw::Ul:
        ch.flags = on ? ch.flags | Underline : ch.flags & ~Underline;
        m_fmtDirty = true;
        break;
    case Kw::UlNone:
        ch.flags &= ~Underline;
        m_fmtDirty = true;
        break;
    case Kw::Strike:
        ch.flags = on ? ch.flags | Strike : ch.flags & ~Strike;
        m_fmtDirty = true;
        break;
    case Kw::Hidden:
        ch.flags = on ? ch.flags | Hidden : ch.flags & ~Hidden;
        m_fmtDirty = true;
        break;
    case Kw::F:
        if (g.dest == Dest::FontTable) {
            commitFont();
            m_fontId = param;
            m_fontCp = 0;
        } else {
            ch.font = param;
            m_fmtDirty = true;
        }
        break;
    case Kw::Fs:
        ch.size = param > 0 ? std::clamp(param, 2, 3276) : 0;
        m_fmtDirty = true;
        break;
    case Kw::Cf:
        ch.fg = param;
        m_fmtDirty = true;
        break;
    case Kw::Highlight:
    case Kw::CharBack:
        ch.bg = param > 0 ? param : -1;
        m_fmtDirty = true;
        break;
    case Kw::Super:
        ch.flags = (ch.flags | Super) & ~Sub;
        m_fmtDirty = true;
        break;
    case Kw::Sub:
        ch.flags = (ch.flags | Sub) & ~Super;
        m_fmtDirty = true;
        break;
    case Kw::NoSuperSub:
        ch.flags &= ~(Super | Sub);
        m_fmtDirty = true;
        break;
    case Kw::Ab:
        ch.abold = on ? 1 : 0;
        m_fmtDirty = true;
        break;
    case Kw::Ai:
        ch.aitalic = on ? 1 : 0;
        m_fmtDirty = true;
        break;
    case Kw::Af:
        // After \loch, \hich or \dbch the font is that of a range of characters, not of the
        // right-to-left ones.
        if (ch.selector != Selector::Ranges) {
            ch.afont = param;
            m_fmtDirty = true;
        }
        break;
    case Kw::Afs:
        ch.asize = param > 0 ? std::clamp(param, 2, 3276) : 0;
        m_fmtDirty = true;
        break;
    case Kw::RtlCh:
        ch.selector = Selector::Rtl;
        break;
    case Kw::LtrCh:
        ch.selector = Selector::None;
        break;
    case Kw::RangeSel:
        ch.selector = Selector::Ranges;
        break;
    case Kw::Pard:
        pa = ParaState();
        break;
    case Kw::Ql:
        pa.align = 1;
        break;
    case Kw::Qr:
        pa.align = 2;
        break;
    case Kw::Qc:
        pa.align = 3;
        break;
    case Kw::Qj:
        pa.align = 4;
        break;
    case Kw::LtrPar:
        pa.rtl = false;
        break;
    case Kw::RtlPar:
        pa.rtl = true;
        break;
    case Kw::Li:
        pa.li = std::clamp(param, -kMaxIndent, kMaxIndent);
        break;
    case Kw::Ri:
        pa.ri = std::clamp(param, -kMaxIndent, kMaxIndent);
        break;
    case Kw::Fi:
        pa.fi = std::clamp(param, -kMaxIndent, kMaxIndent);
        break;
    case Kw::Ls:
        if (param < 1 || param > kMaxListOverride)
            param = 0;
        if (g.dest == Dest::ListOverrideTable) {
            if (param)
                m_overrides.insert(param, m_override);
        } else {
            pa.ls = param;
        }
        break;
    case Kw::Ilvl:
        pa.ilvl = std::clamp(param, 0, kMaxListLevel);
        break;
    case Kw::PnLvlBlt:
        pa.pn = PnBullet;
        break;
    case Kw::PnLvlBody:
        if (pa.pn == PnNone || pa.pn == PnBullet)
            pa.pn = PnDecimal;
        break;
    case Kw::PnDec:
        pa.pn = PnDecimal;
        break;
    case Kw::PnUcLtr:
        pa.pn = PnUpperAlpha;
        break;
    case Kw::PnLcLtr:
        pa.pn = PnLowerAlpha;
        break;
    case Kw::PnUcRm:
        pa.pn = PnUpperRoman;
        break;
    case Kw::PnLcRm:
        pa.pn = PnLowerRoman;
        break;
    case Kw::Par:
        if (g.dest == Dest::Body)
            endParagraph();
        break;
    case Kw::Page:
        // A text box has no pages: a page break ends the paragraph it stands in, and one at the
        // start of a paragraph (writers put it right after the paragraph mark) adds no line.
        if (g.dest == Dest::Body && !(m_pendingBreak || (m_blockEmpty && m_run.isEmpty())))
            endParagraph();
        break;
    case Kw::Line:
        put(0x2028);
        break;
    case Kw::Tab:
    case Kw::Cell:
        put(u'\t');
        break;
    case Kw::Char:
        put(it->second.ch);
        break;
    case Kw::FCharset:
        if (g.dest == Dest::FontTable)
            m_fontCp = RtfCodePage::fromCharset(param);
        break;
    case Kw::Cpg:
        if (g.dest == Dest::FontTable && param > 0)
            m_fontCp = param;
        break;
    case Kw::Red:
        m_red = std::clamp(param, 0, 255);
        m_colorGiven = true;
        break;
    case Kw::Green:
        m_green = std::clamp(param, 0, 255);
        m_colorGiven = true;
        break;
    case Kw::Blue:
        m_blue = std::clamp(param, 0, 255);
        m_colorGiven = true;
        break;
    case Kw::PngBlip:
        m_blip = Blip::Png;
        break;
    case Kw::JpegBlip:
        m_blip = Blip::Jpeg;
        break;
    case Kw::OtherBlip:
        m_blip = Blip::Other;
        break;
    case Kw::PicW:
        m_picW = param;
        break;
    case Kw::PicH:
        m_picH = param;
        break;
    case Kw::PicWGoal:
        m_goalW = param;
        break;
    case Kw::PicHGoal:
        m_goalH = param;
        break;
    case Kw::PicScaleX:
        m_scaleX = param;
        break;
    case Kw::PicScaleY:
        m_scaleY = param;
        break;
    case Kw::List:
        m_levels.clear();
        break;
    case Kw::ListLevel:
        if (g.dest == Dest::ListTable && m_levels.size() <= kMaxListLevel)
            m_levels.append(0);
        break;
    case Kw::LevelNfc:
        if (g.dest == Dest::ListTable && !m_levels.isEmpty())
            m_levels.last() = param;
        else if (g.dest == Dest::ListOverrideTable)
            m_override.nfc = param;
        break;
    case Kw::ListId:
        if (g.dest == Dest::ListTable)
            m_listDefs.insert(param, m_levels);
        else if (g.dest == Dest::ListOverrideTable)
            m_override.listId = param;
        break;
    case Kw::ListOverride:
        m_override = Override();
        break;
    default:
        break;
    }
}

} // namespace RtfParsing
