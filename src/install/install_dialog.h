#pragma once
// The install dialog: names the product and the destination folder; Ok runs one installation
// from the script Install.ini beside the installer. However it closes, it closes the backdrop.
#include "win/ver.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace install {

class TProgMan;

// The version library as InstallFile calls it; tests put other answers in.
struct TVersionLibrary {
    std::function<uint16_t(uint16_t flags, const QString& fileName, const QString& winDir, const QString& appDir,
                           QString& curDir, uint16_t& curDirLen, QString& destDir, uint16_t& destDirLen)>
        FindFile = win::VerFindFile;
    std::function<uint32_t(uint16_t flags, const QString& srcFileName, const QString& destFileName,
                           const QString& srcDir, const QString& destDir, const QString& curDir, QString& tmpFile,
                           uint16_t& tmpFileLen)>
        InstallFile = win::VerInstallFile;
};

class TfrmInstall : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInstall(QWidget* parent = nullptr);
    ~TfrmInstall() override;

    QLabel* lHeading;
    QGroupBox* GroupBox1;
    QLabel* lDest;
    QToolButton* spFolder;
    QPushButton* BitBtnInstall;
    QPushButton* BitBtnCancel;
    QPushButton* HelpBtn;
    TProgMan* ProgMan;

    TVersionLibrary Ver;

    // Run state.
    QString IniName;
    bool BdeInstalled = false; // the engine's setup program ran in this run
    uint16_t ErrorCount = 0;

    void FormCreate();
    void FormClose();
    void spFolderClick();
    void BitBtnInstallClick();

    void DoInstall(QString source, QString destination);
    void CopyGroups(const QString& source, const QString& destination);
    void InstallGroupFiles(const QString& source, const QString& groupFolder, const QStringList& lines);
    void MakeProgramItems(const QString& source, const QString& destination);
    // Installs one file through the version library and logs the attempt (install_file.cpp).
    void InstallFile(const QString& source, const QString& name, const QString& destPath, int flag);

    // True while a run lets messages through; a second Ok press then does nothing.
    bool Running() const { return m_running; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The engine check and setup; false when the run is to end here.
    bool CheckEngine(const QString& source);
    QString ScriptPath(const QString& source) const;
    // One Abort, Retry or Ignore box of InstallFile, counted as an error: Ignore clears the
    // pass's result, Abort abandons the run, Retry leaves the result as it is.
    void askAbortRetryIgnore(const QString& text, const QString& abortReason, uint32_t& result);
    // An error box for a group command that failed, counted as an error.
    void groupCommandFailed(const QString& text);

    bool m_running = false;
};

// The install dialog while it exists.
inline TfrmInstall* frmInstall = nullptr;

// The install log beside the installer: its program path with ".log" as extension.
QString InstallLogPath();

// The destination as the run uses it: a leading "~" is the home folder, and a relative folder is
// taken from the current one.
QString ResolveDestination(const QString& folder);

// Sets the screen cursor while the run's hourglass is up (normal while a box is shown).
void SetScreenCursor(Qt::CursorShape shape);

} // namespace install
