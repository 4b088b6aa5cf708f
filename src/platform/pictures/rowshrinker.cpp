#include "rowshrinker.h"

#include <cstring>

RowShrinker::RowShrinker(QSize from, QSize to, bool premultiplied)
    : m_from(from), m_to(to), m_premultiplied(premultiplied),
      m_out(to, premultiplied || to != from ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32)
{
    if (to == from || m_out.isNull())
        return;
    m_columns.resize(size_t(to.width()) + 1);
    for (int j = 0; j <= to.width(); ++j)
        m_columns[size_t(j)] = int(qint64(j) * from.width() / to.width());
    m_columnShares.resize(size_t(to.width()));
    for (int j = 0; j < to.width(); ++j)
        m_columnShares[size_t(j)] = 1.0 / double(m_columns[size_t(j) + 1] - m_columns[size_t(j)]);
    m_sums.assign(size_t(to.width()) * 4, 0);
}

bool RowShrinker::uniform(const void *row, int width, int pixelBytes)
{
    const auto *bytes = static_cast<const uchar *>(row);
    return width <= 1 || memcmp(bytes, bytes + pixelBytes, size_t(width - 1) * size_t(pixelBytes)) == 0;
}

void RowShrinker::add(const quint32 *row)
{
    if (m_in >= m_from.height())
        return;
    if (m_to == m_from) {
        memcpy(m_out.scanLine(m_in++), row, size_t(m_from.width()) * 4);
        return;
    }
    if (uniform(row, m_from.width(), 4)) {
        addUniform(row[0], 1);
        return;
    }
    addRow(row);
    ++m_in;
    if (m_in == rowEnd(m_outRow))
        emitRow();
}

PIXEL_LOOP void RowShrinker::addRow(const quint32 *row)
{
    quint64 *sum = m_sums.data();
    for (int j = 0; j < m_to.width(); ++j, sum += 4) {
        // Each box's row summed apart, and added once: the sums of a row's box stay in registers.
        quint32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int x = m_columns[size_t(j)]; x < m_columns[size_t(j) + 1]; ++x) {
            const quint32 p = row[x];
            const quint32 a = p >> 24;
            const quint32 weight = m_premultiplied ? 1 : a;
            s0 += a;
            s1 += ((p >> 16) & 0xFF) * weight;
            s2 += ((p >> 8) & 0xFF) * weight;
            s3 += (p & 0xFF) * weight;
        }
        sum[0] += s0;
        sum[1] += s1;
        sum[2] += s2;
        sum[3] += s3;
    }
}

void RowShrinker::addUniform(quint32 pixel, int rows)
{
    rows = qMin(rows, m_from.height() - m_in);
    if (rows <= 0)
        return;
    if (m_to == m_from) {
        fillOutRows(m_in, rows, pixel);
        m_in += rows;
        return;
    }
    while (rows > 0) {
        // The kept rows whose boxes these rows fill alone.
        const int first = m_outRow;
        while (m_outRow < m_to.height() && m_in == rowStart(m_outRow) && rowEnd(m_outRow) - m_in <= rows) {
            rows -= rowEnd(m_outRow) - m_in;
            m_in = rowEnd(m_outRow++);
        }
        fillOutRows(first, m_outRow - first, keptPixel(pixel));
        if (rows == 0)
            break;
        // Part of a box.
        const int taken = qMin(rows, rowEnd(m_outRow) - m_in);
        addToSums(pixel, taken);
        m_in += taken;
        rows -= taken;
        if (m_in == rowEnd(m_outRow))
            emitRow();
    }
}

PIXEL_LOOP void RowShrinker::addToSums(quint32 pixel, int rows)
{
    const quint32 a = pixel >> 24;
    const quint32 weight = m_premultiplied ? 1 : a;
    const quint64 channels[4] = {a, ((pixel >> 16) & 0xFF) * weight, ((pixel >> 8) & 0xFF) * weight,
                                 (pixel & 0xFF) * weight};
    quint64 *sum = m_sums.data();
    for (int j = 0; j < m_to.width(); ++j, sum += 4) {
        const auto count = quint64(rows) * quint64(m_columns[size_t(j) + 1] - m_columns[size_t(j)]);
        for (int c = 0; c < 4; ++c)
            sum[c] += channels[c] * count;
    }
}

PIXEL_LOOP void RowShrinker::emitRow()
{
    const int rows = rowEnd(m_outRow) - rowStart(m_outRow);
    auto *out = reinterpret_cast<quint32 *>(m_out.scanLine(m_outRow));
    quint64 *sum = m_sums.data();
    const double rowShare = 1.0 / double(rows);
    const double colourScale = m_premultiplied ? 1.0 : 255.0;
    for (int j = 0; j < m_to.width(); ++j, sum += 4) {
        // Multiplied, not divided: the sums are far within a double's exact range.
        const double perPixel = m_columnShares[size_t(j)] * rowShare;
        const auto a = quint32(double(sum[0]) * perPixel + 0.5);
        const double perColour = perPixel / colourScale;
        const auto channel = [&](quint64 s) { return qMin(quint32(double(s) * perColour + 0.5), a); };
        out[j] = (a << 24) | (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    ++m_outRow;
}

quint32 RowShrinker::keptPixel(quint32 pixel) const
{
    if (m_to == m_from)
        return pixel;
    // emitRow()'s rounding: a colour times its alpha over 255 is never a whole number and a half.
    const quint32 a = pixel >> 24;
    const auto channel = [&](int shift) {
        const quint32 c = (pixel >> shift) & 0xFF;
        return qMin(m_premultiplied ? c : (2 * c * a + 255) / 510, a) << shift;
    };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

PIXEL_LOOP void RowShrinker::fillOutRows(int first, int count, quint32 kept)
{
    if (count <= 0)
        return;
    // Rows of one colour come together: a kept row filled with it before is copied.
    if (m_filledRow < 0 || m_filledPixel != kept) {
        auto *row = reinterpret_cast<quint32 *>(m_out.scanLine(first));
        for (int x = 0; x < m_to.width(); ++x)
            row[x] = kept;
        m_filledRow = first++;
        m_filledPixel = kept;
        --count;
    }
    const uchar *filled = m_out.constScanLine(m_filledRow);
    for (; count > 0; ++first, --count)
        memcpy(m_out.scanLine(first), filled, size_t(m_to.width()) * 4);
}

QImage RowShrinker::take()
{
    if (m_out.format() != QImage::Format_ARGB32)
        m_out.convertTo(QImage::Format_ARGB32);
    return std::move(m_out);
}
