#pragma once
// The class library's find dialog: modeless, a text to find, the direction and the match-case
// and whole-word choices (a form may hide either); every "Find Next" raises OnFind.
#include <QDialog>
#include <QFlags>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vcl {

enum TFindOption {
    frDown = 0x1,
    frMatchCase = 0x4,
    frWholeWord = 0x2,
    frHideMatchCase = 0x100,
    frHideWholeWord = 0x200,
    frHideUpDown = 0x400,
};
Q_DECLARE_FLAGS(TFindOptions, TFindOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFindOptions)

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    // The choices as they stand now; frDown, frMatchCase and frWholeWord follow the controls.
    TFindOptions Options() const;
    void SetOptions(TFindOptions options);
    QString FindText() const;
    void SetFindText(const QString& text);

    // Shows the dialog without blocking, or brings it to the front when it is open.
    void Execute();

    std::function<void()> OnFind;

    QLineEdit* eFindText;
    QRadioButton* rbUp;
    QRadioButton* rbDown;
    QCheckBox* cbMatchCase;
    QCheckBox* cbWholeWord;
    QPushButton* btnFindNext;
    QPushButton* btnCancel;

private:
    TFindOptions m_hidden;
};

} // namespace vcl
