/*
 * Turns colour values into QColor and manages the painters of off-screen bitmaps. TBitmap owns the
 * picture, and its canvas refers to that same QImage and opens a painter on demand. Reading,
 * copying or resizing the picture first closes that painter, so a QPainter pointer must be fetched
 * again afterwards.
 */
#include "graphics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace vcl {

QColor ColorToRGB(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    if (value & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFFu) {
        case 0x05: return palette.color(QPalette::Base);
        case 0x08: return palette.color(QPalette::Text);
        case 0x0F: return palette.color(QPalette::Button);
        case 0x10: return palette.color(QPalette::Dark);
        case 0x14: return palette.color(QPalette::Light);
        default: return palette.color(QPalette::Window);
        }
    }
    // Red is the lowest byte: clNavy, 0x800000, gives red 0, green 0, blue 128.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TCanvas::~TCanvas() = default;

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src)
{
    // An empty source would make the painter take the rest of the picture.
    if (dest.Empty() || src.Empty())
        return;
    // The source is read before the painter is fetched, because Image() closes the source's
    // painter; with source and target the same canvas, the other order would leave a dangling
    // pointer.
    const QImage* image = source.Image();
    QPainter* painter = Painter();
    if (!image || !painter)
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QRectF(dest.ToQRect()), *image, QRectF(src.ToQRect()));
    painter->restore();
}

TBitmapCanvas::~TBitmapCanvas() = default;

TRect TBitmapCanvas::ClipRect() const
{
    return TRect{0, 0, m_image.width(), m_image.height()};
}

QPainter* TBitmapCanvas::Painter()
{
    if (m_image.isNull())
        return nullptr;
    if (!m_painter)
        m_painter = std::make_unique<QPainter>(&m_image);
    return m_painter.get();
}

const QImage* TBitmapCanvas::Image()
{
    Finish();
    return m_image.isNull() ? nullptr : &m_image;
}

void TBitmapCanvas::Finish()
{
    m_painter.reset();
}

// The source is cast because Image() has to close its painter; copy() then gives this bitmap its
// own pixels.
TBitmap::TBitmap(const TBitmap& other)
    : m_width(other.m_width), m_height(other.m_height), m_image(const_cast<TBitmap&>(other).Image().copy())
{
}

void TBitmap::SetSize(int width, int height)
{
    m_canvas.Finish();
    // Each side is remembered even while the other is 0: on a new bitmap SetWidth(100) leaves the
    // picture null, and SetHeight(50) then makes it 100 by 50. Earlier drawing is lost.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    if (m_width == 0 || m_height == 0) {
        m_image = QImage();
        return;
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    m_image.swap(image);
}

const QImage& TBitmap::Image()
{
    m_canvas.Finish();
    return m_image;
}

} // namespace vcl
