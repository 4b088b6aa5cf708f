#include "rtfreader.h"

#include "platform/pictures/picture.h"
#include "platform/widgets/windowutils.h"
#include "rtfcodepage.h"
#include "textpicture.h"

#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxDepth = 256;     // deeper groups share the state of the deepest one
constexpr int kMaxWordLength = 32; // longer control words are read over and ignored
constexpr int kMaxIndent = 31680;  // 22 inches, in twips
// A list override's number (\lsN): writers number them from 1 and no list override table holds
// more. A larger number names no list. List levels run from 0 to 8; 15 leaves room.
constexpr int kMaxListOverride = 2000;
constexpr int kMaxListLevel = 15;

enum class Dest : quint8 { Body, Skip, FontTable, ColorTable, Pict, ListTable, ListOverrideTable, Pn };

enum CharFlag : quint16 {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    Strike = 8,
    Super = 16,
    Sub = 32,
    Hidden = 64,
};

enum class Selector : quint8 { None, Rtl, Ranges };

struct CharState
{
    int font = -1; // -1: the default font (\deff)
    int size = 0;  // half-points; 0: not given
    int fg = -1;   // colour table index; -1: automatic
    int bg = -1;
    quint16 flags = 0;
    // The properties of right-to-left characters (\af, \afs, \ab, \ai), when given.
    int afont = -1;
    int asize = 0;
    qint8 abold = -1;
    qint8 aitalic = -1;
    Selector selector = Selector::None;
};

enum PnKind : quint8 { PnNone, PnBullet, PnDecimal, PnUpperAlpha, PnLowerAlpha, PnUpperRoman, PnLowerRoman };

struct ParaState
{
    quint8 align = 0; // 0 not given, 1 left, 2 right, 3 centre, 4 justified
    bool rtl = false;
    int li = 0;
    int ri = 0;
    int fi = 0;
    int ls = 0;
    int ilvl = 0;
    quint8 pn = PnNone;
};

struct Group
{
    CharState ch;
    ParaState para;
    Dest dest = Dest::Body;
    quint8 uc = 1;
};

struct FormatKey
{
    int font = INT_MIN;
    int size = 0;
    int fg = -1;
    int bg = -1;
    quint16 flags = 0;
    bool operator==(const FormatKey &o) const
    {
        return font == o.font && size == o.size && fg == o.fg && bg == o.bg && flags == o.flags;
    }
};

size_t qHash(const FormatKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.size, k.fg, k.bg, k.flags);
}

struct FontEntry
{
    QString name;
    int codePage = 0;
};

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

bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Letters of the right-to-left scripts, whose format RTF gives by \ab, \ai, \af and \afs.
bool isRtlScript(char16_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

// Characters that take the format of the run they stand in (blanks, digits, punctuation).
bool isNeutral(char16_t c)
{
    return (c < 0x80 && !isAsciiLetter(c)) || c == 0xA0 || c == 0x200C || c == 0x200D;
}

QTextListFormat::Style styleOfPn(quint8 kind)
{
    switch (kind) {
    case PnDecimal:
        return QTextListFormat::ListDecimal;
    case PnUpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case PnLowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case PnUpperRoman:
        return QTextListFormat::ListUpperRoman;
    case PnLowerRoman:
        return QTextListFormat::ListLowerRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

QTextListFormat::Style styleOfNfc(int nfc)
{
    switch (nfc) {
    case 0:
        return QTextListFormat::ListDecimal;
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    case 23:
    case 255:
        return QTextListFormat::ListDisc;
    default:
        return QTextListFormat::ListDecimal;
    }
}

class Parser
{
public:
    enum class Mode { Replace, Insert };

    Parser(QTextCursor &cursor, Mode mode) : m_cursor(cursor), m_doc(cursor.document()), m_mode(mode)
    {
        m_stack.reserve(32);
        m_stack.emplace_back();
        m_run.reserve(256);
        if (mode == Mode::Insert) {
            m_targetBlockFormat = m_cursor.blockFormat();
            m_targetBlockCharFormat = m_cursor.blockCharFormat();
            m_blockEmpty = m_cursor.block().length() <= 1;
        }
    }

    template <typename Unit> void parse(const Unit *p, qsizetype n);

private:
    Group &top() { return m_stack.back(); }

    template <typename Unit> void controlWord(const Unit *p, qsizetype n, qsizetype &i);
    template <typename Unit> void controlSymbol(const Unit *p, qsizetype n, qsizetype &i);
    template <typename Unit> void textUnit(Unit c);

    void openGroup();
    void closeGroup();
    void word(std::string_view name, bool hasParam, int param);
    bool destination(Dest dest);
    void byte(uchar b);
    void unicode(int param);
    template <typename Unit> qsizetype plainRun(const Unit *p, qsizetype n, qsizetype i);
    void put(char32_t c);
    void bodyChar(char16_t c);
    void resolveFormat();
    const QTextCharFormat &formatFor(const FormatKey &key);
    void flushRun();
    void openPendingBlock();
    void endParagraph();
    void applyParagraph(const ParaState &para);
    void attachList(const ParaState &para);
    void finishPicture();
    void commitFont();
    void finish();
    int codePage();

    QTextCursor &m_cursor;
    QTextDocument *m_doc;
    Mode m_mode;
    std::vector<Group> m_stack;
    int m_overflow = 0;
    bool m_done = false;
    bool m_finished = false;
    bool m_star = false;
    int m_skip = 0;
    uchar m_lead = 0;
    int m_docCp = 1252;
    int m_deff = 0;

    // The run of body text not yet inserted, all in one format.
    QString m_run;
    FormatKey m_runKey;
    bool m_fmtDirty = true;
    bool m_hidden = false;
    bool m_assocDiffers = false;
    FormatKey m_keyBase;
    FormatKey m_keyRtl;
    QHash<FormatKey, QTextCharFormat> m_formats;

    bool m_pendingBreak = false;
    bool m_blockEmpty = true;
    QTextBlockFormat m_targetBlockFormat;
    QTextCharFormat m_targetBlockCharFormat;

    QHash<int, FontEntry> m_fonts;
    int m_fontId = -1;
    int m_fontCp = 0;
    QString m_fontName;
    int m_cpFont = INT_MIN; // the font whose code page m_cpValue holds
    int m_cpValue = 1252;

    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;

    enum class Blip { None, Png, Jpeg, Other } m_blip = Blip::None;
    QByteArray m_pict;
    int m_nibble = -1;
    int m_picW = 0, m_picH = 0, m_goalW = 0, m_goalH = 0, m_scaleX = 100, m_scaleY = 100;

    // Lists: \ls override -> list id -> the number format of each level.
    struct Override
    {
        int listId = 0;
        int nfc = -1;
    };
    QHash<int, QList<int>> m_listDefs;
    QHash<int, Override> m_overrides;
    QList<int> m_levels;
    Override m_override;
    struct ListUse
    {
        QTextList *list;
        int ls;
        int ilvl;
        quint8 pn;
    };
    QHash<int, ListUse> m_lists;   // by ls * (kMaxListLevel + 1) + level
    QTextList *m_pnList = nullptr; // the old-style list the previous paragraph was in
    quint8 m_pnListKind = PnNone;
};

template <typename Unit> void Parser::parse(const Unit *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && !m_done) {
        const char16_t c = char16_t(p[i]);
        if (top().dest == Dest::Pict && m_skip == 0) {
            // Picture data: hexadecimal digits up to the next control or brace.
            const int v = hexValue(c);
            if (v >= 0) {
                if (m_nibble < 0) {
                    m_nibble = v;
                } else {
                    m_pict.append(char(m_nibble << 4 | v));
                    m_nibble = -1;
                }
                ++i;
                continue;
            }
        }
        switch (c) {
        case '{':
            ++i;
            openGroup();
            break;
        case '}':
            ++i;
            closeGroup();
            break;
        case '\\':
            ++i;
            if (i < n && isAsciiLetter(char16_t(p[i])))
                controlWord(p, n, i);
            else
                controlSymbol(p, n, i);
            break;
        case '\r':
        case '\n':
            ++i;
            break;
        default:
            if (const qsizetype end = plainRun(p, n, i); end > i) {
                i = end;
                break;
            }
            ++i;
            textUnit(p[i - 1]);
            break;
        }
    }
    finish();
}

// Appends a stretch of plain ASCII text to the current run at once, when nothing about the
// state asks to look at each character; returns where the stretch ends (i when none was taken).
template <typename Unit> qsizetype Parser::plainRun(const Unit *p, qsizetype n, qsizetype i)
{
    if (m_skip > 0 || m_lead || m_fmtDirty || m_hidden || m_pendingBreak || m_assocDiffers ||
        top().dest != Dest::Body || !(m_runKey == m_keyBase))
        return i;
    qsizetype end = i;
    while (end < n) {
        const char16_t c = char16_t(p[end]);
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}')
            break;
        ++end;
    }
    if constexpr (sizeof(Unit) == 1)
        m_run.append(QLatin1StringView(reinterpret_cast<const char *>(p + i), end - i));
    else
        m_run.append(reinterpret_cast<const QChar *>(p + i), end - i);
    return end;
}

template <typename Unit> void Parser::controlWord(const Unit *p, qsizetype n, qsizetype &i)
{
    char name[kMaxWordLength];
    int len = 0;
    while (i < n && isAsciiLetter(char16_t(p[i]))) {
        if (len < kMaxWordLength)
            name[len] = char(p[i]);
        ++len;
        ++i;
    }
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    if (i + 1 < n && p[i] == '-' && isDigit(char16_t(p[i + 1]))) {
        negative = true;
        ++i;
    }
    while (i < n && isDigit(char16_t(p[i]))) {
        hasParam = true;
        if (value < 10'000'000'000LL)
            value = value * 10 + (p[i] - '0');
        ++i;
    }
    if (i < n && p[i] == ' ')
        ++i;
    if (len > kMaxWordLength)
        return;
    value = std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
    if (len == 1 && name[0] == 'u' && hasParam && !m_star) {
        // The most frequent word of non-Latin text, spared the table.
        unicode(int(value));
        return;
    }
    const std::string_view w(name, size_t(len));
    if (w == "bin") {
        // Binary data: so many units taken as they stand.
        const qsizetype count = std::clamp<qint64>(value, 0, n - i);
        if (top().dest == Dest::Pict) {
            for (qsizetype k = 0; k < count; ++k)
                m_pict.append(char(p[i + k]));
        }
        i += count;
        if (m_skip > 0)
            --m_skip;
        return;
    }
    word(w, hasParam, int(value));
}

template <typename Unit> void Parser::controlSymbol(const Unit *p, qsizetype n, qsizetype &i)
{
    if (i >= n)
        return;
    const char16_t c = char16_t(p[i++]);
    switch (c) {
    case '\'': {
        const int hi = i < n ? hexValue(char16_t(p[i])) : -1;
        const int lo = i + 1 < n ? hexValue(char16_t(p[i + 1])) : -1;
        if (hi < 0 || lo < 0)
            return;
        i += 2;
        byte(uchar(hi << 4 | lo));
        return;
    }
    case '\\':
    case '{':
    case '}':
        put(c);
        return;
    case '~':
        put(0x00A0);
        return;
    case '_':
        put(0x2011);
        return;
    case '-':
        put(0x00AD);
        return;
    case '*':
        m_star = true;
        return;
    case '\r':
    case '\n':
        word("par", false, 0);
        return;
    default:
        return;
    }
}

template <typename Unit> void Parser::textUnit(Unit c)
{
    if constexpr (sizeof(Unit) == 1) {
        if (uchar(c) >= 0x80) {
            byte(uchar(c));
            return;
        }
    }
    if (c == '\t') {
        put(u'\t');
        return;
    }
    if (char16_t(c) < 0x20)
        return;
    put(char16_t(c));
}

void Parser::openGroup()
{
    m_skip = 0;
    m_star = false;
    if (m_stack.size() > size_t(kMaxDepth)) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
}

void Parser::closeGroup()
{
    m_skip = 0;
    m_star = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 2) {
        // The end of the document: what follows its last brace is no part of it.
        finish();
        m_done = true;
        return;
    }
    const Group closed = m_stack.back();
    m_stack.pop_back();
    const Dest parent = top().dest;
    switch (closed.dest) {
    case Dest::FontTable:
        commitFont();
        break;
    case Dest::ColorTable:
        m_formats.clear();
        break;
    case Dest::Pict:
        if (parent != Dest::Pict)
            finishPicture();
        break;
    case Dest::Pn:
        if (parent != Dest::Pn)
            top().para.pn = closed.para.pn;
        break;
    default:
        break;
    }
    m_fmtDirty = true;
}

bool Parser::destination(Dest dest)
{
    Group &g = top();
    // A skipped group stays skipped, whatever it holds.
    if (g.dest == Dest::Skip)
        return false;
    if (dest == Dest::Pict && g.dest != Dest::Body) {
        g.dest = Dest::Skip;
        return false;
    }
    g.dest = dest;
    if (dest == Dest::Pict) {
        m_blip = Blip::None;
        m_pict.clear();
        m_nibble = -1;
        m_picW = m_picH = m_goalW = m_goalH = 0;
        m_scaleX = m_scaleY = 100;
    }
    return true;
}

void Parser::word(std::string_view name, bool hasParam, int param)
{
    const bool star = m_star;
    m_star = false;
    const auto &table = keywords();
    const auto it = table.find(name);
    if (it == table.end()) {
        if (star)
            top().dest = Dest::Skip;
        else if (m_skip > 0)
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
        g.dest = Dest::Skip;
        return;
    case Kw::Passive:
        return;
    default:
        break;
    }
    if (star) {
        // An ignorable destination we do not read.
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

void Parser::unicode(int param)
{
    if (top().dest == Dest::Skip)
        return;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const qint64 v = param < 0 ? qint64(param) + 65536 : param;
    if (v > 0 && v <= 0x10FFFF)
        put(char32_t(v));
    m_skip = top().uc;
}

int Parser::codePage()
{
    const Group &g = top();
    if (g.dest == Dest::FontTable)
        return m_fontCp ? m_fontCp : m_docCp;
    const int font = g.ch.font < 0 ? m_deff : g.ch.font;
    if (font != m_cpFont) {
        m_cpFont = font;
        const auto it = m_fonts.constFind(font);
        m_cpValue = it != m_fonts.cend() && it->codePage ? it->codePage : m_docCp;
    }
    // Right-to-left text may take its code page from the associated font alone.
    if (m_cpValue == m_docCp && g.ch.afont >= 0) {
        const auto it = m_fonts.constFind(g.ch.afont);
        if (it != m_fonts.cend() && it->codePage)
            return it->codePage;
    }
    return m_cpValue;
}

void Parser::byte(uchar b)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const Dest dest = top().dest;
    if (dest == Dest::Skip || dest == Dest::Pict || dest == Dest::ListTable ||
        dest == Dest::ListOverrideTable || dest == Dest::Pn)
        return;
    const int cp = codePage();
    if (RtfCodePage::isDoubleByte(cp)) {
        if (m_lead) {
            const uchar lead = m_lead;
            m_lead = 0;
            put(RtfCodePage::decodePair(cp, lead, b));
            return;
        }
        if (RtfCodePage::isLeadByte(cp, b)) {
            m_lead = b;
            return;
        }
    }
    put(RtfCodePage::decodeByte(cp, b));
}

void Parser::put(char32_t c)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_lead) {
        // A lead byte without its trail byte.
        m_lead = 0;
        put(U'?');
    }
    switch (top().dest) {
    case Dest::Body:
        if (c > 0xFFFF) {
            bodyChar(QChar::highSurrogate(c));
            bodyChar(QChar::lowSurrogate(c));
        } else {
            bodyChar(char16_t(c));
        }
        return;
    case Dest::FontTable:
        if (c == ';')
            commitFont();
        else if (m_fontId >= 0 && c >= 0x20 && m_fontName.size() < 256)
            m_fontName.append(QChar::fromUcs4(c));
        return;
    case Dest::ColorTable:
        if (c == ';') {
            m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorGiven = false;
        }
        return;
    default:
        return;
    }
}

