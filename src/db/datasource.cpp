/*
 * Relays what a dataset reports to the links attached to a source and to the source's own
 * handlers. The source caches one state, the dataset's or dsInactive, and announces it only when
 * it differs from the cached one. Other events pass only while that state is not dsInactive, links
 * first, then handlers. Each link derives its own active and editing flags from the source's state
 * and turns events into virtual notices. Neither side owns the other, so each destructor
 * unregisters from its counterpart.
 */
#include "datasource.h"

#include <algorithm>

namespace db {

// ---- TDataSource ----

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    m_dataSet = nullptr;
    const std::vector<TDataLink*> links = m_links;
    m_links.clear();
    // forgetSource clears the link's pointer before its notices run, so no link calls back into
    // this source while it is being destroyed.
    for (TDataLink* l : links)
        l->forgetSource();
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    // Going through dsInactive matters when both datasets are in the same state. From dsBrowse
    // straight to dsBrowse, updateState would see no change and the links would keep showing the
    // old rows.
    if (m_dataSet) {
        m_dataSet->RemoveDataSource(this);
        m_dataSet = nullptr;
        updateState(); // the links see the old dataset go before the new one comes
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataSource(this);
    updateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    updateState();
}

void TDataSource::Edit()
{
    if (AutoEdit && m_state == dsBrowse && m_dataSet)
        m_dataSet->Edit();
}

void TDataSource::DataSetDestroyed(TDataSet* dataSet)
{
    if (m_dataSet != dataSet)
        return;
    m_dataSet = nullptr;
    // The dataset goes with its form: the links let go, the form's own handlers are not run.
    updateState(true);
}

void TDataSource::AddLink(TDataLink* link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

void TDataSource::notifyLinks(TDataEvent event, TField* field, int info)
{
    // A notice may attach or detach links, so the loop runs over a copy and skips those removed
    // meanwhile. Links added during the loop first hear the next event.
    const std::vector<TDataLink*> links = m_links;
    for (TDataLink* l : links)
        if (std::find(m_links.begin(), m_links.end(), l) != m_links.end())
            l->dataEvent(event, field, info);
}

void TDataSource::updateState(bool quiet)
{
    const TDataSetState state = m_dataSet && m_enabled ? m_dataSet->State() : dsInactive;
    if (state == m_state)
        return;
    const TDataSetState prior = m_state;
    // Stored before anyone is told, because the links read State() while handling the notice.
    m_state = state;
    notifyLinks(TDataEvent::UpdateState, nullptr, 0);
    if (quiet)
        return;
    if (OnStateChange)
        OnStateChange(*this);
    // Leaving dsInactive makes a row visible, so it counts as a data change too: dsInactive to
    // dsBrowse runs both handlers, dsBrowse to dsEdit only OnStateChange.
    if (prior == dsInactive && OnDataChange)
        OnDataChange(*this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int info)
{
    // Handled ahead of the inactive check, since this is the event that brings the source out of
    // dsInactive.
    if (event == TDataEvent::UpdateState) {
        updateState();
        return;
    }
    if (m_state == dsInactive)
        return;
    notifyLinks(event, field, info);
    switch (event) {
    case TDataEvent::FieldChange:
    case TDataEvent::RecordChange:
        if (OnDataChange)
            OnDataChange(*this, field);
        break;
    case TDataEvent::DataSetChange:
    case TDataEvent::DataSetScroll:
    case TDataEvent::LayoutChange:
        if (OnDataChange)
            OnDataChange(*this, nullptr);
        break;
    case TDataEvent::UpdateRecord:
        if (OnUpdateData)
            OnUpdateData(*this);
        break;
    default:
        break;
    }
}

// ---- TDataLink ----

TDataLink::~TDataLink()
{
    if (m_source)
        m_source->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->RemoveLink(this);
    m_source = source;
    if (m_source)
        m_source->AddLink(this);
    updateState();
}

void TDataLink::forgetSource()
{
    m_source = nullptr;
    DataSourceDestroyed();
    updateState();
}

void TDataLink::updateState()
{
    const bool active = m_source && m_source->State() != dsInactive;
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    const TDataSetState s = m_source ? m_source->State() : dsInactive;
    // Uses m_active, so it must follow the block above. ReadOnly is a plain field; a change to it
    // counts here only at the next state update.
    const bool editing = m_active && !ReadOnly && (s == dsEdit || s == dsInsert);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit()
{
    if (m_source && !ReadOnly && !m_editing)
        m_source->Edit();
    // The flag is not set here but by updateState when the dataset's new state comes back through
    // the source. With AutoEdit off nothing comes back and the answer is false.
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        // Left set after an exception, the flag would keep RecordChanged from this link for good.
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::dataEvent(TDataEvent event, TField* field, int info)
{
    if (event == TDataEvent::UpdateState) {
        updateState();
        return;
    }
    if (!m_active)
        return;
    switch (event) {
    case TDataEvent::FieldChange:
    case TDataEvent::RecordChange:
        if (!m_updating)
            RecordChanged(field);
        break;
    case TDataEvent::DataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::DataSetScroll:
        DataSetScrolled(info);
        break;
    case TDataEvent::LayoutChange:
        LayoutChanged();
        break;
    case TDataEvent::UpdateRecord:
        UpdateRecord();
        break;
    case TDataEvent::CheckBrowseMode:
        CheckBrowseMode();
        break;
    case TDataEvent::UpdateState:
        break;
    }
}

} // namespace db
