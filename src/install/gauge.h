#pragma once
// The class library's gauge: a bar that shows Progress out of MaxValue, here as a vertical bar
// that grows from the bottom, without text or border.
#include <QColor>
#include <QWidget>

namespace install {

class TGauge : public QWidget {
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);

    int Progress() const { return m_progress; }
    // A progress above the maximum is held at the maximum, so the bar stays full.
    void SetProgress(int value);
    int MaxValue() const { return m_max; }
    void SetMaxValue(int value);
    // The share of the bar that is filled, 0 to 1.
    double PercentDone() const;

    QColor ForeColor{Qt::gray};
    QColor BackColor{Qt::lightGray};

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_progress = 0;
    int m_max = 100;
};

} // namespace install