void Parser::bodyChar(char16_t c)
{
    // Characters Qt takes for structure, and controls, are no text.
    if ((c < 0x20 && c != u'\t') || c == 0x7F || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC)
        return;
    if (m_fmtDirty)
        resolveFormat();
    if (m_hidden)
        return;
    if (m_pendingBreak)
        openPendingBlock();
    const FormatKey *key = &m_keyBase;
    if (m_assocDiffers) {
        if (isRtlScript(c) || (isNeutral(c) && !m_run.isEmpty() && m_runKey == m_keyRtl))
            key = &m_keyRtl;
    }
    if (!(*key == m_runKey)) {
        flushRun();
        m_runKey = *key;
    }
    m_run.append(QChar(c));
}

void Parser::resolveFormat()
{
    const CharState &s = top().ch;
    m_hidden = s.flags & Hidden;
    m_keyBase = FormatKey{s.font < 0 ? m_deff : s.font, s.size, s.fg, s.bg, quint16(s.flags & ~Hidden)};
    m_keyRtl = m_keyBase;
    if (s.afont >= 0)
        m_keyRtl.font = s.afont;
    if (s.asize > 0)
        m_keyRtl.size = s.asize;
    if (s.abold >= 0)
        m_keyRtl.flags = s.abold ? m_keyRtl.flags | Bold : m_keyRtl.flags & ~Bold;
    if (s.aitalic >= 0)
        m_keyRtl.flags = s.aitalic ? m_keyRtl.flags | Italic : m_keyRtl.flags & ~Italic;
    m_assocDiffers = !(m_keyRtl == m_keyBase);
    m_fmtDirty = false;
}

