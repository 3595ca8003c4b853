// The main() of every test executable: a C UTF-8 locale, Qt's offscreen platform, the guarded
// application, and a fresh scripted dialogs service for each test.
#include "scripted.h"

#include "vcl/application.h"
#include "vcl/guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace support {

namespace {

std::unique_ptr<vcl::ScriptedDialogs> current;

class FreshDialogs : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        current = std::make_unique<vcl::ScriptedDialogs>();
        // A box or dialog the test did not script fails the test that showed it.
        current->OnUnexpected = [](const QString& what) { ADD_FAILURE() << "Unexpected " << what.toStdString(); };
        vcl::SetDialogs(current.get());
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        vcl::Application.ReleaseWindows();
        vcl::Application.MainForm = nullptr;
        vcl::Application.HelpFile.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vcl::SetDialogs(nullptr);
        current.reset();
    }
};

} // namespace

vcl::ScriptedDialogs& Scripted()
{
    return *current;
}

} // namespace support

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    vcl::TGuardedApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new support::FreshDialogs);
    return RUN_ALL_TESTS();
}
