/*
 * Builds the dialog frame that snippet dialogs derive from: two data-bound edits, room for extra
 * rows, and the OK and Cancel buttons. The constructor only lays out the widgets. A derived class
 * then adds its rows with AddRow and ends its own constructor with Start, which wires the buttons
 * and calls the virtual FormCreate.
 */
#include "snippet_form.h"

#include "db/datasource.h"
#include "dbctrls/dbedit.h"
#include "vcl/guard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pages {

TSnippetDialog::TSnippetDialog(QWidget* parent, const char* name, const QString& caption, const char* okName)
    : QDialog(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    Source = new db::TDataSource(this);
    auto* layout = new QVBoxLayout(this);
    m_fields = new QFormLayout;
    EditName = new dbctrls::TDBEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->SetDataSource(Source);
    EditName->SetDataField(QStringLiteral("Name"));
    EditHtml = new dbctrls::TDBEdit(this);
    EditHtml->setObjectName(QStringLiteral("EditHtml"));
    EditHtml->SetDataSource(Source);
    EditHtml->SetDataField(QStringLiteral("Html"));
    EditHtml->setMinimumWidth(320);
    m_fields->addRow(QStringLiteral("Name"), EditName);
    m_fields->addRow(QStringLiteral("Html"), EditHtml);
    layout->addLayout(m_fields);
    auto* buttons = new QHBoxLayout;
    Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setObjectName(QLatin1String(okName));
    Ok->setDefault(true);
    btnCncl = new QPushButton(QStringLiteral("Cancel"), this);
    btnCncl->setObjectName(QStringLiteral("btnCncl"));
    // Not being an auto-default button, Cancel does not take over Enter when it has the focus; OK
    // stays the default.
    btnCncl->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(btnCncl);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so rows added later by AddRow still make it
    // larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSnippetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not move the window back to the centre.
    if (!event->spontaneous())
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
}

void TSnippetDialog::AddRow(const QString& label, QWidget* field)
{
    m_fields->addRow(label, field);
}

// Cannot be called from this class's constructor: FormCreate is pure virtual here and exists only
// once the derived part is being constructed.
void TSnippetDialog::Start()
{
    vcl::Connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    vcl::Connect(btnCncl, &QPushButton::clicked, this, [this] { btnCnclClick(); });
    try {
        FormCreate();
    } catch (...) {
        // Cancelling drops a row that FormCreate may already have appended. The guard keeps a
        // failure in that clean-up from replacing the first error, which is rethrown.
        vcl::Guard([this] { btnCnclClick(); });
        throw;
    }
    EditName->setFocus();
}

} // namespace pages
