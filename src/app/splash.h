#pragma once
// The splash window shown while the main window is built.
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
    QFrame* zubSmoothBlotter1;
    QLabel* FxLabel1;
    QLabel* FxLabel2;
    QLabel* FxLabel3;

    // Chooses between the picture and the blotter by the display's number of colours.
    void FormCreate(int numColors);
};

} // namespace app
