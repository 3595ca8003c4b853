#pragma once
// TPlacement: keeps a form window's placement in a section of an ini file.
#include <QObject>
#include <QString>

class QWidget;

namespace components {

class TPlacement : public QObject {
    Q_OBJECT
public:
    // The owner is the form whose window is placed; Section starts as the owner's name.
    explicit TPlacement(QWidget* owner);

    QString IniFileName;  // empty: saving and restoring do nothing
    QString Section;

    virtual void SavePlacement();
    virtual void RestorePlacement();

private:
    QWidget* m_owner;
};

} // namespace components
