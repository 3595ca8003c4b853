#pragma once
// The browser's DDE client: one request per component.
#include <QObject>
#include <QString>

namespace app {

class TDdeControl : public QObject {
    Q_OBJECT
public:
    explicit TDdeControl(QObject* owner) : QObject(owner) {}

    // Asks the browser service for Item on Topic, after asking it to activate itself when Activate
    // is on; AppPath starts the browser when it does not answer. The reply text (at most 255
    // characters), or empty when the conversation cannot be opened or no data comes back.
    QString DdeRequest(const QString& AppPath, const QString& Service, const QString& Topic, const QString& Item,
                       bool Activate);
};

} // namespace app
