#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace jov::motion::persist {

/// Why a text is not INI: the line (from 1) and what is wrong with it.
struct IniReadError {
    unsigned long line = 0;
    std::string message;
};

/// An INI text as sections of keys, in file order, held flat: the text read once into one
/// buffer, names and values viewed in place, every (section, key) pair found through one hash
/// table. Keys put later are kept in the document's own arena.
///
/// The rules are those project files have always been read and written by: lines trimmed of
/// blanks; ';' or '#' starts a comment line; "[name]" starts a section (text after the ']' is
/// ignored) and a section without keys is dropped; "key=value" splits at the first '='; keys
/// before the first section belong to no section. A section name given twice, a key given twice
/// in its section, a '[' without ']', a line without '=' and a line starting with '=' are errors.
/// Written text has the keys without a section first, then each section that has keys.
class IniDocument {
public:
    /// The index FindSection answers for a section the document lacks.
    static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);

    IniDocument();
    ~IniDocument();
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    /// Replaces the document with the text's sections and keys. On an error the document is
    /// left empty.
    bool Read(std::string text, IniReadError& error);
    /// Appends the text of the document to `out`, each line ended by `lineEnd`.
    void Write(std::string& out, std::string_view lineEnd) const;
    /// The first section, key or value whose written text would not read back as itself (a line
    /// break anywhere, '=' in a key, a key that reads as a comment or a section, ']' in a section
    /// name), described for a message; nullopt when the whole document writes back faithfully.
    std::optional<std::string> FindUnwritable() const;

    void Clear();
    /// Makes room for `keys` keys in all, so that putting them grows nothing.
    void Reserve(std::size_t keys);
    /// No section and no key without a section.
    bool Empty() const noexcept;

    std::size_t FindSection(std::string_view section) const;
    /// The value of a key; nullopt when the section or the key is missing.
    std::optional<std::string_view> Find(std::size_t section, std::string_view key) const;
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    /// The value of a key, which is removed from the document; nullopt when the section or the
    /// key is missing. The value stays readable until the document is cleared or read again.
    std::optional<std::string_view> Take(std::size_t section, std::string_view key);

    /// The section's index, the section appended (empty) when missing. An empty section is not
    /// written and is dropped by the next read.
    std::size_t FindOrAddSection(std::string_view section);
    /// Sets a key's value in place, or appends the key (and the section) when missing.
    void Put(std::string_view section, std::string_view key, std::string_view value);
    /// As Put, in a section found or added already.
    void Put(std::size_t section, std::string_view key, std::string_view value);
    void Remove(std::size_t section, std::string_view key);
    void Remove(std::string_view section, std::string_view key);
    /// Removes a section and all its keys.
    void RemoveSection(std::string_view section);

    /// Visits every section by name, in document order.
    template <class Visit>
    void ForEachSection(Visit&& visit) const
    {
        for (std::size_t index = kFirstSection; index < sections_.size(); ++index) {
            if (sections_[index].live) {
                visit(sections_[index].name);
            }
        }
    }
    /// Visits the keys of a section as (key, value), in document order.
    template <class Visit>
    void ForEachKey(std::string_view section, Visit&& visit) const
    {
        const std::size_t index = FindSection(section);
        if (index == kNoSection) {
            return;
        }
        for (std::uint32_t at = sections_[index].first; at != kEnd; at = entries_[at].next) {
            if (entries_[at].live) {
                visit(entries_[at].key, entries_[at].value);
            }
        }
    }

private:
    static constexpr std::uint32_t kEnd = UINT32_MAX;
    // Section 0 holds the keys that come before any section.
    static constexpr std::size_t kRootSection = 0;
    static constexpr std::size_t kFirstSection = 1;

    struct Section {
        std::string_view name;
        std::uint32_t first = kEnd;
        std::uint32_t last = kEnd;
        std::uint32_t keys = 0;  ///< live keys
        bool live = true;
    };
    struct Entry {
        std::string_view key;
        std::string_view value;
        std::size_t hash = 0;  ///< of the section and key, kept for the table's growth and probes
        std::uint32_t section = 0;
        std::uint32_t next = kEnd;
        bool live = true;
    };

    std::size_t AddSection(std::string_view name);
    void DropSection(std::size_t index);
    /// Grows the table when one more key would fill it past half.
    void MakeRoomForOneMore();
    /// Appends a key to a section, at the free slot Probe found for it.
    void AddEntry(std::size_t section, std::string_view key, std::string_view value, std::size_t hash,
                  std::size_t freeSlot);
    std::uint32_t FindEntry(std::size_t section, std::string_view key) const;
    /// The key's entry; kEnd when missing, with `freeSlot` the slot where it would go.
    std::uint32_t Probe(std::size_t section, std::string_view key, std::size_t hash, std::size_t& freeSlot) const;
    void Index(std::uint32_t entry);
    void Rehash(std::size_t slots);
    std::string_view Keep(std::string_view text);

    std::string text_;
    std::vector<std::unique_ptr<char[]>> arena_;
    char* arenaAt_ = nullptr;
    std::size_t arenaLeft_ = 0;
    std::vector<Section> sections_;
    std::unordered_map<std::string_view, std::size_t> sectionIndex_;
    mutable std::size_t lastSection_ = kNoSection;
    std::uint32_t lastTaken_ = kEnd;  ///< the entry Take took last
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  ///< open addressing: entry index + 1, 0 for a free slot
};

}  // namespace jov::motion::persist
