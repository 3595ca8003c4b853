#pragma once
// The installer's backdrop, its main form: a full-screen gradient from aqua to black with the
// progress gauge at its bottom-left corner. Shortly after it is shown it shows the install dialog
// once; when the dialog closes, the backdrop closes and the program ends.
#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;

namespace install {

class TGauge;

// Fills its area from BeginColor at the top to EndColor at the bottom in Colors bands.
class TGradientFill : public QWidget {
    Q_OBJECT
public:
    explicit TGradientFill(QWidget* parent = nullptr);
    QColor BeginColor{0x00, 0xFF, 0xFF}; // aqua
    QColor EndColor{Qt::black};
    int Colors = 256;

protected:
    void paintEvent(QPaintEvent*) override;
};

class TfrmBack : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBack(QWidget* parent = nullptr);
    ~TfrmBack() override;

    TGradientFill* GradientFill1;
    QFrame* pStatus;
    QLabel* Image1;
    QFrame* Panel1;
    TGauge* gStatus;
    QTimer* Timer1;

    void FormShow();
    void Timer1Timer();
    void FormResize();
    void FormClose();

    bool InstallShown() const { return m_installShown; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    bool m_installShown = false;
};

// The backdrop while it exists.
inline TfrmBack* frmBack = nullptr;

} // namespace install
