#pragma once

// The state of the RTF reader, shared by the files of its parts: the reading of the text
// (rtfreader.cpp), its control words (rtfcontrolwords.cpp) and the document built from what is
// read (rtfreaderdocument.cpp).

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>

#include <climits>
#include <string_view>
#include <vector>

class QTextDocument;
class QTextList;

namespace RtfParsing {

// The value of a hexadecimal digit, or -1.
inline int hexDigitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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

inline size_t qHash(const FormatKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.size, k.fg, k.bg, k.flags);
}

struct FontEntry
{
    QString name;
    int codePage = 0;
};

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
    int listNfc(int ls, int ilvl) const;
    void finishPicture();
    // Before a destination begins: in a group deeper than kMaxDepth, what the deepest kept
    // group was is kept to be given back when that group closes.
    void overflowDest();
    void commitFont();
    void finish();
    int codePage();

    QTextCursor &m_cursor;
    QTextDocument *m_doc;
    Mode m_mode;
    std::vector<Group> m_stack;
    int m_overflow = 0;
    // A destination begun in a group deeper than kMaxDepth: the overflow count of its group, and
    // what the deepest group kept was before it, given back when that group closes.
    int m_destOverflow = 0;
    Dest m_destBefore = Dest::Body;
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
    std::vector<ListUse> m_lists; // every list made, in order
    // The list an \ls and level goes on in, by ls * (kMaxListLevel + 1) + level.
    QHash<int, size_t> m_listRuns;
    QTextList *m_pnList = nullptr; // the old-style list the previous paragraph was in
    quint8 m_pnListKind = PnNone;
};

} // namespace RtfParsing