const QTextCharFormat &Parser::formatFor(const FormatKey &key)
{
    auto it = m_formats.find(key);
    if (it != m_formats.end())
        return *it;
    QTextCharFormat f;
    const auto font = m_fonts.constFind(key.font);
    if (font != m_fonts.cend() && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    if (key.size > 0)
        f.setFontPointSize(key.size / 2.0);
    if (key.flags & Bold)
        f.setFontWeight(QFont::Bold);
    if (key.flags & Italic)
        f.setFontItalic(true);
    if (key.flags & Underline)
        f.setFontUnderline(true);
    if (key.flags & Strike)
        f.setFontStrikeOut(true);
    if (key.flags & Super)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (key.flags & Sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (key.fg >= 0 && size_t(key.fg) < m_colors.size() && m_colors[size_t(key.fg)].isValid())
        f.setForeground(m_colors[size_t(key.fg)]);
    if (key.bg > 0 && size_t(key.bg) < m_colors.size() && m_colors[size_t(key.bg)].isValid())
        f.setBackground(m_colors[size_t(key.bg)]);
    return *m_formats.insert(key, f);
}

void Parser::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, formatFor(m_runKey));
    m_run.clear();
    m_blockEmpty = false;
}

void Parser::openPendingBlock()
{
    m_pendingBreak = false;
    m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_blockEmpty = true;
}

