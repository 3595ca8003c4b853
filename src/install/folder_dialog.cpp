/*
 * Lets the user pick a folder through a list, a text box and a drive box. TDirectoryListBox holds
 * the current folder and shows its ancestors and subfolders; SetDirectory is the one place that
 * changes it, emitting Changed. TfrmFolder copies the folder into eFolder on that signal, and a
 * choice in the drive box goes back through SetDirectory. FormCreate brings the text and drive
 * boxes in line at the start.
 */
#include "folder_dialog.h"

#include "vcl/guard.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>

namespace install {

namespace {

// Holds the item's full path; the visible text is indented and mostly a bare name, so it cannot be
// used to open the folder.
constexpr int kPathRole = Qt::UserRole;

} // namespace

void CenterOnScreen(QWidget* window)
{
    // Uses the window's current size, so the size must be set before the call. Without a screen
    // the window stays where it is.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        window->move(s->availableGeometry().center() - window->rect().center());
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this))
{
    m_list->setObjectName(QStringLiteral("DirectoryList"));
    vcl::Connect(m_list, &QListWidget::itemActivated, this, &TDirectoryListBox::open);
    // Changed is emitted here before anything can be connected to it, which is why TfrmFolder
    // reads the folder itself in FormCreate.
    SetDirectory(QDir::currentPath());
}

void TDirectoryListBox::resizeEvent(QResizeEvent*)
{
    m_list->setGeometry(rect());
}

void TDirectoryListBox::open(QListWidgetItem* item)
{
    // toString makes a separate string first, which matters because SetDirectory clears the list
    // and so deletes this item.
    if (item)
        SetDirectory(item->data(kPathRole).toString());
}

void TDirectoryListBox::SetDirectory(const QString& dir)
{
    // Relative and untidy paths are normalised so that the comparison with m_directory works:
    // /usr/../tmp becomes /tmp. An empty path means the working folder.
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon opened = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_list->clear();
    // The chain of folders down to the current one, each indented a step further.
    QStringList chain;
    // Climbs until cdUp fails, as it does at the root, putting each parent in front: /usr/lib
    // gives /, /usr, /usr/lib.
    for (QDir d(path);; ) {
        chain.prepend(d.absolutePath());
        if (!d.cdUp())
            break;
    }
    for (int i = 0; i < chain.size(); ++i) {
        // A root has an empty dirName, so the first entry shows its path instead.
        const QString name = i == 0 ? chain[i] : QDir(chain[i]).dirName();
        auto* item = new QListWidgetItem(opened, QString(i * 2, u' ') + name, m_list);
        item->setData(kPathRole, chain[i]);
    }
    // Only the chain is in the list so far, so its last row is the current folder. Subfolders
    // follow one step deeper: below /usr/lib they are indented by six spaces.
    m_list->setCurrentRow(int(chain.size()) - 1);
    const QStringList subs = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subs) {
        auto* item = new QListWidgetItem(closed, QString(int(chain.size()) * 2, u' ') + sub, m_list);
        item->setData(kPathRole, QDir(path).filePath(sub));
    }
    // The list is refilled even for the same folder, which picks up new subfolders, but Changed is
    // emitted only when the folder differs. m_directory is set first so that listeners read the
    // new one.
    if (path != m_directory) {
        m_directory = path;
        emit Changed();
    }
}

TfrmFolder::TfrmFolder(QWidget* parent) : QDialog(parent)
{
    frmFolder = this;
    setObjectName(QStringLiteral("frmFolder"));
    setWindowTitle(QStringLiteral("Select folder:"));
    // A dialog border: a close box and no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_DirIcon));
    setFixedSize(367, 303);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);

    Label1 = new QLabel(QStringLiteral("Folder:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 16);

    eFolder = new QLineEdit(this);
    eFolder->setObjectName(QStringLiteral("eFolder"));
    eFolder->setGeometry(16, 40, 209, 24);

    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(16, 80, 209, 169);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(16, 264, 209, 22);
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath()))
            roots.append(v.rootPath());
    roots.sort();
    for (const QString& r : roots)
        DriveComboBox1->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), r, r);

    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(264, 40, 89, 33);
    btnOK->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(264, 88, 89, 33);
    // Keeps OK the default button even while Cancel has the focus.
    BitBtn2->setAutoDefault(false);

    vcl::Connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    vcl::Connect(BitBtn2, &QPushButton::clicked, this, &TfrmFolder::BitBtn2Click);
    vcl::Connect(DirectoryListBox1, &TDirectoryListBox::Changed, this, &TfrmFolder::DirectoryListBox1Change);
    // activated reports only choices by the user, so setCurrentIndex in FormCreate does not move
    // the list to the drive's root.
    vcl::Connect(DriveComboBox1, &QComboBox::activated, this, &TfrmFolder::driveChanged);

    CenterOnScreen(this);
    // Runs last because it reads and fills the controls created above.
    vcl::Guard([this] { FormCreate(); });
}

TfrmFolder::~TfrmFolder()
{
    if (frmFolder == this)
        frmFolder = nullptr;
}

void TfrmFolder::FormCreate()
{
    eFolder->setText(DirectoryListBox1->Directory());
    // The drive box shows the volume that holds the current folder.
    QStorageInfo here(DirectoryListBox1->Directory());
    const int i = DriveComboBox1->findData(here.rootPath());
    // A volume missing from the box gives -1, and the selection stays as it was.
    if (i >= 0)
        DriveComboBox1->setCurrentIndex(i);
}

void TfrmFolder::DirectoryListBox1Change()
{
    eFolder->setText(DirectoryListBox1->Directory());
}

void TfrmFolder::BitBtn2Click()
{
    reject();
}

void TfrmFolder::driveChanged(int index)
{
    // Goes to the root of the chosen volume; eFolder follows through Changed.
    DirectoryListBox1->SetDirectory(DriveComboBox1->itemData(index).toString());
}

} // namespace install
