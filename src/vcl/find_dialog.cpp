/*
 * Builds the find dialog's controls and turns them into TFindOptions and back. The constructor
 * wires the signals through Connect, so an exception raised in a handler ends in Guard. SetOptions
 * spreads a set of flags over the controls and keeps only the hide flags in m_hidden; Options puts
 * those together with what the controls show now. The dialog does no searching: a click on the
 * find button calls OnFind, whose owner reads FindText and Options.
 */
#include "find_dialog.h"

#include "guard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vcl {

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    eFindText = new QLineEdit(this);
    eFindText->setObjectName(QStringLiteral("eFindText"));
    label->setBuddy(eFindText);

    cbWholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));

    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    direction->setObjectName(QStringLiteral("gbDirection"));
    // Both radio buttons have the group box as parent, which is what makes them exclude each
    // other.
    rbUp = new QRadioButton(QStringLiteral("&Up"), direction);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    rbDown = new QRadioButton(QStringLiteral("&Down"), direction);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    rbDown->setChecked(true);
    auto* dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(rbUp);
    dirLayout->addWidget(rbDown);

    btnFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setDefault(true);
    // The field starts empty, so the button starts disabled; from here on textChanged keeps it in
    // step, also when SetFindText changes the text.
    btnFindNext->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(eFindText, 0, 1, 1, 2);
    grid->addWidget(btnFindNext, 0, 3);
    grid->addWidget(cbWholeWord, 1, 0, 1, 2);
    grid->addWidget(btnCancel, 1, 3);
    grid->addWidget(cbMatchCase, 2, 0, 1, 2);
    grid->addWidget(direction, 1, 2, 2, 1);

    Connect(eFindText, &QLineEdit::textChanged, this,
            [this](const QString& text) { btnFindNext->setEnabled(!text.isEmpty()); });
    Connect(btnFindNext, &QPushButton::clicked, this, [this] {
        // An unset OnFind is skipped, since calling an empty std::function raises an exception.
        if (OnFind)
            OnFind();
    });
    Connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TFindOptions TFindDialog::Options() const
{
    TFindOptions options = m_hidden;
    if (rbDown->isChecked())
        options |= frDown;
    if (cbMatchCase->isChecked())
        options |= frMatchCase;
    if (cbWholeWord->isChecked())
        options |= frWholeWord;
    return options;
}

void TFindDialog::SetOptions(TFindOptions options)
{
    // Only the hide flags need storing, as no control can give them back. For example, 0x101
    // (frDown and frHideMatchCase) leaves 0x100 here, and Options adds 0x1 from rbDown.
    m_hidden = options & (frHideMatchCase | frHideWholeWord | frHideUpDown);
    rbDown->setChecked(options.testFlag(frDown));
    // Qt ignores unchecking the checked button of an exclusive group, so when frDown is missing it
    // is this line that moves the choice to Up and clears rbDown.
    rbUp->setChecked(!options.testFlag(frDown));
    cbMatchCase->setChecked(options.testFlag(frMatchCase));
    cbWholeWord->setChecked(options.testFlag(frWholeWord));
    // Hiding a box does not clear it: a hidden choice is still reported by Options.
    cbMatchCase->setVisible(!options.testFlag(frHideMatchCase));
    cbWholeWord->setVisible(!options.testFlag(frHideWholeWord));
    // The parent is the group box, so its frame and title go together with both buttons.
    rbUp->parentWidget()->setVisible(!options.testFlag(frHideUpDown));
}

QString TFindDialog::FindText() const { return eFindText->text(); }

void TFindDialog::SetFindText(const QString& text) { eFindText->setText(text); }

void TFindDialog::Execute()
{
    show();
    raise();
    activateWindow();
    eFindText->setFocus();
}

} // namespace vcl
