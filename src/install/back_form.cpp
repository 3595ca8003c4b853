/*
 * Drives the installer's main window as a short timed sequence. Showing the form starts Timer1,
 * whose first tick runs the install dialog modally and then sets m_installShown; a later tick only
 * closes the form. The Qt event overrides call the matching Form methods through vcl::Guard.
 * Closing marks the form for deletion, and frmBack points to it only while it exists.
 */
#include "back_form.h"

#include "gauge.h"
#include "install_dialog.h"
#include "vcl/guard.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>

namespace install {

TGradientFill::TGradientFill(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GradientFill1"));
    // The bands cover the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGradientFill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int bands = std::max(Colors, 1);
    const int h = height();
    for (int i = 0; i < bands; ++i) {
        // Dividing by bands - 1 makes the last band exactly EndColor. A single band would divide
        // by zero, so it takes BeginColor.
        const double t = bands == 1 ? 0.0 : double(i) / (bands - 1);
        const QColor c = QColor::fromRgbF(BeginColor.redF() + (EndColor.redF() - BeginColor.redF()) * t,
                                          BeginColor.greenF() + (EndColor.greenF() - BeginColor.greenF()) * t,
                                          BeginColor.blueF() + (EndColor.blueF() - BeginColor.blueF()) * t);
        // Each band ends where the next begins, so rounding leaves no gaps. At height 100 with 256
        // bands, band 1 spans 0 to 0 and paints nothing, while band 2 spans 0 to 1.
        const int top = int(qint64(h) * i / bands);
        const int bottom = int(qint64(h) * (i + 1) / bands);
        p.fillRect(0, top, width(), bottom - top, c);
    }
}

TfrmBack::TfrmBack(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmBack"));
    setWindowTitle(QString());
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);

    GradientFill1 = new TGradientFill(this);

    pStatus = new QFrame(this);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    pStatus->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pStatus->setAutoFillBackground(true);
    pStatus->resize(49, 217);

    Image1 = new QLabel(pStatus);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 176, 34, 34);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));

    Panel1 = new QFrame(pStatus);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(14, 14, 21, 150);

    gStatus = new TGauge(Panel1);
    gStatus->setObjectName(QStringLiteral("gStatus"));
    // Comes after the panel's frame and geometry are set, since contentsRect depends on both.
    gStatus->setGeometry(Panel1->contentsRect());
    gStatus->SetProgress(0);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    vcl::Connect(Timer1, &QTimer::timeout, this, &TfrmBack::Timer1Timer);

    frmBack = this;
}

TfrmBack::~TfrmBack()
{
    // A form created later may have taken over the pointer, so it is cleared only if it still
    // points here.
    if (frmBack == this)
        frmBack = nullptr;
}

void TfrmBack::FormShow()
{
    Timer1->start();
}

void TfrmBack::Timer1Timer()
{
    // Stopped first, because exec runs its own event loop, in which a running timer would open a
    // second dialog.
    Timer1->stop();
    if (m_installShown) {
        close();
        return;
    }
    // Closing the dialog closes the backdrop, which may be gone when the dialog returns (a
    // Cancel pressed while a run lets messages through frees it at once).
    QPointer<TfrmBack> self = this;
    {
        TfrmInstall dialog; // lives only while it is shown
        dialog.exec();
    }
    // Nothing of the form may be touched if it was deleted during exec.
    if (!self)
        return;
    m_installShown = true;
    // The dialog has closed the backdrop already; should it still stand, the next tick closes it.
    if (isVisible())
        Timer1->start();
}

void TfrmBack::FormResize()
{
    GradientFill1->setGeometry(rect());
    // Keeps 15 pixels from the left and bottom edges: at height 600 the 217-pixel panel starts at
    // 368. Created after the gradient, it stacks above it.
    pStatus->move(15, height() - pStatus->height() - 15);
}

void TfrmBack::FormClose()
{
    // Qt checks this attribute after the close event is accepted and then deletes the form, so the
    // form must be on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TfrmBack::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    vcl::Guard([this] { FormShow(); });
}

void TfrmBack::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    vcl::Guard([this] { FormResize(); });
}

void TfrmBack::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The event comes on losing activation too; only gaining it lays the form out again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        vcl::Guard([this] { FormResize(); });
}

void TfrmBack::closeEvent(QCloseEvent* e)
{
    vcl::Guard([this] { FormClose(); });
    e->accept();
}

} // namespace install
