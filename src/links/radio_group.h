#pragma once
// The class library's radio group: a framed group of choices, one of them chosen, known by its
// position (ItemIndex).
#include <QGroupBox>
#include <QStringList>

#include <vector>

class QRadioButton;

namespace links {

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const; // -1 when nothing is chosen
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return m_buttons.at(std::size_t(index)); }

private:
    std::vector<QRadioButton*> m_buttons;
};

} // namespace links
