#pragma once
// A list box that keeps its entries sorted by text, without regard to case, and lets several
// entries be selected. Each entry may carry a number of its own (the key of what it names), which
// tells entries of the same text apart.
#include <QListWidget>
#include <QStringList>

namespace components {

class TSortedListBox : public QListWidget {
public:
    explicit TSortedListBox(QWidget* parent = nullptr);

    // Puts the text at its place by name, carrying object; the index it took.
    int Add(const QString& text, int object = 0);
    void AddStrings(const QStringList& texts);
    void Delete(int index);
    void Clear() { clear(); }
    int Count() const { return count(); }
    QString Strings(int index) const;
    // The number the entry carries; 0 for none.
    int Objects(int index) const;
    QStringList Items() const;
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
};

} // namespace components
