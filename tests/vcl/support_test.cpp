// The shared test helpers, tested where they could hide a fault.
#include "support/modal.h"
#include "support/program_folder.h"
#include "vcl/application.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

TEST(WhenModal, ActsOnModalWindowsInTurn)
{
    QDialog outer;
    outer.setObjectName("outer");
    QDialog inner(&outer);
    inner.setObjectName("inner");
    QStringList seen;
    // Neither Accepted (1) nor Rejected (0), so a result that was never stored cannot pass.
    int innerResult = -1;
    // The action runs while outer.exec() is still on the stack, and inner.exec() nests another
    // event loop inside it. The inner dialog must close before the action can go on to reject the
    // outer one.
    support::WhenModal first([&](QWidget* w) {
        seen.append(w->objectName());
        // A window opened from the action is the next one's to handle.
        support::WhenModal second([&](QWidget* w2) {
            seen.append(w2->objectName());
            static_cast<QDialog*>(w2)->accept();
        });
        innerResult = inner.exec();
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(outer.exec(), QDialog::Rejected);
    EXPECT_EQ(innerResult, QDialog::Accepted);
    EXPECT_EQ(seen, QStringList({"outer", "inner"}));
    // The helper remembers the window it acted on, not the one opened from within its action.
    EXPECT_EQ(first.Window(), &outer);
}

TEST(WhenModal, SuccessiveWindowsGoToSuccessiveActions)
{
    QDialog a, b;
    a.setObjectName("a");
    b.setObjectName("b");
    QStringList seen;
    auto accept = [&](QWidget* w) {
        seen.append(w->objectName());
        static_cast<QDialog*>(w)->accept();
    };
    // Both wait at the same time and share one action, so the list shows that each dialog is
    // handled once, not which helper took it.
    support::WhenModal first(accept), second(accept);
    a.exec();
    b.exec();
    EXPECT_EQ(seen, QStringList({"a", "b"}));
}

TEST(WhenModal, FailsInsteadOfHanging)
{
    // Nothing opens here, so the test runs an event loop itself for 200 ms, well past the limit of
    // 50 ms, to give the helper time to report.
    EXPECT_NONFATAL_FAILURE(
        {
            support::WhenModal never([](QWidget*) {}, 50);
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
        },
        "no modal window appeared within 50 ms");
    // The action leaves the dialog open, so exec() returns only because the helper ends it.
    EXPECT_NONFATAL_FAILURE(
        {
            QDialog stubborn;
            stubborn.setObjectName("stubborn");
            support::WhenModal ignore([](QWidget*) {}, 50);
            EXPECT_EQ(stubborn.exec(), QDialog::Rejected);
        },
        "stubborn stayed open");
}

TEST(ProgramFolder, FreshFolderWithDatabaseAndHelpButNoIni)
{
    // Kept for the end, since the folder object changes the name for the whole process and must
    // put it back.
    const QString before = vcl::Application.ExeName();
    QString dir;
    {
        support::ProgramFolder folder;
        dir = folder.Dir();
        EXPECT_EQ(vcl::Application.ExeName(), dir + "VORNALIS");
        EXPECT_EQ(vcl::Application.ExeDir(), dir);
        QFile shipped(VORNALIS_SHIPPED_DB), copy(folder.Database());
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), shipped.readAll());
        EXPECT_TRUE(QFileInfo(folder.Database()).isWritable());
        EXPECT_TRUE(QFile::exists(dir + "VORNALIS.html"));
        EXPECT_FALSE(QFile::exists(folder.IniFile()));
    }
    EXPECT_EQ(vcl::Application.ExeName(), before);
    EXPECT_FALSE(QFileInfo::exists(dir));
}

} // namespace