void Parser::endParagraph()
{
    flushRun();
    if (m_pendingBreak)
        openPendingBlock();
    applyParagraph(top().para);
    if (m_blockEmpty) {
        // An empty paragraph keeps the format of its paragraph mark (its height).
        if (m_fmtDirty)
            resolveFormat();
        m_cursor.setBlockCharFormat(formatFor(m_keyBase));
    }
    if (m_mode == Mode::Insert) {
        m_cursor.insertBlock(m_targetBlockFormat, m_targetBlockCharFormat);
        m_blockEmpty = true;
    } else {
        m_pendingBreak = true;
    }
}

void Parser::applyParagraph(const ParaState &para)
{
    QTextBlockFormat f;
    f.setLayoutDirection(para.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    switch (para.align) {
    case 1:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case 2:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case 3:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 4:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    if (para.li)
        f.setLeftMargin(twipsToLength(para.li));
    if (para.ri)
        f.setRightMargin(twipsToLength(para.ri));
    const bool list = para.ls > 0 || para.pn != PnNone;
    if (list && para.fi < 0)
        f.setProperty(RtfReader::ListFirstIndentProperty, twipsToLength(para.fi));
    else if (para.fi)
        f.setTextIndent(twipsToLength(para.fi));
    m_cursor.setBlockFormat(f);
    if (list) {
        attachList(para);
    } else {
        m_pnList = nullptr;
    }
}

void Parser::attachList(const ParaState &para)
{
    QTextListFormat lf;
    lf.setIndent(0);
    if (para.ls > 0) {
        // Numbering runs on through the document for one \ls and level; its style is known
        // once the list tables have been read, which some writers put after the text.
        const int key = para.ls * (kMaxListLevel + 1) + para.ilvl;
        const auto it = m_lists.constFind(key);
        if (it != m_lists.cend()) {
            it->list->add(m_cursor.block());
        } else {
            lf.setStyle(styleOfPn(para.pn));
            m_lists.insert(key, ListUse{m_cursor.createList(lf), para.ls, para.ilvl, para.pn});
        }
        m_pnList = nullptr;
        return;
    }
    // An old-style list goes on while paragraphs of the same kind follow one another.
    if (m_pnList && m_pnListKind == para.pn) {
        m_pnList->add(m_cursor.block());
        return;
    }
    lf.setStyle(styleOfPn(para.pn));
    m_pnList = m_cursor.createList(lf);
    m_pnListKind = para.pn;
}

void Parser::finishPicture()
{
    const Blip blip = m_blip;
    QByteArray data = std::move(m_pict);
    m_pict = QByteArray();
    if (blip != Blip::Png && blip != Blip::Jpeg)
        return;
    // Only the kind the picture says it is: the reader would take any kind it knows by its bytes,
    // a metafile among them, whose drawing costs far more than a PNG's or a JPEG's. One of
    // another kind stays, as a picture that cannot be shown, and says so.
    const bool ofItsKind = data.startsWith(blip == Blip::Png ? QByteArrayView("\x89PNG\r\n\x1a\n", 8)
                                                             : QByteArrayView("\xFF\xD8\xFF", 3));
    if (data.isEmpty())
        return;
    // Kept as it is stored and read when it is painted (a text read for its words alone decodes
    // none): its header gives the size it is laid out at when the text gives none. One that
    // cannot be shown stays, and says so where it stands.
    auto scaled = [](int goal, int scale, double natural) {
        double px = goal > 0 ? twipsToLength(goal) : natural;
        if (scale > 0 && scale != 100)
            px = px * scale / 100.0;
        return std::clamp(px, 1.0, 10000.0);
    };
    const PictureClaim claim = ofItsKind ? PictureClaimOf(data) : PictureClaim();
    QSizeF natural;
    if (claim.verdict == PictureClaim::Fits)
        natural = claim.shown;
    else if (m_picW > 0 && m_picH > 0)
        natural = QSizeF(m_picW, m_picH);
    QSizeF shown;
    if (!natural.isEmpty() || (m_goalW > 0 && m_goalH > 0))
        shown =
            QSizeF(scaled(m_goalW, m_scaleX, natural.width()), scaled(m_goalH, m_scaleY, natural.height()));
    const QTextImageFormat f =
        ofItsKind ? TextPicture::add(m_doc, data, shown) : TextPicture::addUnshown(m_doc, data, shown);
    flushRun();
    if (m_pendingBreak)
        openPendingBlock();
    m_cursor.insertImage(f);
    m_blockEmpty = false;
}

void Parser::commitFont()
{
    if (m_fontId >= 0 && !m_fontName.isEmpty()) {
        m_fonts.insert(m_fontId, FontEntry{m_fontName.trimmed(), m_fontCp});
        m_formats.clear();
        m_cpFont = INT_MIN;
    }
    m_fontName.clear();
    m_fontId = -1;
}

void Parser::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (top().dest == Dest::Pict)
        finishPicture();
    flushRun();
    if (m_mode == Mode::Replace && !m_pendingBreak)
        applyParagraph(top().para);
    // List styles, now that every list table has been read.
    for (const ListUse &use : std::as_const(m_lists)) {
        int nfc = -1;
        const auto over = m_overrides.constFind(use.ls);
        if (over != m_overrides.cend()) {
            nfc = over->nfc;
            const auto def = m_listDefs.constFind(over->listId);
            if (def != m_listDefs.cend() && use.ilvl < def->size())
                nfc = def->at(use.ilvl);
            else if (def != m_listDefs.cend() && !def->isEmpty() && nfc < 0)
                nfc = def->constLast();
        }
        QTextListFormat lf = use.list->format();
        lf.setStyle(nfc >= 0 ? styleOfNfc(nfc) : styleOfPn(use.pn));
        use.list->setFormat(lf);
    }
}

bool startsWithRtf(const auto *p, qsizetype n)
{
    return n >= 5 && p[0] == '{' && p[1] == '\\' && p[2] == 'r' && p[3] == 't' && p[4] == 'f';
}

// A text of paragraphs and runs only: no pictures (their resources go only with clear()), no
// lists, tables or frames. Emptied through a cursor it is the same as a cleared document.
bool plainDocument(const QTextDocument *doc)
{
    if (doc->blockCount() > 64 || !doc->rootFrame()->childFrames().isEmpty())
        return false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.textList())
            return false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return false;
        }
    }
    return true;
}

