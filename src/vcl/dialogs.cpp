/*
 * Shows message boxes, file dialogs and folder dialogs through one replaceable service. The
 * convenience calls and TOpenDialog only fill in a request and pass it to whatever dialogs()
 * returns: the service set with SetDialogs, else the Qt one. QtDialogs turns the request into a Qt
 * dialog, runs it modally and translates the outcome back into an mr result or a FileAnswer.
 * Callers' variables change only when a file or folder answer was accepted.
 */
#include "dialogs.h"

#include "application.h"
#include "guard.h"
#include "window_keys.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace vcl {

namespace {

QtDialogs qtDialogs;
// Not owned: whoever installs a service must keep it alive until another, or null for the Qt one,
// is set.
Dialogs* service = nullptr;

// The buttons in the order a box shows them.
constexpr struct {
    // Each row ties a button flag to Qt's button and to the result code. ShowMessageBox reads the
    // table both ways, so a button without a row could be neither shown nor reported.
    TMsgDlgBtn button;
    QMessageBox::StandardButton qt;
    int result;
} kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

// A modal window comes first, so that a dialog opened from it lies above it. With no active window
// the main form is the parent, which may still be null.
QWidget* dialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return Application.MainForm;
}

} // namespace

Dialogs& dialogs()
{
    return service ? *service : qtDialogs;
}

void SetDialogs(Dialogs* s)
{
    service = s;
}

// mtCustom has no word of its own and gets the plain caption.
QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    return PlainCaption();
}

QString PlainCaption()
{
    return Application.PlainBoxCaption();
}

int Dialogs::MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    return ShowMessageBox({type, MsgDlgCaption(type), msg, buttons, helpCtx});
}

void Dialogs::ShowMessage(const QString& msg)
{
    MessageDlg(msg, mtCustom, mbOK);
}

// Takes Windows-style flags: the low four bits choose the buttons, the next four the icon. Only a
// null caption becomes "Error"; an empty one that isn't null stays empty.
int Dialogs::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    static const TMsgDlgButtons kByFlag[] = {
        mbOK, mbOKCancel, mbAbortRetryIgnore, mbYesNoCancel, mbYes | mbNo, mbRetry | mbCancel,
    };
    // The code indexes the table, so the order of its entries matters: 4 gives Yes and No. A code
    // past the end, 6 or more, falls back to OK alone.
    const unsigned kind = flags & 0x0F;
    const TMsgDlgButtons buttons = kind < std::size(kByFlag) ? kByFlag[kind] : TMsgDlgButtons(mbOK);
    TMsgDlgType type = mtCustom;
    // An icon code not listed here leaves mtCustom, which shows no icon.
    switch (flags & 0xF0) {
    case MB_ICONSTOP: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONEXCLAMATION: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    }
    // Windows captions a box without a caption "Error".
    return ShowMessageBox({type, caption.isNull() ? QStringLiteral("Error") : caption, text, buttons, 0});
}

// Turns a "label|patterns|label|patterns" filter into Qt's form. "Text
// (*.txt)|*.txt;*.asc|All|*.*" gives "Text (*.txt *.asc)" and "All (*)". An empty filter gives an
// empty list.
QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // Patterns already written in the label are cut off, as they would otherwise stand beside the
    // ones appended below.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // Each full pair gives exactly one entry, so positions still agree with FilterIndex; a last
    // label without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        label.remove(trailingPatterns);
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // Qt takes "*.*" literally and would hide names without a dot, hence "*".
            if (!t.isEmpty())
                patterns.append(t == QStringLiteral("*.*") ? QStringLiteral("*") : t);
        }
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        label = label.trimmed();
        result.append((label.isEmpty() ? QString() : label + u' ') + u'(' + patterns.join(u' ') + u')');
    }
    return result;
}

bool TOpenDialog::Execute()
{
    const FileAnswer answer =
        dialogs().ShowFileDialog({m_kind, Name, Title, Filter, FilterIndex, InitialDir, FileName, DefaultExt, Options});
    // On cancel the fields keep their values, so the next Execute starts from the same file and
    // filter.
    if (!answer.Accepted)
        return false;
    FileName = answer.FileName;
    FilterIndex = answer.FilterIndex;
    return true;
}

namespace {

// Both public forms end here. dir is the starting folder on the way in and the chosen one on the
// way out; a cancel leaves it alone.
bool selectDirectory(QString& dir, FileRequest request)
{
    request.Kind = fdFolder;
    request.InitialDir = dir;
    const FileAnswer answer = dialogs().ShowFileDialog(request);
    if (!answer.Accepted)
        return false;
    dir = answer.FileName;
    return true;
}

} // namespace

