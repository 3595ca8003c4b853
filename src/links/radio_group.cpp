/*
 * Builds a framed column of radio buttons from a list of texts and translates between the checked
 * button and its position.
 */
#include "radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace links {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QGroupBox(caption, parent)
{
    auto* layout = new QVBoxLayout(this);
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        m_buttons.push_back(button);
        layout->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return int(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index outside the list, such as -1, is ignored and the present choice stays.
    if (index >= 0 && index < int(m_buttons.size()))
        m_buttons[std::size_t(index)]->setChecked(true);
}

} // namespace links
