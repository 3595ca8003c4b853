#pragma once
// The preferences dialog: the configuration record on three pages.
#include "vcl/dialogs.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace app {

class TdlgOptions : public QDialog {
    Q_OBJECT
public:
    explicit TdlgOptions(QWidget* parent = nullptr);
    ~TdlgOptions() override;

    // Shows "User info"; runs when the dialog opens and whenever the focus comes back into the
    // notebook from one of the three buttons. The fields are filled from the configuration when
    // the dialog opens only, so what the user typed or picked stays until OK or Cancel.
    void TabbedNoteBookEnter();
    // Stores the fields, writes the configuration and lets the main window choose its preview
    // button; the dialog then closes.
    void OKBtnClick();
    void SpeedBrowserClick();
    void SpeedFtpClick();
    void SpeedWorkClick();

    QTabWidget* TabbedNoteBook = nullptr;
    QLineEdit* Name = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* Browser = nullptr;
    QLineEdit* Ftp = nullptr;
    QLineEdit* WorkDir = nullptr;
    QLineEdit* RemoteDir = nullptr;
    QLineEdit* BackGround = nullptr;
    QLineEdit* BGColor = nullptr;
    QCheckBox* chkTrail = nullptr;
    QToolButton* SpeedBrowser = nullptr;
    QToolButton* SpeedFtp = nullptr;
    QToolButton* SpeedWork = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;

    vcl::TOpenDialog OpenDialog1{QStringLiteral("OpenDialog1")};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusMoved(QWidget* now);
    void focusSettled();
    void browseProgram(const QString& title, QLineEdit* edit);

    QPointer<QWidget> m_lastFocus; // the last of this dialog's widgets that had the focus
    bool m_shown = false;
    bool m_loaded = false;
};

// Set while the preferences dialog exists.
extern TdlgOptions* dlgOptions;

} // namespace app
