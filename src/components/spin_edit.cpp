/*
 * Limits typing by making the line edit inside the spin box read-only.
 */
#include "spin_edit.h"

#include <QLineEdit>

namespace components {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {}

void TSpinEdit::SetTypingAllowed(bool allowed)
{
    lineEdit()->setReadOnly(!allowed);
}

} // namespace components