template <typename Unit>
void readInto(const Unit *p, qsizetype n, QTextDocument *doc, auto plainText,
              const std::function<void()> &finish = {})
{
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // A plain text is emptied inside the edit block of the new one: the text is laid out once,
    // not once empty and again filled.
    const bool plain = plainDocument(doc);
    if (!plain)
        doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    if (plain) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
        cursor.setCharFormat(QTextCharFormat());
    }
    if (startsWithRtf(p, n)) {
        Parser parser(cursor, Parser::Mode::Replace);
        parser.parse(p, n);
    } else {
        RtfReader::insertPlain(cursor, plainText());
    }
    if (finish)
        finish();
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
}

template <typename Unit> void insertInto(const Unit *p, qsizetype n, QTextCursor &cursor, auto plainText)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (startsWithRtf(p, n)) {
        Parser parser(cursor, Parser::Mode::Insert);
        parser.parse(p, n);
    } else {
        RtfReader::insertPlain(cursor, plainText());
    }
    cursor.endEditBlock();
}

} // namespace

bool RtfReader::isRtf(QStringView text)
{
    return startsWithRtf(text.utf16(), text.size());
}

bool RtfReader::isRtf(QByteArrayView data)
{
    return startsWithRtf(data.data(), data.size());
}

void RtfReader::read(QStringView rtf, QTextDocument *doc, const std::function<void()> &finish)
{
    readInto(
        rtf.utf16(), rtf.size(), doc, [rtf] { return rtf.toString(); }, finish);
}

void RtfReader::read(QByteArrayView rtf, QTextDocument *doc)
{
    readInto(reinterpret_cast<const uchar *>(rtf.data()), rtf.size(), doc,
             [rtf] { return QString::fromUtf8(rtf); });
}

void RtfReader::insert(QStringView rtf, QTextCursor &cursor)
{
    insertInto(rtf.utf16(), rtf.size(), cursor, [rtf] { return rtf.toString(); });
}

void RtfReader::insert(QByteArrayView rtf, QTextCursor &cursor)
{
    insertInto(reinterpret_cast<const uchar *>(rtf.data()), rtf.size(), cursor,
               [rtf] { return QString::fromUtf8(rtf); });
}

void RtfReader::insertPlain(QTextCursor &cursor, const QString &text)
{
    insertPlain(cursor, text, cursor.charFormat());
}

void RtfReader::insertPlain(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == '\r') {
            plain.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == '\n' || c == '\t' ||
                   (c >= 0x20 && c != 0x7F && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1 &&
                    c != QChar::ObjectReplacementCharacter)) {
            // Controls, and characters Qt would take for paragraphs, frames or objects, are no text.
            plain.append(QChar(c));
        }
    }
    cursor.insertText(plain, format);
}
