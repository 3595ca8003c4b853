#pragma once
// The application object: title, the program's own path, the help window, the default exception
// handler and the screen cursor.
#include <QPointer>
#include <QString>
#include <Qt>

#include <exception>

class QTextBrowser;
class QWidget;

namespace vcl {

class TApplication {
public:
    const QString& Title() const { return m_title; }
    // Also names the QApplication, when there is one.
    void SetTitle(const QString& title);
    // The plain message box is captioned with the title; otherwise (the installer) with the
    // program file's name.
    bool TitleOnBoxes = false;
    QString PlainBoxCaption() const;

    // Absolute path of the running program file; tests place it with SetExeName.
    QString ExeName() const;
    void SetExeName(const QString& path);
    // The program's folder, with a trailing "/".
    QString ExeDir() const;

    // Path of the ".HLP" help file; HelpContext shows the ".html" file beside it.
    QString HelpFile;
    QWidget* MainForm = nullptr;

    // Shows the help window at the topic of the context (the anchor "context-<n>"). False when no
    // help file is set; raises EInOutError when the HTML help file is missing.
    bool HelpContext(int context);
    // The help window, once HelpContext has opened it.
    QTextBrowser* HelpWindow() const;
    // Path of the HTML file that stands for HelpFile.
    QString HelpHtmlFile() const;

    // The default exception handler: an error box with the message; an EAbort shows nothing.
    void HandleException(const std::exception& e);

    // Lets waiting messages through.
    void ProcessMessages();
    // Ends the message loop.
    void Terminate();
    bool Terminated() const { return m_terminated; }

    // Closes the windows the application object made; done before QApplication ends.
    void ReleaseWindows();

private:
    QString m_title;
    QString m_exeName;
    QPointer<QTextBrowser> m_help;
    bool m_terminated = false;
};

inline TApplication Application;

// The hourglass (or another shape) for the life of the object, restored on every way out.
// Scopes nest: the innermost shape shows.
class TCursorScope {
public:
    explicit TCursorScope(Qt::CursorShape shape = Qt::WaitCursor);
    ~TCursorScope();
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;

private:
    bool m_set = false;
};

} // namespace vcl
