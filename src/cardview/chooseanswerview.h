#pragma once

#include "chooseanswer.h"

#include <QImage>
#include <QObject>
#include <QSizeF>

class QLabel;
class QWidget;

// Choose-answer mode on screen: the pictures of a picture test in their panel, and the picks a
// side takes (a picture clicked, a digit key, an answer clicked in the text), judged by
// ChooseAnswer and told by `answered`, which the card view passes to its host.
class ChooseAnswerView : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxPictures = 6;

    // The picture labels go into panel, hidden until a test shows them.
    explicit ChooseAnswerView(QWidget *panel);

    // The pictures of a picture test: "n|" (the right picture's number, 1-based) followed by up
    // to six groups "file|guid|box|" of pictures in the image folder of set setId. An empty text
    // takes the pictures away.
    void setTestPictures(const QString &imgFiles, int setId);
    int rightPicture() const { return m_rightPicture; }
    QLabel *picture(int index) const { return m_labels[index]; }
    // Places the shown pictures in the panel's cells, each keeping its shape.
    void placePictures(const QSizeF &panel);

    // A digit key in choose-answer mode (`choosing`: the side is in that mode and in read mode):
    // true when it picked an answer of the detail text, which was then told. Keys count one
    // second apart; every key renews the time.
    bool digitKey(const QString &detail, int keyAscii, bool choosing);
    // An answer clicked in the text: true when it was judged and told; false when the detail
    // holds no right answer to compare with.
    bool answerClicked(const QString &detail, const QString &clicked);
    // A click on a test picture (0-based).
    void pictureClicked(int index);

    // Seconds since midnight for the digit keys' spacing; a test may replace it.
    static inline float (*KeyClock)() = nullptr;

signals:
    void answered(const ChooseAnswer::Verdict &verdict);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPicture(int index);
    void pictureDrawn(const QString &path);

    QLabel *m_labels[MaxPictures] = {};
    QString m_files[MaxPictures];
    QImage m_images[MaxPictures];
    QSizeF m_panel; // where the pictures were placed last
    int m_rightPicture = 0;
    ChooseAnswer m_keys;
};
