#pragma once

#include <QWidget>

class QMenu;
class RichTextBox;

// The subtitle band: a black strip over the bottom of the film picture that shows the cue at the
// playing position, white and centred, at a size that follows its width. It lies in the player's
// scene above the video, so it needs no window of its own and goes along into full screen.
// Keys typed in it go to the player; a click on a word of it picks the word.
class FrmSubtitle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ShownAlpha = 150;
    // The marked search word: red FF, green AA, blue AA.
    static constexpr int SearchWordColor = 0xFF + 0xAA * 256 + 0xAA * 65536;

    explicit FrmSubtitle(QWidget *parent = nullptr);

    RichTextBox *RTB = nullptr;

    // Replaces the text by a cue: its markup turned into formatting over white, centred text, and
    // every occurrence of the search word (case ignored, inside longer words too) marked.
    void showCue(const QString &text, const QString &searchWord);
    void clearText();
    bool isEmpty() const;
    // 0 invisible .. 255 opaque; values outside are not applied.
    void SetWindowAlpha(int alpha);
    int alpha() const { return m_alpha; }
    // The band's height for a width, and the size of its text in points.
    static int heightFor(int width) { return width / 11; }
    static double fontPointsFor(int width);

Q_SIGNALS:
    // A key pressed while the band has the focus: virtual-key code and shift state.
    void keyPressed(int keyCode, int shift);
    // A word clicked (or the selected text) with the band's whole text, and where the mouse is.
    void wordPicked(const QString &word, bool selected, const QString &wholeText, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFontSize();

    int m_alpha = ShownAlpha;
};
