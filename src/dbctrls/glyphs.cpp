/*
 * Paints each glyph from simple shapes whose coordinates are mostly fractions of the side length,
 * so one set of drawings serves any size. GlyphPixmap prepares a transparent pixmap with a filled
 * brush and no pen, and the glyphs made of strokes set a pen in their own case. GlyphIcon picks
 * the colour and wraps the result.
 */
#include "glyphs.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>

namespace dbctrls {

namespace {

// x0 is the left edge and x1 the right edge whichever way the triangle points; the tip lies at x0
// when left is true and at x1 otherwise.
void triangle(QPainter& p, double size, bool left, double x0, double x1)
{
    const double top = size * 0.22, bottom = size * 0.78, mid = size * 0.5;
    QPolygonF poly;
    if (left)
        poly << QPointF(x1, top) << QPointF(x0, mid) << QPointF(x1, bottom);
    else
        poly << QPointF(x0, top) << QPointF(x1, mid) << QPointF(x0, bottom);
    p.drawPolygon(poly);
}

} // namespace

QPixmap GlyphPixmap(Glyph glyph, int size, const QColor& color)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels but drawn in logical ones: size 16 at ratio 2 gives 32
    // by 32 pixels on a 16-unit grid. The ratio must be set before the painter opens.
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    const double s = size;
    // The floor keeps bars visible when small: size 16 gives 1.92, and below 12.5 the minimum of
    // 1.5 applies.
    const double bar = std::max(1.5, s * 0.12);
    QPen line(color, std::max(1.5, s * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    switch (glyph) {
    case Glyph::First:
        p.drawRect(QRectF(s * 0.25, s * 0.22, bar, s * 0.56));
        // Half a unit separates bar and tip. At size 16 the bar runs from 4 to 5.92 and the
        // triangle from 6.42 to 12; Last mirrors this.
        triangle(p, s, true, s * 0.25 + bar + 0.5, s * 0.75);
        break;
    case Glyph::Prior: triangle(p, s, true, s * 0.3, s * 0.7); break;
    case Glyph::Next: triangle(p, s, false, s * 0.3, s * 0.7); break;
    case Glyph::Last:
        triangle(p, s, false, s * 0.25, s * 0.75 - bar - 0.5);
        p.drawRect(QRectF(s * 0.75 - bar, s * 0.22, bar, s * 0.56));
        break;
    case Glyph::Insert:
        p.drawRect(QRectF(s * 0.2, s * 0.5 - bar / 2, s * 0.6, bar));
        p.drawRect(QRectF(s * 0.5 - bar / 2, s * 0.2, bar, s * 0.6));
        break;
    case Glyph::Delete: p.drawRect(QRectF(s * 0.2, s * 0.5 - bar / 2, s * 0.6, bar)); break;
    case Glyph::Edit: {
        QPolygonF poly;
        poly << QPointF(s * 0.22, s * 0.7) << QPointF(s * 0.5, s * 0.3) << QPointF(s * 0.78, s * 0.7);
        p.drawPolygon(poly);
        break;
    }
    case Glyph::Post:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF() << QPointF(s * 0.22, s * 0.52) << QPointF(s * 0.42, s * 0.72)
                                   << QPointF(s * 0.8, s * 0.28));
        break;
    case Glyph::Cancel:
        p.setPen(line);
        p.drawLine(QPointF(s * 0.27, s * 0.27), QPointF(s * 0.73, s * 0.73));
        p.drawLine(QPointF(s * 0.73, s * 0.27), QPointF(s * 0.27, s * 0.73));
        break;
    case Glyph::Refresh: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        const QRectF r(s * 0.25, s * 0.25, s * 0.5, s * 0.5);
        // Angles are in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
        // from 60 to 340 degrees, leaving an 80-degree gap on the right for the arrow head.
        p.drawArc(r, 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPolygonF head;
        head << QPointF(s * 0.58, s * 0.12) << QPointF(s * 0.82, s * 0.26) << QPointF(s * 0.58, s * 0.4);
        p.drawPolygon(head);
        break;
    }
    case Glyph::Current: triangle(p, s, false, s * 0.3, s * 0.72); break;
    case Glyph::Editing:
        p.setPen(QPen(color, std::max(1.0, s * 0.1)));
        p.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
        p.drawLine(QPointF(s * 0.35, s * 0.2), QPointF(s * 0.65, s * 0.2));
        p.drawLine(QPointF(s * 0.35, s * 0.8), QPointF(s * 0.65, s * 0.8));
        break;
    case Glyph::Inserting: {
        p.setPen(QPen(color, std::max(1.0, s * 0.12), Qt::SolidLine, Qt::RoundCap));
        const QPointF c(s * 0.5, s * 0.5);
        for (int i = 0; i < 3; ++i) {
            // Strokes turned by 0, 60 and 120 degrees make a six-armed star. Translating before
            // rotating makes them turn about the centre, not the top-left corner.
            QTransform t;
            t.translate(c.x(), c.y());
            t.rotate(60.0 * i);
            p.drawLine(t.map(QPointF(0, -s * 0.3)), t.map(QPointF(0, s * 0.3)));
        }
        break;
    }
    }
    return pm;
}

QIcon GlyphIcon(Glyph glyph, int size)
{
    // The colour is painted into the pixmap, so an icon made before a palette change keeps the old
    // colour.
    const QColor color = qApp ? QApplication::palette().color(QPalette::ButtonText) : QColor(Qt::black);
    return QIcon(GlyphPixmap(glyph, size, color));
}

} // namespace dbctrls
