/*
 * Sets the application's name, title and help file, shows the backdrop maximized as main form and
 * runs the message loop until that form is destroyed.
 */
#include "install_program.h"

#include "back_form.h"
#include "vcl/application.h"
#include "vcl/guard.h"

#include <QCoreApplication>

namespace install {

int RunInstaller(int argc, char** argv)
{
    vcl::TGuardedApplication qapp(argc, argv);
    vcl::Application.SetExeName(QCoreApplication::applicationFilePath());
    vcl::Application.SetTitle(QStringLiteral("Install"));
    vcl::Application.HelpFile = vcl::Application.ExeDir() + QStringLiteral("Install.hlp");
    auto* back = new TfrmBack();
    vcl::Application.MainForm = back;
    // Closing the main form ends the message loop.
    QObject::connect(back, &QObject::destroyed, &qapp, [] {
        // Cleared before quitting, so MainForm does not go on pointing at the destroyed form.
        vcl::Application.MainForm = nullptr;
        QCoreApplication::quit();
    });
    back->showMaximized();
    qapp.exec();
    return 0;
}

} // namespace install
