/*
 * Builds the bracketed group commands as text and hands them over one at a time through the DDE
 * conversation the class inherits. CreateItems runs the whole sequence: open the link, create and
 * show the group, split and add each item line, close the link. A create or add command that fails
 * is reported through its callback, and the sequence goes on.
 */
#include "progman.h"

#include "install_paths.h"
#include "vcl/strutils.h"

namespace install {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

int ShowGroupNumber(TActivateType type)
{
    switch (type) {
    case TActivateType::activateNormalSize: return 1;
    case TActivateType::activateAndIconize: return 2;
    case TActivateType::activateMaximize: return 3;
    case TActivateType::iconizeNoActivate: return 7;
    }
    // Reached only by a value outside the enumeration, which then counts as normal size.
    return 1;
}

TProgMan::TProgMan(QObject* owner) : vcl::TDdeClientConv(owner) {}

TProgMan::~TProgMan()
{
    // Ends a conversation that a caller opened with OpenProgman and left open.
    CloseProgman();
}

void TProgMan::SetProgramItems(const QStringList& items)
{
    programItems = items;
}

QString TProgMan::CreateGroupCommand(const QString& name)
{
    return vcl::cut(QStringLiteral("[CreateGroup(%1)]").arg(name) + kCrLf, kTextLength);
}

QString TProgMan::ShowGroupCommand(const QString& name, TActivateType type)
{
    return vcl::cut(QStringLiteral("[ShowGroup(%1,%2)]").arg(name).arg(ShowGroupNumber(type)) + kCrLf, kTextLength);
}

QString TProgMan::AddItemCommand(const QString& commandLine, const QString& name, const QString& iconFile)
{
    QString command = QStringLiteral("[AddItem(") + commandLine;
    // An icon without a name still gets the name's comma, so that it stays the third argument:
    // "a.exe" with "a.ico" gives "[AddItem(a.exe,,a.ico)]".
    if (!name.isEmpty() || !iconFile.isEmpty())
        command += u',' + name;
    if (!iconFile.isEmpty())
        command += u',' + iconFile;
    return vcl::cut(command + QStringLiteral(")]") + kCrLf, kTextLength);
}

void TProgMan::SplitItem(const QString& line, QString& commandLine, QString& name, QString& iconFile)
{
    QString* fields[] = {&commandLine, &name, &iconFile};
    // Cleared first, because a line with fewer commas returns early: "a.exe,Tool" fills two fields
    // and leaves the icon empty.
    for (QString* f : fields)
        f->clear();
    QString rest = line;
    for (QString* f : fields) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0) {
            *f = vcl::cut(rest, kTextLength);
            return;
        }
        *f = vcl::cut(rest.left(comma), kTextLength);
        rest = rest.mid(comma + 1);
    }
}

void TProgMan::OpenProgman()
{
    SetLink(QStringLiteral("progman"), QString());
}

void TProgMan::CloseProgman()
{
    CloseLink();
}

void TProgMan::ExecCreateGroup(const QString& name)
{
    if (!ExecuteMacro(CreateGroupCommand(name), false) && OnGroupError)
        OnGroupError(this);
    // Sent whether or not the create command was handed over; its own result is not reported.
    ExecuteMacro(ShowGroupCommand(name, ShowGroup), false);
}

void TProgMan::ExecAddItem(const QString& commandLine, const QString& name, const QString& iconFile)
{
    if (!ExecuteMacro(AddItemCommand(commandLine, name, iconFile), false) && OnItemError)
        OnItemError(this);
}

void TProgMan::CreateItems()
{
    OpenProgman();
    ExecCreateGroup(programGroup);
    for (const QString& line : programItems) {
        QString commandLine, name, iconFile;
        SplitItem(line, commandLine, name, iconFile);
        ExecAddItem(commandLine, name, iconFile);
    }
    CloseProgman();
}

} // namespace install
