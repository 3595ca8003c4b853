#pragma once
// TzubSmoothBlotter: a panel that paints itself as a desk blotter, a field in its colour inside
// a frame of black and silver rules with a corner piece in each corner.
#include "vcl/graphics.h"

#include <QFrame>

namespace components {

class TzubSmoothBlotter : public QFrame {
    Q_OBJECT
public:
    explicit TzubSmoothBlotter(QWidget* owner = nullptr);

    vcl::TColor Color() const { return m_color; }
    void SetColor(vcl::TColor color);
    // The border and bevels only inset the area for aligned children; none is drawn.
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    vcl::TPanelBevel BevelInner() const { return m_bevelInner; }
    void SetBevelInner(vcl::TPanelBevel bevel);
    vcl::TPanelBevel BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(vcl::TPanelBevel bevel);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    // Never drawn.
    QString Caption;

    // The picture of a blotter of the size and colour.
    static QImage Picture(int width, int height, vcl::TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();

    vcl::TColor m_color = vcl::clBtnFace;
    int m_borderWidth = 0;
    vcl::TPanelBevel m_bevelInner = vcl::bvNone;
    vcl::TPanelBevel m_bevelOuter = vcl::bvRaised;
    int m_bevelWidth = 1;
};

} // namespace components
