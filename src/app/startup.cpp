#include "startup.h"

#include "main_window.h"
#include "components/fxgraphic.h"
#include "splash.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"
#include "win/instance.h"

#include <QCoreApplication>

namespace app {

int RunProgram(int argc, char** argv)
{
    vcl::TGuardedApplication qapp(argc, argv);
    components::InitFxImage();
    vcl::Application.SetExeName(QCoreApplication::applicationFilePath());
    // The previous-instance handle that the main window's guard looks at.
    win::StartInstance(vcl::Application.ExeDir());
    vcl::Application.SetTitle(QStringLiteral("Vornalis"));

    auto* splash = new TfrmSplash();
    splash->show();
    splash->raise();
    splash->repaint();
    QCoreApplication::processEvents();

    auto* main = new TfrmMain();
    vcl::Application.MainForm = main;

    splash->hide();
    delete splash;

    main->CaptionPrefix = QStringLiteral("Vornalis - ");
    main->show();
    return qapp.exec();
}

} // namespace app
