/*
 * Declares a dialog whose public widget pointers are set in the constructor and freed through Qt's
 * parent ownership.
 */
#pragma once
// The About box.
#include "components/fxlabel.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace app {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    components::TFxLabel* FxLabel1;
    QLabel* Comments;
    QPushButton* OKButton;
};

} // namespace app
