#include "elastic.h"

#include <QResizeEvent>

#include <cfenv>
#include <cmath>

namespace components {

TElasticPanel::TElasticPanel(QWidget* parent)
    : QFrame(parent), m_oldWidth(int16_t(width())), m_oldHeight(int16_t(height()))
{
}

double TElasticPanel::Factor(int now, int before)
{
    const double f = double(now) / double(before);
    if (f == 0.0 || !std::isfinite(f))
        return f;
    int exp = 0;
    const double mantissa = std::frexp(f, &exp); // 0.5 <= |mantissa| < 1
    return std::ldexp(std::nearbyint(std::ldexp(mantissa, 40)), exp - 40);
}

int TElasticPanel::Scale(double f, int v)
{
    // nearbyint rounds in the current mode, which is to nearest, a half to the even neighbour.
    return int(std::nearbyint(f * double(v)));
}

void TElasticPanel::RescaleChildren()
{
    if (m_initialized) {
        const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A panel without width or height has no room to place its controls in: they keep their
        // places and are scaled from the last size they were placed for once it has room again.
        // Scaling them to 0 would lose them, as nothing scales up from 0.
        if (ElasticHorizontal && m_oldWidth > 0 && width() > 0) {
            const double f = Factor(width(), m_oldWidth);
            for (QWidget* c : children) {
                if (c->isWindow())
                    continue;
                const int left = Scale(f, c->x());
                const int w = Scale(f, c->width());
                c->setGeometry(left, c->y(), w, c->height());
            }
        }
        if (ElasticVertical && m_oldHeight > 0 && height() > 0) {
            const double f = Factor(height(), m_oldHeight);
            for (QWidget* c : children) {
                if (c->isWindow())
                    continue;
                const int top = Scale(f, c->y());
                const int h = Scale(f, c->height());
                c->setGeometry(c->x(), top, c->width(), h);
            }
        }
    }
    if (!m_initialized || width() > 0)
        m_oldWidth = int16_t(width());
    if (!m_initialized || height() > 0)
        m_oldHeight = int16_t(height());
    m_initialized = true;
}

void TElasticPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    RescaleChildren();
}

} // namespace components
