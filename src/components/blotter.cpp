/*
 * Paints a panel as a coloured field with ruled edges and ornamental corners, and keeps the
 * panel's content margins in line with its border and bevel settings. Picture composes the image
 * pixel by pixel from a size and a colour, and paintEvent copies it to the widget. Later strokes
 * deliberately overwrite earlier ones, so the drawing order is part of the design. The bevel
 * settings affect only the margins; the painted ornament has fixed offsets from the edges.
 */
#include "blotter.h"

#include "vcl/guard.h"

#include <QPainter>

#include <initializer_list>
#include <utility>

namespace components {

namespace {

// Sets pixels of the picture; those outside it are left out.
class Pixels {
public:
    explicit Pixels(QImage& image) : m_image(image) {}
    // The colour stays in force for the following strokes until it is set again; returning the
    // object lets a stroke be chained on.
    Pixels& colour(vcl::TColor c)
    {
        m_rgb = vcl::ColorToRGB(c).rgb();
        return *this;
    }
    void at(int x, int y)
    {
        // Small panels make offsets such as W - 15 negative, and setPixel needs a valid position,
        // so the clipping here lets the drawing code skip size checks.
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
            m_image.setPixel(x, y, m_rgb);
    }
    // Column x from y0 to y1, both included.
    void col(int x, int y0, int y1)
    {
        for (int y = y0; y <= y1; ++y)
            at(x, y);
    }
    // Row y from x0 to x1, both included.
    void row(int y, int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x)
            at(x, y);
    }
    // Takes both x limits first, then both y limits, all included; a reversed range draws nothing.
    void block(int x0, int x1, int y0, int y1)
    {
        for (int y = y0; y <= y1; ++y)
            row(y, x0, x1);
    }
    void points(std::initializer_list<std::pair<int, int>> list)
    {
        for (auto [x, y] : list)
            at(x, y);
    }

private:
    QImage& m_image;
    QRgb m_rgb = 0;
};

} // namespace

TzubSmoothBlotter::TzubSmoothBlotter(QWidget* owner) : QFrame(owner)
{
    // The picture covers the whole widget, so Qt need not erase the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateMargins();
}

void TzubSmoothBlotter::SetColor(vcl::TColor color)
{
    m_color = color;
    update();
}

void TzubSmoothBlotter::SetBorderWidth(int width)
{
    m_borderWidth = std::max(width, 0);
    updateMargins();
}

void TzubSmoothBlotter::SetBevelInner(vcl::TPanelBevel bevel)
{
    m_bevelInner = bevel;
    updateMargins();
}

void TzubSmoothBlotter::SetBevelOuter(vcl::TPanelBevel bevel)
{
    m_bevelOuter = bevel;
    updateMargins();
}

void TzubSmoothBlotter::SetBevelWidth(int width)
{
    m_bevelWidth = std::max(width, 1);
    updateMargins();
}

void TzubSmoothBlotter::updateMargins()
{
    // Each bevel in use adds one bevel width: border 8, bevel width 1 and only the outer bevel
    // give 9, and both bevels give 10.
    const int inset = m_borderWidth + (m_bevelInner != vcl::bvNone ? m_bevelWidth : 0) +
                      (m_bevelOuter != vcl::bvNone ? m_bevelWidth : 0);
    setContentsMargins(inset, inset, inset, inset);
}

