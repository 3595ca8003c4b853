#pragma once
// The window in which ws_ftp.exe shows its transfer: the file, the target and the progress while
// it sends; on failure the one-line reason until the user closes it; on success it closes itself.
// Closed while it sends, it ends the program, which then stops the upload.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ws_ftp {

class TransferWindow : public QWidget {
public:
    TransferWindow(const QString& file, const QString& target);

    // The bytes sent so far of total (0 while the size is not known).
    void SetProgress(qint64 sent, qint64 total);
    // The upload ended: on success the window closes; otherwise it shows the reason.
    void Finish(bool ok, const QString& reason);

    QLabel* File = nullptr;
    QLabel* Target = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* Status = nullptr;
    QLabel* Reason = nullptr;
    QPushButton* CloseBtn = nullptr;

private:
    bool m_finished = false;
};

} // namespace ws_ftp
