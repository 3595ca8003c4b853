#pragma once
// TFxLabel: a window-less label showing its caption as raised or recessed 3-D text on a face with
// panel-like bevels, a border and an optional frame, composed off-screen and put on screen by the
// transition painter of TFXGraphic.
#include "fxgraphic.h"

#include <QString>

#include <memory>

namespace components {

enum TTextStyle { tsNone, tsRaised, tsRecessed };

class TFxLabel : public TFXGraphic {
    Q_OBJECT
public:
    explicit TFxLabel(QWidget* owner = nullptr);
    ~TFxLabel() override;

    vcl::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(vcl::TAlignment value);
    TTextStyle TextStyle() const { return m_textStyle; }
    void SetTextStyle(TTextStyle value);
    vcl::TPanelBevel BevelInner() const { return m_bevelInner; }
    void SetBevelInner(vcl::TPanelBevel value);
    vcl::TPanelBevel BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(vcl::TPanelBevel value);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    vcl::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(vcl::TBorderStyle value);

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // The face colour.
    vcl::TColor Color() const { return m_color; }
    void SetColor(vcl::TColor color);
    // The font is the widget's font (taken from the parent until set); this is its colour.
    vcl::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(vcl::TColor color);

    // The off-screen bitmap, of the control's size after RecreateBitmap.
    vcl::TBitmap* Bitmap() const { return m_bitmap.get(); }
    void RecreateBitmap();
    void RefreshBitmap() { RecreateBitmap(); }

protected:
    void Paint() override;
    void changeEvent(QEvent* event) override;

private:
    void invalidate() { update(); }
    // n nested rings just inside r, left and top in the top colour, right and bottom in the
    // bottom colour; r shrinks by n.
    void frame3D(QPainter& p, vcl::TRect& r, vcl::TColor top, vcl::TColor bottom, int n);

    vcl::TAlignment m_alignment = vcl::taCenter;
    TTextStyle m_textStyle = tsRaised;
    vcl::TPanelBevel m_bevelInner = vcl::bvNone;
    vcl::TPanelBevel m_bevelOuter = vcl::bvRaised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    vcl::TBorderStyle m_borderStyle = vcl::bsNone;
    QString m_caption;
    vcl::TColor m_color = vcl::clBtnFace;
    vcl::TColor m_fontColor = vcl::clWindowText;
    std::unique_ptr<vcl::TBitmap> m_bitmap;
    std::unique_ptr<vcl::TPicture> m_picture;
};

} // namespace components
