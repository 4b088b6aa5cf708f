#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>

// The pictures the card views showed last, kept as they are shown, so that showing one again (the
// next answer, a card that comes back) costs no decoding, and the pictures that could not be
// shown, so that they are not tried again at every showing. A file changed since (another size
// or time of change) is read again.
//
// A metafile is drawn by a program of its own, which may take seconds: it is drawn away from the
// window's thread, once however many views show it meanwhile, and `drawn` tells when it is done.
class ShownPictures : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxKept = 32;
    static constexpr qint64 MaxKeptBytes = 256 * 1024 * 1024;
    static constexpr int MaxRefused = 4096;
    // Metafiles drawn at once; more wait their turn.
    static constexpr int MaxDrawings = 4;

    enum class State {
        Shown,   // the picture
        Drawing, // a metafile being drawn: `drawn` comes when it is done
        Refused  // cannot be shown (or no file)
    };
    struct Look
    {
        State state = State::Refused;
        QPixmap picture;
    };

    // The picture of a file as it can be shown now; never waits for a metafile's drawing.
    static Look look(const QString &path);
    // The sender of `drawn`, living on the window's thread.
    static ShownPictures *instance();
    static void clear();

signals:
    // A drawing of the file ended: the next look gives its picture, or says it cannot be shown.
    void drawn(const QString &path);

private:
    ShownPictures();
    ~ShownPictures() override;
    struct Private;
    std::unique_ptr<Private> d;
};
