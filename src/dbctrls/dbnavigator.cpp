/*
 * Builds a row of tool buttons over one dataset and turns clicks into dataset calls. Three tables
 * indexed by TNavigateBtn supply the name, hint and glyph, so their order must match the enum. The
 * nested Link passes dataset notices to updateButtons, which works out afresh what is enabled,
 * while BtnClick runs the action and then tells OnClick. Layout is separate: arrange divides the
 * width among the buttons marked in m_visible.
 */
#include "dbnavigator.h"

#include "glyphs.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"

#include <QToolButton>

namespace dbctrls {

namespace {

constexpr const char* kNames[NavigateBtnCount] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                                                  "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
const char* const kDefaultHints[NavigateBtnCount] = {"First record", "Prior record", "Next record", "Last record",
                                                     "Insert record", "Delete record", "Edit record", "Post edit",
                                                     "Cancel edit", "Refresh data"};
constexpr Glyph kGlyphs[NavigateBtnCount] = {Glyph::First, Glyph::Prior, Glyph::Next, Glyph::Last, Glyph::Insert,
                                             Glyph::Delete, Glyph::Edit, Glyph::Post, Glyph::Cancel, Glyph::Refresh};

} // namespace

// Changes of activity, data, row and edit state all lead to the same full recomputation, so no
// handler needs to know which buttons it affects. A layout change is ignored because no button
// depends on the fields.
class TDBNavigator::Link : public db::TDataLink {
public:
    explicit Link(TDBNavigator& nav) : m_nav(nav) {}
    void ActiveChanged() override { m_nav.updateButtons(); }
    void DataSetChanged() override { m_nav.updateButtons(); }
    void DataSetScrolled(int) override { m_nav.updateButtons(); }
    void EditingChanged() override { m_nav.updateButtons(); }
    void LayoutChanged() override {}

private:
    TDBNavigator& m_nav;
};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), m_link(std::make_unique<Link>(*this))
{
    for (int i = 0; i < NavigateBtnCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kNames[i]));
        b->setIcon(GlyphIcon(kGlyphs[i]));
        b->setToolTip(QString::fromLatin1(kDefaultHints[i]));
        // A click takes no focus, so a control being edited gets no focus-out event before the
        // action runs.
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons[i] = b;
        m_visible[i] = true;
        const auto nb = TNavigateBtn(i);
        vcl::Connect(b, &QToolButton::clicked, this, [this, nb] { BtnClick(nb); });
    }
    // Runs once all the pointers are set, since updateButtons dereferences every one. With no data
    // source yet, it disables them all.
    updateButtons();
}

// Defined here, where Link is a complete type, because unique_ptr needs that to delete it.
TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(db::TDataSource* source)
{
    m_link->SetDataSource(source);
    updateButtons();
}

db::TDataSource* TDBNavigator::DataSource() const { return m_link->DataSource(); }

void TDBNavigator::SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons)
{
    // The mask is rebuilt from nothing, so repeats and the order of the list do not matter, and an
    // empty list hides every button.
    m_visible.fill(false);
    for (TNavigateBtn b : buttons)
        m_visible[b] = true;
    for (int i = 0; i < NavigateBtnCount; ++i)
        m_buttons[i]->setVisible(m_visible[i]);
    arrange();
}

void TDBNavigator::SetHints(const QStringList& hints)
{
    for (int i = 0; i < NavigateBtnCount; ++i) {
        // A short list clears the remaining entries, so hints from an earlier call do not linger.
        m_hints[i] = i < hints.size() ? hints[i] : QString();
        m_buttons[i]->setToolTip(Hint(TNavigateBtn(i)));
    }
}

QString TDBNavigator::Hint(TNavigateBtn button) const
{
    return m_hints[button].isEmpty() ? QString::fromLatin1(kDefaultHints[button]) : m_hints[button];
}

void TDBNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void TDBNavigator::arrange()
{
    // The visible buttons share the width; the last one takes what the division leaves.
    int count = 0;
    for (bool v : m_visible)
        count += v ? 1 : 0;
    // Without this the division below would be by zero.
    if (count == 0)
        return;
    const int w = width() / count;
    int x = 0, n = 0;
    for (int i = 0; i < NavigateBtnCount; ++i) {
        if (!m_visible[i])
            continue;
        ++n;
        // With a width of 100 and three visible buttons, w is 33: the first two get 33 each and
        // the third, starting at 66, gets 34.
        m_buttons[i]->setGeometry(x, 0, n == count ? width() - x : w, height());
        x += w;
    }
}

void TDBNavigator::updateButtons()
{
    db::TDataSet* ds = m_link->Active() ? m_link->DataSet() : nullptr;
    // Carries the null test for ds, so each later use of ds must stay behind this flag or one
    // derived from it.
    const bool on = isEnabled() && ds;
    const bool up = on && !ds->Bof();
    const bool down = on && !ds->Eof();
    const bool canModify = on && ds->CanModify();
    const bool editing = on && m_link->Editing();
    m_buttons[nbFirst]->setEnabled(up);
    m_buttons[nbPrior]->setEnabled(up);
    m_buttons[nbNext]->setEnabled(down);
    m_buttons[nbLast]->setEnabled(down);
    m_buttons[nbInsert]->setEnabled(canModify);
    // Bof and Eof both hold on an empty dataset, where there is no row to delete; inserting stays
    // possible.
    m_buttons[nbDelete]->setEnabled(canModify && !(ds->Bof() && ds->Eof()));
    m_buttons[nbEdit]->setEnabled(canModify && !editing);
    m_buttons[nbPost]->setEnabled(canModify && editing);
    m_buttons[nbCancel]->setEnabled(canModify && editing);
    m_buttons[nbRefresh]->setEnabled(canModify);
}

// Can be called without a button, so it tests the dataset itself instead of relying on the enabled
// state. OnClick is skipped when there is no active dataset or when the action throws.
void TDBNavigator::BtnClick(TNavigateBtn button)
{
    db::TDataSet* ds = m_link->Active() ? m_link->DataSet() : nullptr;
    if (!ds)
        return;
    switch (button) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbDelete:
        // Any answer but Cancel deletes. With ConfirmDelete off the dialog is not shown at all; a
        // refusal still goes on to OnClick.
        if (!ConfirmDelete ||
            vcl::MessageDlg(QStringLiteral("Delete record?"), vcl::mtConfirmation, vcl::mbOKCancel) != vcl::mrCancel)
            ds->Delete();
        break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    }
    if (OnClick)
        OnClick(button);
}

} // namespace dbctrls
