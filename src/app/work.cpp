/*
 * Lets the user pick a folder by walking a folder tree or jumping to a volume, and hands the
 * result to the preferences dialog. Both ways of moving end in SetDirectory, which refills the
 * folder list, the file list and the volume chooser together and records the folder in m_dir. The
 * volumes are read once, in the constructor, and that has to precede the first SetDirectory call
 * because it selects among them. OK copies m_dir out; Cancel just rejects.
 */
#include "work.h"

#include "options.h"
#include "vcl/guard.h"
#include "vcl/position.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace app {

namespace {

// Item role that holds a folder's full path, since the visible text is only an indented name.
constexpr int PathRole = Qt::UserRole;

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TdlgWork::TdlgWork(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgWork"));
    setWindowTitle(QStringLiteral("Select working folder"));
    vcl::SetDialogBorder(this);

    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    // The files are shown for orientation only; what the dialog returns is the folder.
    FileListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    DirectoryListBox1 = new QListWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    Folder = new QLabel(this);
    Folder->setObjectName(QStringLiteral("Folder"));
    Folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(caption(this, QStringLiteral("Files:"), FileListBox1), 0, 0);
    grid->addWidget(FileListBox1, 1, 0, 3, 1);
    grid->addWidget(Folder, 0, 1);
    grid->addWidget(caption(this, QStringLiteral("Folders:"), DirectoryListBox1), 2, 1);
    grid->addWidget(DirectoryListBox1, 3, 1);
    grid->addWidget(caption(this, QStringLiteral("Drives:"), DriveComboBox1), 4, 0, 1, 2);
    grid->addWidget(DriveComboBox1, 5, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 6, 1);
    grid->setColumnMinimumWidth(0, 180);
    grid->setColumnMinimumWidth(1, 220);
    resize(520, 360);

    fillDrives();
    // Opens at the process's current folder.
    SetDirectory(QDir::currentPath());

    // Connected after the first fill, so the handlers answer only to what happens once the dialog
    // is set up.
    vcl::Connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    vcl::Connect(DirectoryListBox1, &QListWidget::itemActivated, this,
                 [this](QListWidgetItem* item) { folderActivated(item); });
    vcl::Connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) { driveChosen(index); });
}

void TdlgWork::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    vcl::CenterOnScreen(this);
    // Done at each showing, so Enter accepts the current folder unless the user moves the focus
    // first.
    OKBtn->setFocus();
}

void TdlgWork::fillDrives()
{
    // In place of drive letters: the root and every mounted volume, each once.
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    DriveComboBox1->clear();
    // The root is stored as item data as well as text; driveChosen and SetDirectory read the data.
    for (const QString& root : roots)
        DriveComboBox1->addItem(root, root);
}

bool TdlgWork::SetDirectory(const QString& folder)
{
    const QDir dir(folder);
    // Tested before anything is assigned or cleared, so a refused folder leaves m_dir and the
    // three lists in step.
    if (!dir.exists() || !dir.isReadable())
        return false;
    m_dir = QDir::cleanPath(dir.absolutePath());
    Folder->setText(m_dir);

    DirectoryListBox1->clear();
    // The chain from the root down to the current folder, then its sub-folders.
    QStringList chain;
    // Climbs from the folder to the root, putting each parent in front: /srv/www/pages gives "/",
    // "/srv", "/srv/www", "/srv/www/pages". A failing cdUp also ends the loop, so it cannot spin.
    for (QDir up(m_dir);; ) {
        chain.prepend(up.absolutePath());
        if (up.isRoot() || !up.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& path : chain) {
        // The root has an empty file name, so its path serves as its label.
        const QString name = path == QLatin1String("/") ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + name, DirectoryListBox1);
        item->setData(PathRole, path);
        ++depth;
    }
    // The chain's last row is the current folder itself; the sub-folders added below it share one
    // deeper indent, as depth no longer grows.
    DirectoryListBox1->setCurrentRow(int(chain.size()) - 1);
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subs) {
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + sub.fileName(), DirectoryListBox1);
        item->setData(PathRole, QDir::cleanPath(sub.absoluteFilePath()));
    }

    FileListBox1->clear();
    FileListBox1->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));

    // The chooser shows the deepest volume that holds the folder.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        // The slash is added before comparing so that /mnt/data does not claim /mnt/database. For
        // /mnt/data/pages both "/" (length 1) and "/mnt/data" (length 9) match, and the longer one
        // wins.
        const bool holds = m_dir == root || m_dir.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    // Changing the index from code does not emit activated, so driveChosen is not called back.
    // With no match, -1 leaves the chooser blank.
    DriveComboBox1->setCurrentIndex(best);
    return true;
}

void TdlgWork::folderActivated(QListWidgetItem* item)
{
    // The path is copied out of the item first, because SetDirectory clears the list and thereby
    // deletes the item. A refused folder leaves the display as it was.
    if (item)
        SetDirectory(item->data(PathRole).toString());
}

void TdlgWork::driveChosen(int index)
{
    if (!SetDirectory(DriveComboBox1->itemData(index).toString()))
        SetDirectory(m_dir); // an unreadable volume leaves the chooser on the folder's own
}

void TdlgWork::OKBtnClick()
{
    // The dialog also closes with acceptance when no preferences dialog exists; the caller can
    // then read the choice through Directory().
    if (dlgOptions)
        dlgOptions->WorkDir->setText(m_dir);
    accept();
}

} // namespace app
