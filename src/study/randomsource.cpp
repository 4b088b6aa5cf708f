#include "randomsource.h"

#include <cmath>

RandomSource::RandomSource() : m_generator(QRandomGenerator::securelySeeded()) {}

RandomSource::RandomSource(quint32 seed) : m_generator(seed) {}

RandomSource RandomSource::scripted(const QList<double> &values)
{
    RandomSource source(0);
    source.m_script = values;
    source.m_scripted = true;
    return source;
}

double RandomSource::next()
{
    const int i = m_draws++;
    if (!m_scripted)
        return m_generator.generateDouble();
    if (i >= m_script.size())
        return 0;
    const double v = m_script.at(i);
    // A scripted 1 or more would give a slot past the last; keep it just below 1.
    if (!(v >= 0))
        return 0;
    return v < 1 ? v : std::nextafter(1.0, 0.0);
}
