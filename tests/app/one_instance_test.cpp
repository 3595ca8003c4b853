#include "app/main_window.h"
#include "support/program_folder.h"
#include "vcl/dialogs.h"
#include "win/instance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Writes every box to stderr, where the death test reads it, and answers OK.
class PrintingDialogs : public vcl::Dialogs {
public:
    int ShowMessageBox(const vcl::MessageRequest& r) override
    {
        std::fprintf(stderr, "box %s: %s\n", r.Caption.toUtf8().constData(), r.Text.toUtf8().constData());
        return vcl::mrOk;
    }
    vcl::FileAnswer ShowFileDialog(const vcl::FileRequest&) override { return {}; }
};

TEST(MainWindowOneInstance, SecondCopyEndsBeforeTheWindowIsBuilt)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    support::ProgramFolder folder;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // This process is the running copy; the forked child starts as the second one.
    ASSERT_EQ(win::StartInstance(folder.Dir()), 0);
    EXPECT_EXIT(
        {
            PrintingDialogs dialogs;
            vcl::SetDialogs(&dialogs);
            ASSERT_NE(win::StartInstance(folder.Dir()), 0);
            new app::TfrmMain();
            std::fprintf(stderr, "the main window was built\n");
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "^box Information: This Application is already running!\n$");
    // The running copy's own window is built as usual, and no ini file was written by the child.
    EXPECT_FALSE(QFile::exists(folder.IniFile()));
    auto* w = new app::TfrmMain();
    EXPECT_TRUE(QFile::exists(folder.IniFile()));
    delete w;
    win::EndInstance();
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
