#include "install/install_paths.h"

#include <gtest/gtest.h>

namespace {

using install::ExpandDestDir;
using install::RemoveBackslash;

TEST(InstallPaths, RemoveBackslashTakesOneTrailingSeparator)
{
    const std::pair<QString, QString> cases[] = {
        {"/opt/app/", "/opt/app"}, {"/", ""}, {"", ""}, {"/opt/app//", "/opt/app/"}, {"/opt/app", "/opt/app"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RemoveBackslash(in), out) << in.toStdString();
}

TEST(InstallPaths, ExpandDestDirReplacesOnlyALeadingPercent)
{
    const std::pair<QString, QString> cases[] = {
        {"%", "/opt/app"},
        {"%/system", "/opt/app/system"},
        {"%SUB", "/opt/appSUB"},
        {"", ""},
        {"/x/%/y", "/x/%/y"},
        {"%/VORNALIS,Vornalis,%/icon.png", "/opt/app/VORNALIS,Vornalis,%/icon.png"},
    };
    for (const auto& [in, out] : cases) {
        QString path = in;
        ExpandDestDir(path, "/opt/app");
        EXPECT_EQ(path, out) << in.toStdString();
    }
    // A long destination is used whole: cut short, it would name another folder.
    QString path = "%/system";
    ExpandDestDir(path, QString(300, u'd'));
    EXPECT_EQ(path, QString(300, u'd') + "/system");
}

} // namespace
