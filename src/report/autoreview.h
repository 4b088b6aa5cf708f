#pragma once

// The card list's reading of side B and its automatic review, as decisions on each tick of the
// one-second review timer. After a card change side B is read at the first quiet tick; with the
// review on, the next quiet tick moves to the next entry, and so on to the end of the list.
class AutoReview
{
public:
    enum class Step {
        Wait,      // the speech or the player is busy, or nothing is due
        ReadSideB, // view 2 reads its side
        Select,    // select entry index() (its click shows the card)
        Stopped    // the end of the list: the review is over
    };

    bool running() const { return m_running; }   // the review is on (the button shows pause)
    bool timerActive() const { return m_timer; } // the review timer runs
    int index() const { return m_index; }
    int phase() const { return m_phase; }

    // An entry was chosen in the list: side B is to be read.
    void entryChosen();
    // The review button.
    void buttonClicked(int comboIndex);
    // A new list: the review stops and starts again from its first entry.
    void newList();
    // One tick of the timer: quiet when neither our speech nor the player is sounding; viewsLocked
    // when both card views are in read mode.
    Step tick(bool quiet, int entryCount, bool viewsLocked);

private:
    bool m_running = false;
    bool m_timer = false;
    int m_index = 0;
    int m_phase = 0;
};
