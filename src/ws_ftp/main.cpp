// ws_ftp.exe: uploads a page for the main program's transfer command.
//   ws_ftp.exe [--quiet] local:<file> <remote target>
// The outcome goes to stdout or stderr with the exit code. With a display and without --quiet,
// a window shows the transfer as well (transfer_window.h).
#include "transfer_window.h"
#include "upload.h"

#include <curl/curl.h>

#include <QApplication>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// A window can be seen: a display is there and Qt is not told to draw off screen.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

ws_ftp::Result runInWindow(int& argc, char** argv, const std::vector<std::string>& args)
{
    QApplication app(argc, argv);
    const QString file = !args.empty() && args[0].rfind("local:", 0) == 0 ? QString::fromLocal8Bit(args[0].substr(6)) : QString();
    const QString target = args.size() > 1 ? QString::fromLocal8Bit(args[1]) : QString();
    ws_ftp::TransferWindow window(file, target);
    // Started minimised (the show command the starting program passes on), the window stays an
    // icon while it sends and comes up only for a failure.
    const QByteArray show = qgetenv("VORNALIS_SHOW_COMMAND");
    if (show == "2" || show == "7")
        window.showMinimized();
    else
        window.show();

    std::atomic<bool> stop{false};
    ws_ftp::Result result;
    std::thread worker([&] {
        long long shown = -1;
        result = ws_ftp::Run(args, [&](long long sent, long long total) {
            if (sent != shown) {
                shown = sent;
                QMetaObject::invokeMethod(&window, [&window, sent, total] { window.SetProgress(sent, total); }, Qt::QueuedConnection);
            }
            return !stop.load();
        });
        const bool ok = result.exitCode == 0;
        const QString reason = QString::fromLocal8Bit(result.message);
        QMetaObject::invokeMethod(&window, [&window, ok, reason] { window.Finish(ok, reason); }, Qt::QueuedConnection);
    });
    // Runs until the window closes: by itself after a success, by the user after a failure or,
    // while it sends, to stop the upload.
    app.exec();
    stop = true;
    worker.join();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool quiet = !args.empty() && args[0] == "--quiet";
    if (quiet)
        args.erase(args.begin());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const ws_ftp::Result result = quiet || !displayAvailable() ? ws_ftp::Run(args) : runInWindow(argc, argv, args);
    std::fprintf(result.exitCode == 0 ? stdout : stderr, "ws_ftp.exe: %s\n", result.message.c_str());
    curl_global_cleanup();
    return result.exitCode;
}
