// A copy of a program that carries the single-instance guard, for the guard's tests: each run is
// one real process on a program folder. It reports on stdout what it shows and what happens to
// its window, and ends when its stdin closes (or after a minute, so that it never lingers).
//
//   oneinst_probe FOLDER [--display] [--message TEXT] [--activate] [--keep] [--minimized]
#include "components/oneinst.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "win/instance.h"

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class PrintingDialogs : public vcl::Dialogs {
public:
    int ShowMessageBox(const vcl::MessageRequest& request) override
    {
        say(QStringLiteral("MESSAGE ") + request.Caption + QLatin1Char('|') + request.Text);
        return vcl::mrOk;
    }
    vcl::FileAnswer ShowFileDialog(const vcl::FileRequest&) override { return {}; }
};

class Watch : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::WindowStateChange)
            say(w->isMinimized() ? QStringLiteral("STATE minimized") : QStringLiteral("STATE normal"));
        else if (e->type() == QEvent::WindowActivate)
            say(QStringLiteral("ACTIVE"));
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    PrintingDialogs dialogs;
    vcl::SetDialogs(&dialogs);
    vcl::Application.SetExeName(args[1] + QStringLiteral("/VORNALIS"));
    win::StartInstance(vcl::Application.ExeDir());

    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    vcl::Application.MainForm = &main;
    if (args.contains(QStringLiteral("--minimized")))
        main.showMinimized();
    else
        main.show();
    other.show();
    other.activateWindow();
    app.processEvents();

    components::TOneInstance guard(&main);
    guard.DisplayMessage = args.contains(QStringLiteral("--display"));
    guard.ActivatePrevious = args.contains(QStringLiteral("--activate"));
    const int m = args.indexOf(QStringLiteral("--message"));
    if (m > 0 && m + 1 < args.size())
        guard.DuplicateMessage = args[m + 1];
    if (args.contains(QStringLiteral("--keep")))
        guard.OnSecondInst = [](QObject*, bool& abort) {
            say(QStringLiteral("HANDLER"));
            abort = false;
        };
    guard.Loaded();
    say(QStringLiteral("RUNNING"));

    Watch watch;
    main.installEventFilter(&watch);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
