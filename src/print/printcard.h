#pragma once

#include <QString>

// The two faces of a printed card. Side B goes on the first job (or the back page of a sheet in a
// file), side A on the second.
enum class PrintSide { A, B };

// One card gathered for printing, its texts read in full and its picture shares settled.
struct PrintCard
{
    QString QnText;  // side A rich text
    QString AnsText; // side B rich text
    int flashcardnumber = 0;
    QString QnPicture; // picture file names in the set's image folder, "" when not printed
    QString AnsPicture;
    // Signed share of the side's height the picture takes: positive at the top, negative at the
    // bottom, ±100 the whole side; 0 when the side prints no picture.
    int QnShare = 0;
    int AnsShare = 0;
    QString guid;
    // The sides' own recordings (the columns as stored) and their texts as the box holds them (a
    // picture as the character in its place), taken before the leading line breaks go; the texts
    // only when the options ask for them.
    QString QnAudio;
    QString AnsAudio;
    QString QnPlain;
    QString AnsPlain;

    const QString &text(PrintSide side) const { return side == PrintSide::A ? QnText : AnsText; }
    const QString &picture(PrintSide side) const { return side == PrintSide::A ? QnPicture : AnsPicture; }
    int share(PrintSide side) const { return side == PrintSide::A ? QnShare : AnsShare; }
};
