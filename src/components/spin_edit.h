#pragma once
// A spin edit whose value may be limited to changes by its arrows (and the arrow keys).
#include <QSpinBox>

namespace components {

class TSpinEdit : public QSpinBox {
public:
    explicit TSpinEdit(QWidget* parent = nullptr);
    // Off: the text cannot be typed into; the arrows still step the value.
    void SetTypingAllowed(bool allowed);
};

} // namespace components
