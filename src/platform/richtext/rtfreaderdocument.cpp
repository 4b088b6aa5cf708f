// The document built from what the reader reads: runs of text in their formats, paragraphs,
// lists and pictures.
#include "rtfreader.h"

#include "platform/pictures/picture.h"
#include "platform/widgets/windowutils.h"
#include "richtextformat.h"
#include "rtfreaderparts.h"
#include "textpicture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace RtfParsing {
namespace {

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

} // namespace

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
        // Numbering runs on through the document for one \ls and level (a long list in runs);
        // its style is known once the list tables have been read, which some writers put after
        // the text.
        const int key = para.ls * (kMaxListLevel + 1) + para.ilvl;
        const auto it = m_listRuns.constFind(key);
        if (it != m_listRuns.cend() && RichTextFormat::listTakesMore(m_lists[*it].list)) {
            m_lists[*it].list->add(m_cursor.block());
        } else {
            const int nfc = listNfc(para.ls, para.ilvl);
            lf.setStyle(nfc >= 0 ? styleOfNfc(nfc) : styleOfPn(para.pn));
            m_listRuns.insert(key, m_lists.size());
            m_lists.push_back(ListUse{m_cursor.createList(lf), para.ls, para.ilvl, para.pn});
        }
        m_pnList = nullptr;
        return;
    }
    // An old-style list goes on while paragraphs of the same kind follow one another.
    if (m_pnList && m_pnListKind == para.pn && RichTextFormat::listTakesMore(m_pnList)) {
        m_pnList->add(m_cursor.block());
        return;
    }
    lf.setStyle(styleOfPn(para.pn));
    m_pnList = m_cursor.createList(lf);
    m_pnListKind = para.pn;
}

// The number format of a list override's level as the list tables read so far give it; -1 for
// none.
int Parser::listNfc(int ls, int ilvl) const
{
    const auto over = m_overrides.constFind(ls);
    if (over == m_overrides.cend())
        return -1;
    const auto def = m_listDefs.constFind(over->listId);
    if (def != m_listDefs.cend() && ilvl < def->size())
        return def->at(ilvl);
    if (def != m_listDefs.cend() && !def->isEmpty() && over->nfc < 0)
        return def->constLast();
    return over->nfc;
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
    for (const ListUse &use : m_lists) {
        const int nfc = listNfc(use.ls, use.ilvl);
        QTextListFormat lf = use.list->format();
        const QTextListFormat::Style style = nfc >= 0 ? styleOfNfc(nfc) : styleOfPn(use.pn);
        if (lf.style() != style) {
            lf.setStyle(style);
            use.list->setFormat(lf);
        }
    }
}

} // namespace RtfParsing
