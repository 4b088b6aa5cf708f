#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Card id lists as texts for callers that show or keep them: "(12,40,41)", "(0)" when empty.
// Queries never splice them: they narrow by CardFilter, whose values are bound.

// The cards linked to a group or to any group below it (an id may stand twice).
QString GetGroupFlashcards(int groupId);
// The cards that carry at least one of the tags of a comma list, each once.
QString GetLabelFlashcards(const QString &tagList);

// The tags window, registered by the program's wiring: the ticked tag ids joined by ",", or
// nothing when the user cancels. For a card above 0 the window links and unlinks while ticking.
// It belongs to parent, the window it is opened from (none: the main window).
using LabelChooser =
    std::function<std::optional<QString>(const QString &tagList, int cardId, QWidget *parent)>;
void SetLabelChooser(LabelChooser chooser);
// The tags chosen in the tags window; the given list when cancelled or when there is no window.
QString ChooseLabels(const QString &tagList, int cardId, QWidget *parent = nullptr);

// The cards of a set due now, narrowed by that set's own group and tags.
int CountDueCards(int setId);

// The order in which cards near a card offer their texts to its generated questions: by the
// distance of their ids from cardId, each id first moved up by a random 0 to 35 (one draw a card,
// in the order given), so that the nearest cards come first in a shuffled order.
QList<int> NearbyCards(const QList<int> &ids, int cardId, const std::function<double()> &random);
