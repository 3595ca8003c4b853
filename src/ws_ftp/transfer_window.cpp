#include "transfer_window.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ws_ftp {

TransferWindow::TransferWindow(const QString& file, const QString& target)
{
    setObjectName(QStringLiteral("TransferWindow"));
    setWindowTitle(QStringLiteral("ws_ftp.exe - ") + QFileInfo(file).fileName());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    File = new QLabel(file, this);
    File->setObjectName(QStringLiteral("File"));
    Target = new QLabel(target, this);
    Target->setObjectName(QStringLiteral("Target"));
    for (QLabel* l : {File, Target}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setTextFormat(Qt::PlainText);
    }
    form->addRow(QStringLiteral("Sending:"), File);
    form->addRow(QStringLiteral("To:"), Target);
    layout->addLayout(form);

    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setRange(0, 0); // busy until the size is known
    Status = new QLabel(QStringLiteral("Connecting..."), this);
    Status->setObjectName(QStringLiteral("Status"));
    layout->addWidget(Bar);
    layout->addWidget(Status);

    // The reason of a failure, in a framed box with the warning sign.
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("ReasonBox"));
    box->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* boxLayout = new QHBoxLayout(box);
    auto* icon = new QLabel(box);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
    Reason = new QLabel(box);
    Reason->setObjectName(QStringLiteral("Reason"));
    Reason->setTextFormat(Qt::PlainText);
    Reason->setWordWrap(true);
    Reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxLayout->addWidget(icon, 0, Qt::AlignTop);
    boxLayout->addWidget(Reason, 1);
    box->hide();
    layout->addWidget(box);

    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    setMinimumWidth(420);
}

void TransferWindow::SetProgress(qint64 sent, qint64 total)
{
    if (m_finished)
        return;
    const QLocale locale;
    if (total > 0) {
        // The bar counts in thousandths: a file past 2 GB does not fit its int range.
        Bar->setRange(0, 1000);
        Bar->setValue(int(std::min<qint64>(sent, total) * 1000 / total));
        Status->setText(QStringLiteral("%1 of %2 bytes").arg(locale.toString(sent), locale.toString(total))
                        // The last bytes are on their way; the server has yet to confirm them.
                        + (sent >= total ? QStringLiteral(", waiting for the server") : QString()));
    } else {
        Status->setText(QStringLiteral("%1 bytes").arg(locale.toString(sent)));
    }
}

void TransferWindow::Finish(bool ok, const QString& reason)
{
    m_finished = true;
    if (ok) {
        close();
        return;
    }
    Bar->hide();
    Status->setText(QStringLiteral("Not sent."));
    Reason->setText(reason);
    findChild<QFrame*>(QStringLiteral("ReasonBox"))->show();
    CloseBtn->show();
    CloseBtn->setDefault(true);
    CloseBtn->setFocus();
    // Grown to the wrapped reason, which is often longer than the lines above it.
    layout()->activate();
    resize(width(), std::max(height(), heightForWidth(width())));
    // Started minimised, the window comes up so that the failure is seen.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace ws_ftp
