/*
 * Draws a framed one-line caption into an off-screen bitmap and lets the base class's transition
 * painter carry it to the screen. RecreateBitmap makes a bitmap of the control's size, hands it to
 * the picture and has UpdateCanvases take the picture's canvas as SourceCanvas. Paint draws on
 * that canvas from the outer edge inwards, with one rectangle shrinking from step to step, before
 * it calls TFXGraphic::Paint. The setters store a value and call invalidate.
 */
#include "fxlabel.h"

#include "vcl/strutils.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace components {

namespace {

// Rounds down, also below zero.
int floorHalf(int n)
{
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}

void fill(QPainter& p, int x0, int y0, int x1, int y1, vcl::TColor c)
{
    // Frames wider than the label turn their rectangle inside out; such rectangles draw nothing.
    if (x1 > x0 && y1 > y0)
        p.fillRect(x0, y0, x1 - x0, y1 - y0, vcl::ColorToRGB(c));
}

} // namespace

TFxLabel::TFxLabel(QWidget* owner) : TFXGraphic(owner)
{
    resize(100, 30);
    m_picture = std::make_unique<vcl::TPicture>();
    Picture = m_picture.get();
    // Comes last, as it needs the size and the picture set above.
    RecreateBitmap();
}

TFxLabel::~TFxLabel()
{
    m_bitmap.reset();
    // The base class holds plain pointers into m_picture, so they are cleared before the picture
    // is freed.
    Picture = nullptr;
    SourceCanvas = nullptr;
    m_picture.reset();
}

void TFxLabel::SetAlignment(vcl::TAlignment value)
{
    if (value != m_alignment) {
        m_alignment = value;
        invalidate();
    }
}

void TFxLabel::SetTextStyle(TTextStyle value)
{
    if (value != m_textStyle) {
        m_textStyle = value;
        invalidate();
    }
}

void TFxLabel::SetBorderStyle(vcl::TBorderStyle value)
{
    if (value != m_borderStyle) {
        m_borderStyle = value;
        invalidate();
    }
}

void TFxLabel::SetBevelInner(vcl::TPanelBevel value)
{
    m_bevelInner = value;
    invalidate();
}

void TFxLabel::SetBevelOuter(vcl::TPanelBevel value)
{
    m_bevelOuter = value;
    invalidate();
}

void TFxLabel::SetBevelWidth(int value)
{
    m_bevelWidth = std::max(value, 1);
    invalidate();
}

void TFxLabel::SetBorderWidth(int value)
{
    m_borderWidth = std::max(value, 0);
    invalidate();
}

void TFxLabel::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    invalidate();
    RefreshBitmap();
}

void TFxLabel::SetColor(vcl::TColor color)
{
    m_color = color;
    invalidate();
}

void TFxLabel::SetFontColor(vcl::TColor color)
{
    m_fontColor = color;
    invalidate();
    RefreshBitmap();
}

void TFxLabel::changeEvent(QEvent* event)
{
    TFXGraphic::changeEvent(event);
    // The font belongs to QWidget, so a change of it arrives as an event and not through a setter
    // here.
    if (event->type() == QEvent::FontChange) {
        invalidate();
        RefreshBitmap();
    }
}

void TFxLabel::RecreateBitmap()
{
    m_bitmap = std::make_unique<vcl::TBitmap>();
    m_bitmap->SetWidth(width());
    m_bitmap->SetHeight(height());
    m_picture->SetBitmap(*m_bitmap);
    // Has to follow SetBitmap, as the source canvas is taken from the picture's bitmap and not
    // from m_bitmap.
    UpdateCanvases();
}

// Draws n one-pixel rings inwards and leaves r as what remains inside. The bottom colour goes on
// last and so takes the top right and bottom left corners.
void TFxLabel::frame3D(QPainter& p, vcl::TRect& r, vcl::TColor top, vcl::TColor bottom, int n)
{
    for (int i = 0; i < n; ++i) {
        fill(p, r.Left, r.Top, r.Left + 1, r.Bottom, top);
        fill(p, r.Left, r.Top, r.Right, r.Top + 1, top);
        fill(p, r.Right - 1, r.Top, r.Right, r.Bottom, bottom);
        fill(p, r.Left, r.Bottom - 1, r.Right, r.Bottom, bottom);
        r = vcl::TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

void TFxLabel::Paint()
{
    RefreshBitmap();
    QPainter* painter = SourceCanvas ? SourceCanvas->Painter() : nullptr;
    if (painter) {
        QPainter& p = *painter;
        vcl::TRect r = SourceCanvas->ClipRect();
        if (m_borderStyle == vcl::bsSingle)
            frame3D(p, r, vcl::clBlack, vcl::clBlack, 1);
        auto bevel = [&](vcl::TPanelBevel b) {
            if (b == vcl::bvNone)
                return;
            const bool lowered = b == vcl::bvLowered;
            frame3D(p, r, lowered ? vcl::clBtnShadow : vcl::clBtnHighlight,
                    lowered ? vcl::clBtnHighlight : vcl::clBtnShadow, m_bevelWidth);
        };
        bevel(m_bevelOuter);
        frame3D(p, r, m_color, m_color, m_borderWidth);
        bevel(m_bevelInner);
        fill(p, r.Left, r.Top, r.Right, r.Bottom, m_color);

        // Crisp text, as the 3-D edges are one pixel wide.
        QFont f = font();
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        const int h = QFontMetrics(f).height();
        const int top = floorHalf(r.Top + r.Bottom - h);
        const QRect band(r.Left, top, r.Right - r.Left, h);
        // Only the first line shows: the text is not wrapped and is clipped to its band.
        QString text = vcl::cut(m_caption, 255);
        // Without a line break indexOf gives -1, and left(-1) returns the whole text.
        text = text.left(text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
        // Placed by hand: the painter expands tabs only in left-aligned text.
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs;
        // Measured with the flags used for drawing, so that mnemonic marks and tabs count as they
        // will appear.
        const int w = QFontMetrics(f).size(flags, text).width();
        const int x = m_alignment == vcl::taLeftJustify    ? band.left()
                      : m_alignment == vcl::taRightJustify ? band.left() + band.width() - w
                                                           : band.left() + (band.width() - w) / 2;
        p.save();
        auto draw = [&](int dx, int dy, vcl::TColor c) {
            p.setClipRect(band.translated(dx, dy));
            p.setPen(vcl::ColorToRGB(c));
            p.drawText(QRect(x + dx, band.top() + dy, w, h), flags, text);
        };
        // The shifted copies go first, so that the text itself covers them where they overlap.
        if (m_textStyle == tsRaised) {
            draw(1, 1, vcl::clBtnShadow);
            draw(-1, -1, vcl::clBtnHighlight);
        } else if (m_textStyle == tsRecessed) {
            draw(1, 1, vcl::clBtnHighlight);
            draw(-1, -1, vcl::clBtnShadow);
        }
        draw(0, 0, m_fontColor);
        p.restore();
    }
    TFXGraphic::Paint();
}

} // namespace components
