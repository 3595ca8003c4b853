#pragma once
// TElasticPanel: a panel that scales the place and size of every control on it by the change of
// its own size, horizontally, vertically or both. Its children are placed by hand (no layout).
#include <QFrame>

#include <cstdint>

namespace components {

class TElasticPanel : public QFrame {
    Q_OBJECT
public:
    explicit TElasticPanel(QWidget* parent = nullptr);

    bool ElasticHorizontal = true; // scale the children's left and width
    bool ElasticVertical = true;   // scale the children's top and height

    // What a size notice does: the first only records the size, each later one scales the
    // children by the change since the one before.
    void RescaleChildren();

    bool Initialized() const { return m_initialized; }

    // The factor new ÷ old as the panel holds it: rounded to a 40-bit mantissa.
    static double Factor(int now, int before);
    // f × v to the nearest integer, a half to the even one.
    static int Scale(double f, int v);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int16_t m_oldWidth;
    int16_t m_oldHeight;
    bool m_initialized = false;
};

} // namespace components
