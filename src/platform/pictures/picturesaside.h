#pragma once

#include "picturerefusal.h"
#include "picturesource.h"

#include <QObject>
#include <QPixmap>
#include <QSize>

#include <memory>

// Pictures as a window shows them, read so that the window's thread never waits for a metafile:
// a metafile is drawn by a program of its own, which may take seconds, so it is drawn on a worker,
// once however often it is asked for meanwhile, and `drawn` tells when it is done. Other pictures
// are read at once. The pictures last shown are kept, so that showing one again costs no reading,
// and one that could not be shown is not read again (RefusedPictures) until it changes.
//
// Used on the window's thread, where the pixmaps are made.
class PicturesAside : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int maxKept = 32;
        qint64 maxKeptBytes = 256 * 1024 * 1024;
        // Metafiles drawn at once; more wait their turn.
        int maxDrawings = 4;
        // A picture larger than this is kept at the largest size of its shape within it; an empty
        // size keeps each as it was read.
        QSize keptWithin;
    };

    enum class State {
        Shown,   // the picture
        Drawing, // a metafile being drawn: `drawn` comes when it is done
        Refused  // cannot be shown (or no picture at all)
    };
    struct Look
    {
        State state = State::Refused;
        QPixmap picture;
        PictureRefusal refusal = PictureRefusal::None; // why, when Refused
    };

    explicit PicturesAside(const Limits &limits, QObject *parent = nullptr);
    ~PicturesAside() override;

    // The picture of a file as it can be shown now; never waits for a metafile's drawing.
    Look ofFile(const QString &path);
    // The same for picture bytes that have no file.
    Look ofBytes(const QByteArray &bytes);
    // Forgets what was read of a file that the program has just written again: a file written
    // twice within the clock's step keeps its time of change, and often its size.
    void forgetFile(const QString &path);

signals:
    // A drawing ended: the next look gives its picture, or says it cannot be shown. The path of
    // the file drawn; empty for bytes.
    void drawn(const QString &path);

private:
    Look look(const PictureSource &source, const QByteArray &bytes);
    struct Private;
    std::unique_ptr<Private> d;
};
