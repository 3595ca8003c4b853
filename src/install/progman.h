#pragma once
// TProgMan: creates a program group and its items by sending the group commands to the
// "progman" service over a DDE conversation.
#include "vcl/dde.h"

#include <QStringList>

#include <functional>

namespace install {

enum class TActivateType { activateNormalSize, activateAndIconize, activateMaximize, iconizeNoActivate };

// The number the show command sends for a show type: 1, 2, 3 or 7.
int ShowGroupNumber(TActivateType type);

class TProgMan : public vcl::TDdeClientConv {
    Q_OBJECT
public:
    explicit TProgMan(QObject* owner = nullptr);
    ~TProgMan() override;

    QStringList programItems;
    void SetProgramItems(const QStringList& items);
    QString programGroup;
    TActivateType ShowGroup = TActivateType::activateNormalSize;
    // Called with the component when the create command, or an item command, was not carried out:
    // each command waits for the service's answer, so a command it refuses is known.
    std::function<void(QObject* sender)> OnGroupError;
    std::function<void(QObject* sender)> OnItemError;

    // Opens the conversation, creates and shows programGroup, adds one item per line of
    // programItems, closes the conversation.
    void CreateItems();
    void OpenProgman();
    void CloseProgman();
    void ExecCreateGroup(const QString& name);
    void ExecAddItem(const QString& commandLine, const QString& name, const QString& iconFile);

    // Splits an item line at its commas outside double quotes into command line, name and icon
    // file; text from a third such comma on is ignored.
    static void SplitItem(const QString& line, QString& commandLine, QString& name, QString& iconFile);

    // The command texts as they are handed over, whole: a command cut short would name another
    // program.
    static QString CreateGroupCommand(const QString& name);
    static QString ShowGroupCommand(const QString& name, TActivateType type);
    static QString AddItemCommand(const QString& commandLine, const QString& name, const QString& iconFile);
};

} // namespace install
