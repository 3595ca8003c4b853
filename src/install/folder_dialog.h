#pragma once
// The folder dialog of the install dialog: a folder typed or picked from the folder list, whose
// drive box here offers the file-system roots and mounted volumes.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace install {

// Places a window in the middle of the screen.
void CenterOnScreen(QWidget* window);

// The class library's folder list: the current folder's ancestors and its sub-folders; a
// double-click (or Enter) on one makes it the current folder.
class TDirectoryListBox : public QWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    QString Directory() const { return m_directory; }
    // Changes the current folder and fills the list; emits Changed when it differs.
    void SetDirectory(const QString& dir);
    QListWidget* List() const { return m_list; }

signals:
    void Changed();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void open(QListWidgetItem* item);

    QListWidget* m_list;
    QString m_directory;
};

class TfrmFolder : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFolder(QWidget* parent = nullptr);
    ~TfrmFolder() override;

    QLabel* Label1;
    QLineEdit* eFolder;
    TDirectoryListBox* DirectoryListBox1;
    QComboBox* DriveComboBox1;
    QPushButton* btnOK;
    QPushButton* BitBtn2;

    void FormCreate();
    void DirectoryListBox1Change();
    void BitBtn2Click();

private:
    void driveChanged(int index);
};

inline TfrmFolder* frmFolder = nullptr;

} // namespace install