bool SelectDirectory(QString& dir, const QString& title)
{
    FileRequest request;
    request.Title = title;
    return selectDirectory(dir, request);
}

bool SelectDirectory(QString& dir, TSelectDirOpts options, int helpCtx)
{
    FileRequest request;
    request.AllowCreate = options.testFlag(sdAllowCreate);
    request.HelpCtx = helpCtx;
    return selectDirectory(dir, request);
}

int QtDialogs::ShowMessageBox(const MessageRequest& request)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(request.Caption);
    box.setText(request.Text);
    // Keeps Qt from guessing at rich text, so a message holding tags appears as written.
    box.setTextFormat(Qt::PlainText);
    switch (request.Type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons shown;
    for (const auto& b : kButtons)
        if (request.Buttons.testFlag(b.button))
            shown |= b.qt;
    // Covers an empty button set.
    if (!shown)
        shown = QMessageBox::Ok;
    // The buttons must be in the box before a default or escape button is named, since Qt looks
    // both up among them.
    box.setStandardButtons(shown);
    // The first button is the default, as on Windows; Escape answers Cancel, else No.
    for (auto qt : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Abort, QMessageBox::Retry}) {
        if (shown & qt) {
            box.setDefaultButton(qt);
            break;
        }
    }
    // Never narrower than its caption: the caption's text, in the bold face title bars use, and
    // room beside it for the title bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont title = box.font();
        title.setBold(true);
        const QFontMetrics metrics(title);
        // With a caption 120 pixels wide and a font height of 16 this asks for 120 + 128 = 248.
        // The spacer has no height and spans all columns in a row of its own, so it only widens
        // the box.
        const int width = metrics.horizontalAdvance(request.Caption) + 8 * metrics.height();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    if (shown & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (shown & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    else if (shown == QMessageBox::Ok)
        box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& b : kButtons)
        if (b.qt == clicked)
            return b.result;
    // Reached when no button of the table was clicked.
    return mrCancel;
}

FileAnswer QtDialogs::ShowFileDialog(const FileRequest& request)
{
    QFileDialog dlg(dialogParent(), request.Title);
    // Names match without regard to case, as on Windows.
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    switch (request.Kind) {
    case fdOpen:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(request.Options.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
    case fdSave:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless told not to, so the option is the reverse of the
        // caller's flag.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.Options.testFlag(ofOverwritePrompt));
        break;
    case fdFolder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.InitialDir.isEmpty())
        dlg.setDirectory(request.InitialDir);
    const QStringList filters = QtNameFilters(request.Filter);
    // A folder dialog gets no filters.
    if (request.Kind != fdFolder && !filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex counts from 1, the list from 0: index 2 selects filters[1]. An index out of
        // range leaves Qt's own choice.
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dlg.selectNameFilter(filters[request.FilterIndex - 1]);
    }
    if (!request.DefaultExt.isEmpty())
        dlg.setDefaultSuffix(request.DefaultExt);
    if (request.Kind != fdFolder && !request.FileName.isEmpty())
        dlg.selectFile(request.FileName);
    // Qt's own dialog, which these two can be added to.
    if (!request.AllowCreate || request.HelpCtx != 0)
        dlg.setOption(QFileDialog::DontUseNativeDialog);
    // Follows the option above, because Qt builds the widgets of its own dialog when that is set
    // and the button is searched for among them. The name is Qt's internal one, so the result is
    // checked for null.
    if (!request.AllowCreate) {
        dlg.setOption(QFileDialog::ReadOnly);
        if (auto* newFolder = dlg.findChild<QWidget*>(QStringLiteral("newFolderButton")))
            newFolder->hide();
    }
    if (request.HelpCtx != 0) {
        // Copied, so the handler holds the number itself and not a reference to the request.
        const int context = request.HelpCtx;
        const auto help = [context] { Application.HelpContext(context); };
        if (auto* buttons = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
            buttons->addButton(QDialogButtonBox::Help);
            Connect(buttons, &QDialogButtonBox::helpRequested, &dlg, help);
        }
        SetHelpContext(dlg, context);
    }
    FileAnswer answer;
    // Set beforehand, so a cancel, or a selected filter not found in the list, hands back the
    // caller's index.
    answer.FilterIndex = request.FilterIndex;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return answer;
    answer.Accepted = true;
    // Only the first selected name is returned.
    answer.FileName = dlg.selectedFiles().first();
    // Back to counting from 1: the second filter, at position 1, is reported as 2.
    if (const qsizetype i = filters.indexOf(dlg.selectedNameFilter()); i >= 0)
        answer.FilterIndex = int(i) + 1;
    return answer;
}

} // namespace vcl
