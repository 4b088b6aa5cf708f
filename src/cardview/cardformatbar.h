#pragma once

#include <QColor>
#include <QWidget>

class CardButton;
class QComboBox;
class RichTextBox;

// The format bar of a card view's edit mode (PicFont): the font and size lists, formula, save
// and close, alignment, character formats, paragraph direction, the text colour with its swatch,
// and the highlight. It shows the format of a text box's selection; what its buttons do is the
// text editor's.
class CardFormatBar : public QWidget
{
    Q_OBJECT

public:
    // Side of a button, pixels.
    static constexpr int Side = 20;

    explicit CardFormatBar(QWidget *parent);

    // The font lists, filled the first time edit mode needs them: an empty selection shows.
    void fillFontLists();
    bool fontListsFilled() const;
    // Shows the format of the box's selection: a format that varies shows "off" (or nothing).
    void mirror(const RichTextBox &box);
    // Places the groups in rows of the width given (pixels); returns the bar's height.
    int flow(int width);
    // The colour that the colour button gives, shown under its letter.
    QColor swatch() const { return m_swatch; }
    void setSwatch(const QColor &color);

    CardButton *CmdFontLeft = nullptr;
    CardButton *CmdFontCenter = nullptr;
    CardButton *CmdFontRight = nullptr;
    CardButton *CmdFontBold = nullptr;
    CardButton *CmdFontItalic = nullptr;
    CardButton *CmdFontUnderline = nullptr;
    CardButton *CmdLeftDir = nullptr;
    CardButton *CmdRightDir = nullptr;
    CardButton *CmdSave = nullptr;
    CardButton *CmdCloseFont = nullptr;
    CardButton *CmdColor = nullptr;
    QWidget *PicFontColor = nullptr;
    CardButton *CmdCooseColor = nullptr;
    CardButton *CmdHighLight = nullptr;
    CardButton *CmdHighLightColor = nullptr;
    CardButton *CmdFormulla = nullptr;
    QComboBox *CmbFont = nullptr;
    QComboBox *CmbFontSize = nullptr;

private:
    QColor m_swatch;
    int m_widestRow = 0; // the design width of the bar's second row, the widest
};
