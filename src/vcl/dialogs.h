#pragma once
// Message boxes, file dialogs and the folder dialog. Every one the program shows goes through the
// service dialogs(): by default Qt's dialogs (QtDialogs), in tests a scripted double that answers
// from a queue and records what was shown.
#include <QFlags>
#include <QString>
#include <QStringList>

namespace vcl {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes = 0x01,
    mbNo = 0x02,
    mbOK = 0x04,
    mbCancel = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// Windows-style MessageBox flags and results (the results equal the modal results).
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
inline constexpr unsigned MB_YESNOCANCEL = 0x03;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_RETRYCANCEL = 0x05;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum TOpenOption {
    ofReadOnly = 0x0001,
    ofOverwritePrompt = 0x0002,
    ofHideReadOnly = 0x0004,
    ofNoChangeDir = 0x0008,
    ofNoValidate = 0x0010,
    ofAllowMultiSelect = 0x0020,
    ofPathMustExist = 0x0040,
    ofFileMustExist = 0x0080,
    ofCreatePrompt = 0x0100,
    ofNoReadOnlyReturn = 0x0200,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

enum TFileDialogKind { fdOpen, fdSave, fdFolder };

struct MessageRequest {
    TMsgDlgType Type = mtCustom;
    QString Caption;
    QString Text;
    TMsgDlgButtons Buttons = mbOK;
    int HelpCtx = 0;
};

struct FileRequest {
    TFileDialogKind Kind = fdOpen;
    QString Name; // the dialog component's name
    QString Title;
    QString Filter; // "Text(*.txt)|*.txt|All files(*.*)|*.*"
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    TOpenOptions Options;
    bool AllowCreate = true; // the dialog offers to make new folders
    int HelpCtx = 0;         // not 0: a Help button (and F1) opens this help topic
};

struct FileAnswer {
    bool Accepted = false;
    QString FileName; // a folder for fdFolder
    int FilterIndex = 1;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows the box and returns the modal result of the button chosen.
    virtual int ShowMessageBox(const MessageRequest& request) = 0;
    virtual FileAnswer ShowFileDialog(const FileRequest& request) = 0;

    // The class library's message dialog: the type's caption ("Warning", "Error", "Information",
    // "Confirm"; a custom box has the plain caption).
    int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
    // The plain box with OK.
    void ShowMessage(const QString& msg);
    // The Windows message box: buttons and icon from flags; returns IDOK ... IDNO.
    int MessageBox(const QString& text, const QString& caption, unsigned flags);
};

// The service in use; QtDialogs unless SetDialogs installed another.
Dialogs& dialogs();
// Installs a service (not owned); nullptr goes back to Qt's dialogs.
void SetDialogs(Dialogs* service);

inline int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0)
{
    return dialogs().MessageDlg(msg, type, buttons, helpCtx);
}
inline void ShowMessage(const QString& msg)
{
    dialogs().ShowMessage(msg);
}
inline int MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    return dialogs().MessageBox(text, caption, flags);
}

// Caption of a message dialog of the type.
QString MsgDlgCaption(TMsgDlgType type);
// Caption of the plain box: the application's title or the running program file's name
// (TApplication::PlainBoxCaption).
QString PlainCaption();

// The class library's filter "Html(*.htm;*.html)|*.htm;*.html|All files(*.*)|*.*" as Qt name
// filters: "Html (*.htm *.html)", "All files (*)". "*.*" becomes "*", which matches every file
// as it does on Windows.
QStringList QtNameFilters(const QString& filter);

// The class library's open and save dialog components; Execute asks the service and on OK keeps
// the chosen FileName and FilterIndex.
class TOpenDialog {
public:
    explicit TOpenDialog(QString name = QString()) : TOpenDialog(fdOpen, std::move(name)) {}
    virtual ~TOpenDialog() = default;

    bool Execute();

    QString Name;
    QString Title;
    QString DefaultExt;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
    TOpenOptions Options;

protected:
    TOpenDialog(TFileDialogKind kind, QString name) : Name(std::move(name)), m_kind(kind) {}

private:
    TFileDialogKind m_kind;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(QString name = QString()) : TOpenDialog(fdSave, std::move(name)) {}
};

// The folder dialog: starts at dir and on OK sets dir to the folder chosen.
bool SelectDirectory(QString& dir, const QString& title = QString());

// The class library's folder selection with its options: new folders are offered only with
// sdAllowCreate; a help context not 0 gives the dialog its help.
enum TSelectDirOpt { sdAllowCreate = 0x1 };
Q_DECLARE_FLAGS(TSelectDirOpts, TSelectDirOpt)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSelectDirOpts)
bool SelectDirectory(QString& dir, TSelectDirOpts options, int helpCtx);

// Qt's message boxes and file dialogs.
class QtDialogs : public Dialogs {
public:
    int ShowMessageBox(const MessageRequest& request) override;
    FileAnswer ShowFileDialog(const FileRequest& request) override;
};

} // namespace vcl
