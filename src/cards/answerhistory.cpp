#include "answerhistory.h"

#include "core/appstate.h"
#include "core/database.h"

void AnswerHistory::add(int cardId, int box, double askDate, int answer, int setId, const QString &guid)
{
    Database::exec(
        QStringLiteral("INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid,"
                       "userid) VALUES(?,?,?,?,?,?,?)"),
        {cardId, box, askDate, answer, setId, guid, appState().UserId()});
}