QImage TzubSmoothBlotter::Picture(int W, int H, vcl::TColor color)
{
    QImage image(std::max(W, 0), std::max(H, 0), QImage::Format_RGB32);
    // A zero width or height yields a null image, which has no pixels to draw on.
    if (image.isNull())
        return image;
    Pixels p(image);
    using namespace vcl;
    // 1: the field inside a black ring.
    p.colour(color).block(1, W - 2, 1, H - 2);
    // A new QImage holds undefined pixels; the field and this ring together cover all of them, so
    // nothing needs a separate fill.
    p.colour(clBlack).row(0, 0, W - 1);
    p.row(H - 1, 0, W - 1);
    p.col(0, 0, H - 1);
    p.col(W - 1, 0, H - 1);
    // 2-10: the rules.
    p.colour(clBlack).col(0, 0, H - 1);
    p.colour(clSilver).col(1, 0, H - 1);
    p.colour(clBlack).col(4, 0, H - 1);
    p.colour(clSilver).col(W - 4, 0, H - 1);
    p.colour(clBlack).col(W - 1, 0, H - 1);
    // Redraws the top edge, whose pixels at x = 1 and x = W - 4 the silver columns have just
    // covered.
    p.row(0, 0, W - 1);
    p.colour(clSilver).row(1, 0, W - 1);
    p.colour(clBlack).row(4, 0, W - 1);
    p.colour(clSilver).row(H - 4, 0, W - 1);
    p.colour(clBlack).row(H - 1, 0, W - 1);
    // 11-22: highlights and shadows of the corner pieces.
    p.colour(clYellow).col(1, 1, 14);
    p.row(1, 1, 14);
    p.col(1, H - 15, H - 1);
    p.colour(clBlack).row(H - 1, W - 14, W - 2);
    p.col(W - 1, H - 14, H - 1);
    p.colour(clYellow).points({{W - 15, H - 1}, {W - 1, H - 15}});
    p.row(1, W - 15, W - 2);
    p.colour(clBlack).col(5, 5, 11);
    p.row(5, 5, 11);
    p.col(5, H - 11, H - 5);
    p.row(H - 5, 5, 11);
    // Covers only the middle of the black row just drawn from 5 to 11, leaving its two end pixels
    // black.
    p.colour(clYellow).row(H - 5, 6, 10);
    p.col(W - 5, H - 11, H - 5);
    p.row(H - 5, W - 11, W - 5);
    p.colour(clBlack).row(5, W - 11, W - 6);
    p.colour(clYellow).col(W - 5, 5, 12);
    // Diagonal steps that close off the corner pieces: (1, 15), (2, 14) and (3, 13) descend to the
    // left, and (15, 1), (14, 2) and (13, 3) mirror them.
    p.colour(clBlack).points({{1, 15}, {2, 14}, {3, 13}, {2, H - 13}, {15, 1}, {14, 2}, {13, 3}});
    p.colour(clYellow).points({{2, H - 14}, {3, H - 13}, {4, H - 12}});
    p.colour(clBlack).points({{11, H - 5}, {12, H - 4}, {13, H - 3}, {14, H - 2}});
    p.colour(clYellow).points({{W - 15, H - 1}, {W - 14, H - 2}, {W - 13, H - 3}, {W - 12, H - 4}, {W - 11, H - 5},
                               {W - 1, H - 15}, {W - 2, H - 14}, {W - 3, H - 13}, {W - 4, H - 12}, {W - 5, H - 11}});
    p.colour(clBlack).points({{W - 1, 16}, {W - 2, 15}, {W - 3, 14}, {W - 4, 13}, {W - 14, 2}, {W - 13, 3}});
    // 23-26: the olive corner pieces.
    p.colour(clOlive);
    // Two overlapping bars, three pixels thick, form an L and hide the rules beneath them. The
    // single pixels that follow taper its ends up to the black diagonals.
    p.block(2, 4, 2, 11);
    p.block(2, 11, 2, 4);
    p.row(2, 12, 13);
    p.at(12, 3);
    p.col(2, 12, 13);
    p.at(3, 12);
    p.block(2, 11, H - 4, H - 2);
    p.block(2, 4, H - 11, H - 3);
    p.at(2, H - 13);
    p.row(H - 12, 2, 3);
    p.at(12, H - 3);
    p.row(H - 2, 12, 13);
    p.block(W - 11, W - 2, H - 4, H - 2);
    p.block(W - 4, W - 2, H - 11, H - 2);
    p.row(H - 12, W - 3, W - 2);
    p.at(W - 2, H - 13);
    p.col(W - 12, H - 3, H - 2);
    p.at(W - 13, H - 2);
    p.block(W - 11, W - 2, 2, 4);
    // Runs down to y = 12, one row further than the left piece, because the diagonal on this side
    // also lies one row lower, at (W - 2, 15).
    p.block(W - 4, W - 2, 2, 12);
    p.col(W - 12, 2, 3);
    p.at(W - 13, 2);
    p.row(13, W - 3, W - 2);
    p.at(W - 2, 14);
    // 27: the outer corners black again.
    p.colour(clBlack).col(0, 0, 9);
    p.row(H - 1, 0, 12);
    p.col(0, H - 13, H - 1);
    p.row(0, W - 13, W - 1);
    p.col(W - 1, 0, 12);
    p.row(H - 1, W - 13, W - 1);
    p.col(W - 1, H - 13, H - 1);
    return image;
}

void TzubSmoothBlotter::paintEvent(QPaintEvent*)
{
    vcl::Guard([this] {
        // Composed off-screen, then put on the panel in one draw.
        const QImage picture = Picture(width(), height(), m_color);
        QPainter painter(this);
        painter.drawImage(0, 0, picture);
    });
}

} // namespace components
