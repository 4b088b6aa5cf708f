#include "prompt.h"

#include "messagelayout.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {
// The answer that lets the real window come up.
struct ShowWindow
{
};

struct State
{
    Prompt::Answerer answerer;
    QVariantList queue;
    QList<Prompt::Question> asked;
    bool testRun = false;
    Prompt::TextFilter filter;
    Prompt::MessageBoxShower messageBox;
};

State &state()
{
    static State s;
    return s;
}
} // namespace

void Prompt::setAnswerer(Answerer answerer)
{
    state().answerer = std::move(answerer);
    state().testRun = state().testRun || bool(state().answerer);
}

bool Prompt::hasAnswerer() { return bool(state().answerer) || !state().queue.isEmpty(); }

void Prompt::queueAnswers(const QVariantList &answers)
{
    state().queue += answers;
    state().testRun = true;
}

int Prompt::pendingAnswers() { return int(state().queue.size()); }

const QList<Prompt::Question> &Prompt::asked() { return state().asked; }

void Prompt::clear()
{
    state().asked.clear();
    state().queue.clear();
}

QVariant Prompt::showWindow()
{
    return QVariant::fromValue(ShowWindow());
}

bool Prompt::intercept(const Question &question, QVariant *answer)
{
    State &s = state();
    s.asked.append(question);
    const auto answered = [answer](const QVariant &given) {
        if (given.metaType() == QMetaType::fromType<ShowWindow>())
            return false;
        *answer = given;
        return true;
    };
    if (!s.queue.isEmpty())
        return answered(s.queue.takeFirst());
    if (s.answerer)
        return answered(s.answerer(question));
    if (s.testRun)
        qFatal("Unanswered question in a test: %s", qPrintable(question.text));
    return false;
}

void Prompt::setTextFilter(TextFilter filter)
{
    state().filter = std::move(filter);
}

QString Prompt::shownText(const QString &text)
{
    return state().filter ? state().filter(text) : text;
}

void Prompt::setMessageBox(MessageBoxShower shower)
{
    state().messageBox = std::move(shower);
}

int Prompt::systemMessage(const QString &message, const QString &title, int buttons)
{
    const QString text = shownText(message);
    Question q{SystemMessage, text, title, buttons, {}};
    QVariant answer;
    if (intercept(q, &answer))
        return answer.toInt();
    if (!qApp)
        return (buttons & 7) == 4 ? 7 : 1;
    if (state().messageBox)
        return state().messageBox(text, title, buttons);
    // A path stands on a line of its own, and the box is made wide enough for it (up to most of
    // the screen).
    QMessageBox box(QMessageBox::Information, title, pathsOnOwnLines(text));
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int most = screen ? screen->availableGeometry().width() * 3 / 4 : 800;
        label->setMinimumWidth(std::min(most, widestUnbrokenPiece(label->fontMetrics(), text) + 1));
    }
    if ((buttons & 7) == 4) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? 6 : 7;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return 1;
}
