#pragma once
// The data navigator: a row of buttons that move through a data source's dataset and insert,
// delete, edit, store, cancel and re-read its rows. Each button is enabled by the dataset's
// state and position.
#include "db/datasource.h"

#include <QFlags>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QToolButton;

namespace dbctrls {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
inline constexpr int NavigateBtnCount = 10;

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const;

    // The buttons shown, left to right in the order of TNavigateBtn.
    void SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons);
    bool IsButtonVisible(TNavigateBtn button) const { return m_visible[button]; }
    // Hints by button, in the order of TNavigateBtn; a missing or empty entry keeps the default.
    void SetHints(const QStringList& hints);
    QString Hint(TNavigateBtn button) const;
    // Delete asks "Delete record?" (OK, Cancel) first.
    bool ConfirmDelete = true;

    QToolButton* Button(TNavigateBtn button) const { return m_buttons[button]; }
    // What a click on the button does.
    void BtnClick(TNavigateBtn button);
    // Told after a button's action ran.
    std::function<void(TNavigateBtn)> OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Link;
    friend class Link;

    void updateButtons();
    void arrange();

    std::unique_ptr<Link> m_link;
    std::array<QToolButton*, NavigateBtnCount> m_buttons{};
    std::array<bool, NavigateBtnCount> m_visible{};
    std::array<QString, NavigateBtnCount> m_hints;
};

} // namespace dbctrls
