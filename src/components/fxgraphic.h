#pragma once
// TFXGraphic: a window-less control that puts a picture on screen through the transition painter
// PaintEffect, box by box in one of 42 orders.
#include "vcl/graphics.h"

#include <QWidget>

#include <cstdint>

namespace components {

inline constexpr int FxEffectCount = 42;
// The effects' names, by number.
extern const char* const FxEffectNames[FxEffectCount];

// Copies the clip rectangle of source onto dest by the effect's order of boxes of boxWidth
// pixels. Returns how many boxes a closing pass copied that the effect's own order left out, so
// that the whole picture always arrives.
int PaintEffect(std::uint8_t effect, vcl::TCanvas& source, vcl::TCanvas& dest, std::uint8_t boxWidth);

// Seeds the pseudo-random generator of the random effects from the time of day; run once at
// start-up.
void InitFxImage();

class TFXGraphic : public QWidget {
    Q_OBJECT
public:
    explicit TFXGraphic(QWidget* owner = nullptr);
    ~TFXGraphic() override;

    std::uint8_t Effect() const { return m_effect; }
    // Above 41 is stored as 41; no repaint.
    void SetEffect(std::uint8_t value);
    std::uint8_t BoxWidth() const { return m_boxWidth; }
    // Below 2 is stored as 2; no repaint.
    void SetBoxWidth(std::uint8_t value);

    // Takes the canvas of Picture's bitmap as the source (none without one) and the control's own
    // canvas as the destination; called whenever Picture gets a new graphic.
    void UpdateCanvases();

    // Held and freed by the descendant that supplies the picture; none in a bare TFXGraphic.
    vcl::TPicture* Picture = nullptr;
    vcl::TCanvas* SourceCanvas = nullptr;
    vcl::TCanvas* DestCanvas = nullptr;

protected:
    // Runs inside the paint event, with DestCanvas drawing on the control.
    virtual void Paint();
    void paintEvent(QPaintEvent* event) override;

private:
    vcl::TControlCanvas m_canvas;
    std::uint8_t m_boxWidth = 5;
    std::uint8_t m_effect = 0;
};

} // namespace components
