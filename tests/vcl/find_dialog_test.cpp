/*
 * Takes one find dialog through a full use: options are set, the dialog is shown, text is typed
 * and its buttons are clicked, while a handler records the text it reads back at each search.
 */
#include "vcl/find_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(FindDialogTest, ModelessWithDownPresetAndFindNextRaisingEachTime)
{
    QWidget owner;
    vcl::TFindDialog dlg(&owner);
    dlg.SetOptions(vcl::frDown | vcl::frHideMatchCase | vcl::frHideWholeWord);
    int finds = 0;
    QStringList seen;
    dlg.OnFind = [&] {
        ++finds;
        seen << dlg.FindText();
    };
    dlg.Execute();
    EXPECT_FALSE(dlg.isModal());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.cbMatchCase->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.cbWholeWord->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.rbDown->isChecked());
    // Nothing to find yet.
    EXPECT_FALSE(dlg.btnFindNext->isEnabled());

    QTest::keyClicks(dlg.eFindText, QStringLiteral("page"));
    dlg.btnFindNext->click();
    dlg.btnFindNext->click();
    EXPECT_EQ(finds, 2);
    EXPECT_EQ(seen, (QStringList{"page", "page"}));
    EXPECT_TRUE(dlg.Options().testFlag(vcl::frDown));

    // Options() is asked again with no click on a push button in between, so the flag has to
    // follow the radio button at once.
    dlg.rbUp->setChecked(true);
    EXPECT_FALSE(dlg.Options().testFlag(vcl::frDown));
    // The hidden choices stay hidden in the options a handler reads.
    EXPECT_TRUE(dlg.Options().testFlag(vcl::frHideMatchCase));

    dlg.btnCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    // Cancel closes the dialog without starting a search, so the count stays at the two clicks.
    EXPECT_EQ(finds, 2);
}

} // namespace
