#pragma once
// The working-folder dialog: a folder list driving a file list, and a chooser of the file-system
// roots and mounted volumes driving the folder list.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace app {

class TdlgWork : public QDialog {
    Q_OBJECT
public:
    explicit TdlgWork(QWidget* parent = nullptr);

    // Puts the folder list's current folder into the preferences dialog's working folder.
    void OKBtnClick();

    // The folder list's current folder, as it gives it (absolute, no trailing "/" but for "/").
    QString Directory() const { return m_dir; }
    // Makes folder the current one; false (nothing changes) when it cannot be read.
    bool SetDirectory(const QString& folder);

    QListWidget* FileListBox1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QLabel* Folder = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDrives();
    void folderActivated(QListWidgetItem* item);
    void driveChosen(int index);

    QString m_dir;
};

} // namespace app
