#pragma once

#include <QComboBox>

namespace jov::persist::motordb {
class SearchTrie;
}

namespace jov::setup::qor {

// An editable combo box that completes the typed text with the first list entry that begins
// with it (ignoring case) and selects the completed tail, so that the next keystroke replaces it.
// Backspace and Delete remove characters without completing again until another key is pressed.
class CComboCompletion : public QComboBox {
    Q_OBJECT
public:
    explicit CComboCompletion(QWidget* parent = nullptr);

protected:
    // Called before each completion; the list to complete from.
    virtual void FillList() {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditUpdate(const QString& typed);

    bool complete_ = true;
};

// The completion combo box of the motor-database search: its list is refilled from the search
// trie with the completions of the trimmed text as the user types.
class MDBComboCompletion : public CComboCompletion {
    Q_OBJECT
public:
    using CComboCompletion::CComboCompletion;
    void SetSearchTrie(const persist::motordb::SearchTrie* trie) { trie_ = trie; }

protected:
    void FillList() override;

private:
    const persist::motordb::SearchTrie* trie_ = nullptr;
};

}  // namespace jov::setup::qor
