/*
 * Holds a progress value between 0 and the maximum and paints that share of the widget, measured
 * from the bottom edge.
 */
#include "gauge.h"

#include <QPainter>

#include <algorithm>

namespace install {

TGauge::TGauge(QWidget* parent) : QWidget(parent)
{
    BackColor = QColor(0xC0, 0xC0, 0xC0); // silver
    ForeColor = QColor(0x80, 0x80, 0x80); // grey
}

void TGauge::SetProgress(int value)
{
    // std::clamp needs its bounds in order, so a negative maximum counts as 0 here.
    const int v = std::clamp(value, 0, std::max(m_max, 0));
    if (v != m_progress) {
        m_progress = v;
        update();
    }
}

void TGauge::SetMaxValue(int value)
{
    m_max = value;
    m_progress = std::clamp(m_progress, 0, std::max(m_max, 0));
    update();
}

double TGauge::PercentDone() const
{
    // A maximum of zero or less has nothing to fill.
    return m_max <= 0 ? 0.0 : double(m_progress) / m_max;
}

void TGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), BackColor);
    // Rounds to the nearest pixel: 50 of 100 on a height of 25 gives 13 rows.
    const int filled = int(height() * PercentDone() + 0.5);
    p.fillRect(0, height() - filled, width(), filled, ForeColor);
}

} // namespace install
