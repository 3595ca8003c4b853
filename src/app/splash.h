#pragma once
// The splash window shown while the main window is built.
#include "components/blotter.h"
#include "components/fxlabel.h"

#include <QDialog>

class QLabel;
class QFrame;


namespace app {

class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Image1;
    // The navy blotter with its three labels, for displays of few colours.
    components::TzubSmoothBlotter* zubSmoothBlotter1;
    components::TFxLabel* FxLabel1;
    components::TFxLabel* FxLabel2;
    components::TFxLabel* FxLabel3;

    // Chooses between the picture and the blotter by the display's number of colours.
    void FormCreate(int numColors);
};

} // namespace app
