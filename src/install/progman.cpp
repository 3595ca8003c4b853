#include "progman.h"

#include "progman_menu.h"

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

TProgMan::TProgMan(QObject* owner) : vcl::TDdeClientConv(owner)
{
    // Each command waits for the service to carry it out; writing menu files may take a while.
    TimeoutMs = 10000;
}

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
    return QStringLiteral("[CreateGroup(%1)]").arg(name) + kCrLf;
}

QString TProgMan::ShowGroupCommand(const QString& name, TActivateType type)
{
    return QStringLiteral("[ShowGroup(%1,%2)]").arg(name).arg(ShowGroupNumber(type)) + kCrLf;
}

QString TProgMan::AddItemCommand(const QString& commandLine, const QString& name, const QString& iconFile)
{
    QString command = QStringLiteral("[AddItem(") + commandLine;
    if (!name.isEmpty() || !iconFile.isEmpty())
        command += u',' + name;
    if (!iconFile.isEmpty())
        command += u',' + iconFile;
    return command + QStringLiteral(")]") + kCrLf;
}

void TProgMan::SplitItem(const QString& line, QString& commandLine, QString& name, QString& iconFile)
{
    // A comma inside double quotes belongs to its field, so that a quoted folder such as
    // "/opt/a,b" stays whole in the command line.
    const QStringList fields = SplitOutsideQuotes(line);
    commandLine = fields.value(0);
    name = fields.value(1);
    iconFile = fields.value(2);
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
    if (!ExecuteMacro(CreateGroupCommand(name), true) && OnGroupError)
        OnGroupError(this);
    ExecuteMacro(ShowGroupCommand(name, ShowGroup), true);
}

void TProgMan::ExecAddItem(const QString& commandLine, const QString& name, const QString& iconFile)
{
    if (!ExecuteMacro(AddItemCommand(commandLine, name, iconFile), true) && OnItemError)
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
