#include "ws_ftp/transfer_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

TEST(TransferWindow, ShowsTheTransferAndClosesItselfOnSuccess)
{
    ws_ftp::TransferWindow w(QStringLiteral("/web/my page.htm"), QStringLiteral("ftp://host/dir/"));
    w.show();
    EXPECT_EQ(w.File->text(), QStringLiteral("/web/my page.htm"));
    EXPECT_EQ(w.Target->text(), QStringLiteral("ftp://host/dir/"));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("my page.htm")));
    w.SetProgress(500, 2000);
    EXPECT_EQ(w.Bar->value(), w.Bar->maximum() / 4);
    EXPECT_TRUE(w.Status->text().startsWith(QStringLiteral("500 of 2"))) << w.Status->text().toStdString();
    // A file past the bar's int range.
    w.SetProgress(3'000'000'000LL, 6'000'000'000LL);
    EXPECT_EQ(w.Bar->value(), w.Bar->maximum() / 2);
    EXPECT_FALSE(w.CloseBtn->isVisible());
    w.Finish(true, QStringLiteral("sent"));
    EXPECT_FALSE(w.isVisible());
}

TEST(TransferWindow, AFailureShowsItsReasonUntilTheUserClosesIt)
{
    ws_ftp::TransferWindow w(QStringLiteral("/web/page.htm"), QStringLiteral("ftp://host/page.html"));
    w.showMinimized();
    w.SetProgress(10, 100);
    const QString reason = QStringLiteral("login refused by host: check its entry in ~/.netrc");
    w.Finish(false, reason);
    w.SetProgress(20, 100); // nothing comes after the end
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.Reason->isVisible());
    EXPECT_EQ(w.Reason->text(), reason);
    EXPECT_FALSE(w.Bar->isVisible());
    ASSERT_TRUE(w.CloseBtn->isVisible());
    w.CloseBtn->click();
    EXPECT_FALSE(w.isVisible());
}

} // namespace
