#pragma once

#include "printcard.h"
#include "printoptions.h"

#include <QList>
#include <QString>

class RichTextBox;

// The cards a print run takes: chosen by the print window's list and sort options from the
// current user's current set, read whole (texts from the side text files where the row says so)
// and settled for printing (pictures and their shares, leading line breaks).
class PrintSelection
{
public:
    // " order by ..." for a sort option; any other value sorts by id.
    static QString orderText(int sort);

    // The gathered cards in selection order. today: the serial day whose cards count as asked
    // today. Throws DbError.
    static QList<PrintCard> gather(const PrintOptions &options, int userId, int setId, double today);
    // How many cards gather() takes for the list of options, without reading them. Throws DbError.
    static int count(const PrintOptions &options, int userId, int setId, double today);

    // The printed share of a side with a picture from its type bits and stored share: positive
    // kept, others turned into the picture's share at the bottom; a side without text takes its
    // sign times 100 (a stored -100 gives 0 there: no room for the picture).
    static int pictureShare(int type, int stored);

    // The rich text without the line breaks at its start; a text without any comes back as it is.
    static QString removeLeadingEnters(const QString &rtf, RichTextBox &box);
};
