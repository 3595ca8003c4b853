#pragma once
// The data grid: a table view over a data source. The model asks the dataset only for the rows
// the view paints (TDataSet::ValueAt), follows the dataset's current row and moves it when the
// user picks another row.
#include "db/datasource.h"

#include <QAbstractTableModel>
#include <QFlags>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;

namespace dbctrls {

enum TDBGridOption {
    dgEditing = 0x001,       // cells can be edited
    dgTitles = 0x002,        // column titles
    dgIndicator = 0x004,     // the row indicator column
    dgColumnResize = 0x008,  // the user may resize columns
    dgColLines = 0x010,
    dgRowLines = 0x020,
    dgRowSelect = 0x040,     // whole rows are selected; no cell editing
    dgConfirmDelete = 0x080, // Ctrl+Delete asks "Delete record?"
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

inline constexpr TDBGridOptions dgDefaultOptions =
    dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgConfirmDelete;

// The table model of a dataset's visible fields. While the dataset inserts, the new row shows
// at the row the cursor stood on. Rows are found as the view reaches them (fetchMore), a few
// beyond the current one, so neither a large query nor a large table is counted or read whole.
// The model holds a window of at most kWindow rows of the dataset: model row r stands for the
// dataset's row Offset() + r + 1. A dataset that fits keeps offset 0; a larger one has the window
// moved to the rows shown (ShowRows), so what the view keeps per row stays bounded however far
// the user goes.
class TDBGridModel : public QAbstractTableModel {
public:
    // What the row indicator shows: headerData(row, Qt::Vertical, IndicatorRole).
    enum TIndicator { indNone, indCurrent, indEditing, indInserting };
    static constexpr int IndicatorRole = Qt::UserRole + 1;

    explicit TDBGridModel(QObject* parent = nullptr);
    ~TDBGridModel() override;

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const;
    db::TDataSet* DataSet() const;
    bool Active() const;

    // Cells may be written (the dataset and the field permitting).
    bool Editable = true;

    db::TField* ColumnField(int column) const;
    // The model row of the dataset's current row; -1 when there is none.
    int CurrentRow() const { return m_currentRow; }
    // The dataset's row number (1-based) that a model row stands for; 0 for the row being inserted.
    int RecNoOfRow(int row) const;

    // Rows of the dataset the window can hold; far more than a screen shows.
    static constexpr int kWindow = 512;
    // Rows of the dataset before the window.
    int Offset() const { return m_offset; }
    // Rows 1..RowsFound() are known to exist; MayHaveMore() while the end is not yet reached.
    int RowsFound() const { return m_found; }
    bool MayHaveMore() const { return m_more; }
    // The window does not hold the whole dataset (as far as it is known).
    bool Windowed() const { return m_offset > 0 || m_size >= kWindow; }
    // The model row stands for the dataset's last row.
    bool IsLastRow(int row) const;
    // Makes the window hold the dataset's rows first..last (as far as they exist), learning rows
    // as needed. A window moved resets the model and is told through OnWindowMoved; the current
    // row may then lie outside it (CurrentRow() -1) until the dataset or the keys bring it back.
    // True when the window moved.
    bool ShowRows(int first, int last);

    // Told after the current row moved (the row, -1 for none) and after the columns' display
    // settings changed.
    std::function<void(int row)> OnCurrentRowChanged;
    std::function<void()> OnLayoutChanged;
    // Told when the dataset settles its row (before it is stored, dropped or deleted).
    std::function<void()> OnCheckBrowseMode;
    // Told when a row's indicator changes; without it the model signals a header change.
    std::function<void(int row)> OnIndicatorChanged;
    // Told before and after ShowRows moves the window (a reset over the same dataset rows).
    std::function<void()> OnWindowMoving;
    std::function<void()> OnWindowMoved;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The rows are found as the view scrolls to them, so no count of the whole dataset is needed.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    class Link;
    friend class Link;

    // What, when it changes, makes the rows start afresh.
    struct Shape {
        bool active = false;
        const db::TDataSet* dataSet = nullptr;
        quint64 changes = 0;
        int insertRow = -1; // rows of the dataset before the one being inserted, -1 while not inserting
        bool operator==(const Shape&) const = default;
    };
    // Rows looked for beyond the current one or the last one found.
    static constexpr int kReadAhead = 32;

    void activeChanged();
    void refresh(bool values); // values: the rows' values may have changed, not only the cursor
    void reset();
    void endReset();
    void rebuild();
    int shownRows() const;
    // The model row of the row being inserted; -1 when none is, or it lies outside the window.
    int insertRowInWindow() const;
    // The dataset's row the window must hold: the current one, or where a new row goes.
    int currentPosition() const;
    bool rowExists(int recNo) const;
    // Finds out whether the dataset has upTo rows; at the end the count is exact. A window that
    // reaches the last row found grows with them (told to the view when notify).
    void learnRows(int upTo, bool notify);
    void growWindow(bool notify);
    // Where a window holding rows first..last starts, kept at preferred when that one holds them.
    int windowStart(int preferred, int first, int last) const;
    void placeWindow(int offset);
    void recordChanged(db::TField* field);
    void editingChanged();
    void indicatorChanged(int row);
    void layoutChanged();
    std::vector<db::TField*> visibleFields() const;
    Shape readShape() const;
    int readCurrentRow() const;
    void setCurrentRow(int row);

    std::unique_ptr<Link> m_link;
    std::vector<db::TField*> m_columns;
    Shape m_shape;
    int m_offset = 0;    // rows of the dataset before the window
    int m_size = 0;      // rows of the dataset in the window
    int m_found = 0;     // rows 1..m_found exist
    bool m_more = false; // there may be rows beyond them
    int m_currentRow = -1;
    bool m_busy = false; // rows are being inserted or the model reset
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const { return m_model->DataSource(); }
    TDBGridModel* Model() const { return m_model; }

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    // The width in pixels that a column of this many characters gets.
    int ColumnWidthFor(int displayWidth, const QString& title) const;

    // The keyboard focus moves into the grid from another control of its window.
    std::function<void()> OnEnter;

    // The scroll bar over all the dataset's rows found so far, shown in place of the view's own
    // while the model holds only a window of them. Its value is the top row's RecNo - 1.
    QScrollBar* RowScrollBar() const { return m_rowBar; }
    // The dataset's row at the top of the view (1-based); 0 when there is none.
    int TopRecNo() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

private:
    void followDataSet(int row, bool scroll = true);
    // Full rows the viewport shows.
    int pageRows() const;
    // Shows the dataset's rows from top on (the row scroll bar moved).
    void scrollToRecNo(int top);
    void syncRowBar();
    void placeRowBar();
    void applyColumnWidths();
    // A cell being typed into writes its text into the field.
    void commitOpenEditor();
    void applyOptions();

    TDBGridModel* m_model;
    QScrollBar* m_rowBar = nullptr;
    bool m_scrolling = false; // the row scroll bar moves the view
    // Where the view stood when the model was reset, so a moved window keeps its top row.
    int m_offsetBeforeReset = 0;
    int m_topBeforeReset = 0;
    TDBGridOptions m_options = dgDefaultOptions;
    bool m_readOnly = false;
    bool m_following = false;
    // Each field's pixel width and the display width it was computed from, so a width the
    // user set survives the list being run again.
    struct ColumnWidth {
        db::TField* Field;
        int DisplayWidth;
        int Pixels;
    };
    std::vector<ColumnWidth> m_widths;
};

} // namespace dbctrls
