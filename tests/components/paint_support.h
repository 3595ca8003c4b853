#pragma once
// Helpers for the drawing components' tests: a canvas that records the copies made onto it, and
// a counter of a widget's paint events.
#include "vcl/graphics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <vector>

namespace paint_support {

struct Copy {
    vcl::TRect Dest;
    vcl::TRect Src;
};

class RecordingCanvas : public vcl::TCanvas {
public:
    explicit RecordingCanvas(vcl::TRect clip = {}) : m_clip(clip) {}
    vcl::TRect ClipRect() const override { return m_clip; }
    QPainter* Painter() override { return nullptr; }
    void CopyRect(const vcl::TRect& dest, vcl::TCanvas&, const vcl::TRect& src) override { Copies.push_back({dest, src}); }

    std::vector<Copy> Copies;

private:
    vcl::TRect m_clip;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// A widget's own drawing, without any background, on an image filled with fill.
inline QImage Render(QWidget& w, QColor fill = QColor(1, 2, 3))
{
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(fill);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace paint_support
