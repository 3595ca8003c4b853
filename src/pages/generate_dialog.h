#pragma once
// The generator dialog: writes the HTML file of the current page, or of every page in the main
// window's list as it is sorted and filtered, each by its kind.
#include "page_writer.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace pages {

class TdlgGen : public QDialog, public TPageWriter {
    Q_OBJECT
public:
    // Works on the main window frmMain, which must exist.
    explicit TdlgGen(QWidget* parent = nullptr);
    ~TdlgGen() override;

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Current = nullptr;
    QRadioButton* All = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void FormCreate();
    void FormClose();
    // Generates the current page, or with the dialog's own OK button as sender and All chosen,
    // every page of the main window's list. Any other sender (a caller's button or menu item)
    // generates the current page whatever the choice shows. While a run is in progress (its
    // Quick Links pages let messages through), a further call does nothing.
    void OKBtnClick(QObject* Sender);
    // True while a generation run of any generator dialog is in progress.
    static bool Running();
    // Generates the page of the main window's current list row.
    void GeneratePage();

protected:
    void done(int result) override;

private:
    bool m_prepared = false;
    static int s_running; // runs in progress: 0 or 1
};

// Set while a generator dialog exists.
extern TdlgGen* dlgGen;

} // namespace pages
