#pragma once
// Data sources connect a dataset to the things that follow it (controls, linked tables,
// queries with parameters); each of those is a data link.
#include "dataset.h"

#include <QObject>

#include <functional>
#include <vector>

namespace db {

class TDataLink;

class TDataSource : public QObject {
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    // Disabled, the links see an inactive source: controls let go, linked tables stay put.
    // Enabling again tells them afresh.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit = true; // controls may start an edit of the dataset
    // The dataset's state, or dsInactive while there is none or the source is disabled.
    TDataSetState State() const { return m_state; }
    void Edit(); // starts an edit when AutoEdit allows and the dataset is browsing

    std::function<void(TDataSource& sender, TField* field)> OnDataChange;
    std::function<void(TDataSource& sender)> OnStateChange;
    std::function<void(TDataSource& sender)> OnUpdateData;

    // ---- for TDataSet and TDataLink ----
    void DataEvent(TDataEvent event, TField* field, int info);
    void DataSetDestroyed(TDataSet* dataSet);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

private:
    void updateState(bool quiet = false);
    void notifyLinks(TDataEvent event, TField* field, int info);

    TDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    TDataSetState m_state = dsInactive;
    std::vector<TDataLink*> m_links;
};

// Something that follows a data source. Override the notices it cares about.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return m_source; }
    TDataSet* DataSet() const { return m_source ? m_source->DataSet() : nullptr; }
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly = false;
    // Starts an edit of the dataset when the source allows it; answers whether it is editing.
    bool Edit();
    // The control writes its pending text (UpdateData) without being told of its own change.
    void UpdateRecord();

    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void CheckBrowseMode() {}

protected:
    // The data source was destroyed; the link no longer has one.
    virtual void DataSourceDestroyed() {}

private:
    friend class TDataSource;
    void dataEvent(TDataEvent event, TField* field, int info);
    void updateState();
    void forgetSource();

    TDataSource* m_source = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_updating = false;
};

} // namespace db
