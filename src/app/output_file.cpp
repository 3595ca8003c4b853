// Opening a page's output file, with the offer of another file when it cannot be created.
#include "main_window.h"

#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/strutils.h"

#include <QFile>

namespace app {

namespace {

// Pages are UTF-8 bytes with their own CR LF line ends: the file is opened as bytes, emptied
// when it exists.
bool openForWriting(QFile& file, const QString& name)
{
    if (file.isOpen())
        file.close();
    file.setFileName(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

} // namespace

void TfrmMain::OpenOutputFile(QFile& File, QString& Name)
{
    if (openForWriting(File, Name))
        return;
    QString chosen;
    {
        // The caller's hourglass gives way to the arrow while the user is asked, and comes back
        // on every way out.
        vcl::TCursorScope arrow(Qt::ArrowCursor);
        const QString question =
            QStringLiteral("Could not create file ") + Name + QStringLiteral("\r\n") + QStringLiteral("Choose a new filename/path?");
        if (vcl::MessageDlg(vcl::cut(question, 255), vcl::mtWarning, vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            SaveDialog1.InitialDir = Config.WorkDir;
            if (SaveDialog1.Execute()) {
                // A second failure is not asked about again: it goes to the caller, and Name
                // keeps the first name.
                if (!openForWriting(File, SaveDialog1.FileName))
                    throw vcl::EInOutError(QStringLiteral("Cannot create file ") + SaveDialog1.FileName +
                                           QStringLiteral(": ") + File.errorString());
                chosen = SaveDialog1.FileName;
            }
        }
    }
    Name = vcl::cut(chosen, MaxPageFileName);
}

} // namespace app
