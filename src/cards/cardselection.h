#pragma once

#include <QString>
#include <functional>
#include <optional>

// Card id lists as texts for callers that show or keep them: "(12,40,41)", "(0)" when empty.
// Queries never splice them: they narrow by CardFilter, whose values are bound.

// The cards linked to a group or to any group below it (an id may stand twice).
QString GetGroupFlashcards(int groupId);
// The cards that carry at least one of the tags of a comma list, each once.
QString GetLabelFlashcards(const QString &tagList);

// The tags window, registered by the program's wiring: the ticked tag ids joined by ",", or
// nothing when the user cancels. For a card above 0 the window links and unlinks while ticking.
using LabelChooser = std::function<std::optional<QString>(const QString &tagList, int cardId)>;
void SetLabelChooser(LabelChooser chooser);
// The tags chosen in the tags window; the given list when cancelled or when there is no window.
QString ChooseLabels(const QString &tagList, int cardId);

// The cards of a set due now, narrowed by that set's own group and tags.
int CountDueCards(int setId);
