#pragma once
// The transfer dialog: the remote target of the current page, proposed from the configured
// remote folder or from the page's entry in the FTP history.
#include <QDialog>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace app {

class TfrmftpDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmftpDlg(QWidget* parent = nullptr);
    ~TfrmftpDlg() override;

    // Prepares the dialog for the current page; runs when the dialog is first shown.
    void FormActivate();
    // Stores the target in the history as the rules say, writes the configuration and then starts
    // the FTP program; the dialog then closes. A target that carries a login is refused.
    void OKBtnClick();

    QString DefaultRemote;

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbFtpLoc = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_activated = false;
};

// Set while the transfer dialog exists.
extern TfrmftpDlg* frmftpDlg;

// The default remote target: the remote folder, a "/" unless it ends in "/" or ":", the page
// file's name part (percent-encoded after a "scheme://" folder), and "l" when trail is on.
QString DefaultRemoteTarget(const QString& remoteDir, const QString& pageFile, bool trail);

// True when a remote target names a login: "scheme://user[:password]@host/..." or "user@host:/dir".
bool CarriesLogin(const QString& target);

// Shows why a target that carries a login is not taken, and says whether it was refused.
bool RefusedForLogin(const QString& target);

} // namespace app
