#pragma once

#include <QList>
#include <QRandomGenerator>

// The random numbers of the generated tests (the order of nearby cards, the passage, the slot of
// the right answer, the choice between two usable tests). A test of the study logic makes it
// reproducible with a seed, or scripts the values outright.
class RandomSource
{
public:
    // Seeded once from the system.
    RandomSource();
    // The same seed gives the same draws.
    explicit RandomSource(quint32 seed);
    // Each draw takes the next value of the list (each kept within [0, 1)); 0 once it is used up.
    static RandomSource scripted(const QList<double> &values);

    // A value in [0, 1), as Rnd gives it.
    double next();
    // How many values have been drawn.
    int draws() const { return m_draws; }

private:
    QRandomGenerator m_generator;
    QList<double> m_script;
    bool m_scripted = false;
    int m_draws = 0;
};
