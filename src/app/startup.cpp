#include "startup.h"

#include "main_window.h"
#include "components/fxgraphic.h"
#include "splash.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"
#include "win/instance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

namespace app {

int RunProgram(int argc, char** argv)
{
    vcl::TGuardedApplication qapp(argc, argv);
    components::InitFxImage();
    vcl::Application.SetExeName(QCoreApplication::applicationFilePath());
    // The previous-instance handle that the main window's guard looks at.
    win::StartInstance(vcl::Application.ExeDir());
    return RunMainWindow();
}

int RunMainWindow()
{
    vcl::Application.SetTitle(QStringLiteral("Vornalis"));
    vcl::Application.TitleOnBoxes = true;

    auto* splash = new TfrmSplash();
    splash->show();
    splash->raise();
    splash->repaint();
    QCoreApplication::processEvents();

    QPointer<TfrmMain> main = new TfrmMain();
    vcl::Application.MainForm = main;
    // The program ends when its main window goes, also when a box shown while it went (an ini
    // file that cannot be written) took the loop's own ending.
    QObject::connect(main, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });

    splash->hide();
    delete splash;

    main->CaptionPrefix = QStringLiteral("Vornalis - ");
    main->show();
    const int code = QApplication::exec();
    // A main window that the loop left behind is still destroyed, with its destruction handler.
    delete main.data();
    vcl::Application.MainForm = nullptr;
    return code;
}

} // namespace app
