/*
 * Reads INI text into sections and keys, lets callers look up, take out, change and add them, and
 * writes them back in order. Entries are views into the text that was read or into arena blocks
 * holding added text, so reading copies no key or value. A hash table finds an entry by section
 * index and key, while a chain through each section's entries keeps their order for writing.
 * Removal only marks an entry dead, which keeps indices and handed-out views usable until Clear or
 * the next Read. FindUnwritable tells beforehand whether the content would break the line format,
 * as Write itself does not check.
 */
#include "files/IniDocument.h"

#include <algorithm>
#include <cstring>
#include <cstdint>

namespace jov::motion::persist {

namespace {

constexpr std::size_t kArenaBlock = 64 * 1024;

// ' ' and the controls from '\t' to '\r' ('\t', '\n', '\v', '\f', '\r').
bool IsBlank(char c)
{
    // Counting '\r' as blank lets text with "\r\n" line ends be read: the '\r' is trimmed with the
    // end of the line.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// memcpy reads from any alignment. The result depends on the machine's byte order, which does no
// harm because hashes live only in memory.
std::uint64_t Load64(const char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Widened to 64 bits so that HashOf can shift it up by 32 without losing bits.
std::uint64_t Load32(const char* at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Keys are short: eight bytes at a time, each mixed in by a multiplication, inline rather than
// through the library's general string hash. The last word is the key's last eight bytes, which
// may overlap the word before; the length is mixed in first, so keys differing only there still
// differ.
std::size_t HashOf(std::size_t section, std::string_view key)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    const auto mix = [](std::uint64_t hash, std::uint64_t word) {
        hash = (hash ^ word) * kMultiplier;
        return hash ^ (hash >> 29);
    };
    // The section takes part, so equal keys in different sections start from different hashes;
    // adding 1 keeps section index 0 from turning the product into zero.
    std::uint64_t hash = (section + 1) * kMultiplier ^ key.size();
    const char* at = key.data();
    const std::size_t size = key.size();
    if (size >= sizeof(std::uint64_t)) {
        // For a 12-byte key the loop takes bytes 0 to 7 and the last word bytes 4 to 11; for an
        // 8-byte key the loop does not run. Nothing is read beyond the key.
        const char* const last = at + size - sizeof(std::uint64_t);
        for (; at < last; at += sizeof(std::uint64_t)) {
            hash = mix(hash, Load64(at));
        }
        hash = mix(hash, Load64(last));
    } else if (size >= sizeof(std::uint32_t)) {
        // Two overlapping halves cover 4 to 7 bytes: a 6-byte key gives bytes 0 to 3 and 2 to 5.
        hash = mix(hash, Load32(at) << 32 | Load32(at + size - sizeof(std::uint32_t)));
    } else if (size > 0) {
        const auto byte = [](char c) { return static_cast<std::uint64_t>(static_cast<unsigned char>(c)); };
        // First, middle and last byte cover lengths 1 to 3; for two bytes the last one simply
        // counts twice.
        hash = mix(hash, byte(at[0]) | byte(at[size / 2]) << 8 | byte(at[size - 1]) << 16);
    }
    // Slots are chosen by the low bits, so the high half is folded down once more.
    return static_cast<std::size_t>(mix(hash, hash >> 32));
}

}  // namespace

IniDocument::IniDocument()
{
    Clear();
}

IniDocument::~IniDocument() = default;

// Ends the life of every view handed out earlier, since both the text and the arena go. The root
// section, for keys ahead of any header, always exists, and the slot count starts at a power of
// two because the probing masks with it.
void IniDocument::Clear()
{
    text_.clear();
    arena_.clear();
    arenaAt_ = nullptr;
    arenaLeft_ = 0;
    sections_.assign(1, Section{});
    lastSection_ = kNoSection;
    lastTaken_ = kEnd;
    sectionIndex_.clear();
    entries_.clear();
    slots_.assign(64, 0);
}

// Sizes the table for that many entries in total, those already added and removed ones included.
// For 100 keys the slots double from 64 to 256, the first power of two not below 200. It never
// shrinks the table.
void IniDocument::Reserve(std::size_t keys)
{
    std::size_t slots = slots_.size();
    while (slots < 2 * keys) {
        slots *= 2;
    }
    if (slots != slots_.size()) {
        Rehash(slots);
    }
    entries_.reserve(keys);
}

// A named section counts even when all its keys have been taken, although Write leaves such a
// section out.
bool IniDocument::Empty() const noexcept
{
    return sectionIndex_.empty() && sections_[kRootSection].keys == 0;
}

// Copies text into memory that stays put until Clear: blocks are never resized, and growing the
// list of blocks moves only their pointers. Text that does not fit the rest of the current block
// starts a new one, and text above the block size gets a block of its own length. Empty text gives
// a view without data, which is why Write guards its copying.
std::string_view IniDocument::Keep(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    if (text.size() > arenaLeft_) {
        const std::size_t size = std::max(kArenaBlock, text.size());
        arena_.push_back(std::make_unique_for_overwrite<char[]>(size));
        arenaAt_ = arena_.back().get();
        arenaLeft_ = size;
    }
    char* at = arenaAt_;
    std::memcpy(at, text.data(), text.size());
    arenaAt_ += text.size();
    arenaLeft_ -= text.size();
    return {at, text.size()};
}

// Dead entries get no slot in the new table, but stay in the entry list because the section chains
// run through them. The slot count must be a power of two.
void IniDocument::Rehash(std::size_t slots)
{
    slots_.assign(slots, 0);
    for (std::uint32_t entry = 0; entry < entries_.size(); ++entry) {
        if (entries_[entry].live) {
            Index(entry);
        }
    }
}

// Slots hold the entry number plus one, so that zero can mean free. Live entries are already
// unique, so no keys are compared here.
void IniDocument::Index(std::uint32_t entry)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = entries_[entry].hash & mask;
    while (slots_[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    slots_[slot] = entry + 1;
}

std::uint32_t IniDocument::FindEntry(std::size_t section, std::string_view key) const
{
    std::size_t freeSlot = 0;
    return Probe(section, key, HashOf(section, key), freeSlot);
}

// Linear probing up to the first free slot. A dead entry is stepped over rather than ending the
// search, because a key added later may sit behind it. The search ends since at least half of the
// slots stay free. The free slot is set only when the key is not found, and holds until the table
// changes.
std::uint32_t IniDocument::Probe(std::size_t section, std::string_view key, std::size_t hash,
                                 std::size_t& freeSlot) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = entries_[slots_[slot] - 1];
        // Comparing the hash first spares nearly every comparison of key texts.
        if (entry.hash == hash && entry.live && entry.section == section && entry.key == key) {
            return slots_[slot] - 1;
        }
    }
    freeSlot = slot;
    return kEnd;
}

// The name is stored as a view, so it must already lie in the read text or the arena. The caller
// makes sure that no section of that name exists.
std::size_t IniDocument::AddSection(std::string_view name)
{
    sections_.push_back(Section{name});
    sectionIndex_.emplace(name, sections_.size() - 1);
    return sections_.size() - 1;
}

// The section keeps its place in the list, as the indices of the sections after it must not shift.
// Adding the name again later makes a new section with a new index, at the end.
void IniDocument::DropSection(std::size_t index)
{
    Section& section = sections_[index];
    for (std::uint32_t at = section.first; at != kEnd; at = entries_[at].next) {
        entries_[at].live = false;
    }
    section.live = false;
    section.keys = 0;
    sectionIndex_.erase(section.name);
}

// Call it before Probe: a rehash moves the slots and would make the free slot found earlier wrong.
// With 64 slots, the 33rd entry doubles the table.
void IniDocument::MakeRoomForOneMore()
{
    // Removed keys stay in the table as markers, so the table grows by every key ever added.
    if (2 * (entries_.size() + 1) > slots_.size()) {
        Rehash(2 * slots_.size());
    }
}

// The free slot must come from a Probe for this same key with no table change since. Key and value
// are stored as views, so their text must already be kept. The entry goes to the end of its
// section's chain, which is the order Write follows.
void IniDocument::AddEntry(std::size_t section, std::string_view key, std::string_view value, std::size_t hash,
                           std::size_t freeSlot)
{
    const auto entry = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{key, value, hash, static_cast<std::uint32_t>(section)});
    Section& owner = sections_[section];
    if (owner.last == kEnd) {
        owner.first = entry;
    } else {
        entries_[owner.last].next = entry;
    }
    owner.last = entry;
    ++owner.keys;
    slots_[freeSlot] = entry + 1;
}

// On failure the document is left empty, with the line number counted from 1 in the error; the
// earlier content is gone either way.
bool IniDocument::Read(std::string text, IniReadError& error)
{
    Clear();
    text_ = std::move(text);
    // Taken only after the move, so that the views point into the member's own characters.
    const std::string_view whole(text_);
    // An upper bound of the keys, so that the table is sized once; memchr runs through the text a
    // vector at a time where a counting loop goes byte by byte.
    std::size_t lines = 1;
    const char* const textEnd = whole.data() + whole.size();
    for (const char* at = whole.data();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(textEnd - at)))) != nullptr;
         ++at) {
        ++lines;
    }
    std::size_t slots = 64;
    while (slots < 2 * lines) {
        slots *= 2;
    }
    slots_.assign(slots, 0);
    entries_.reserve(lines);

    const auto fail = [&](unsigned long line, const char* message) {
        Clear();
        error.line = line;
        error.message = message;
        return false;
    };
    const auto trimEnd = [](const char* first, const char* last) {
        while (last > first && IsBlank(last[-1])) {
            --last;
        }
        return std::string_view(first, static_cast<std::size_t>(last - first));
    };
    std::size_t section = kRootSection;
    unsigned long lineNumber = 0;
    // Line by line; a line's leading blanks are skipped before it is told apart, its trailing
    // blanks are trimmed with the part (name, key or value) they end.
    for (const char* start = whole.data(); start <= textEnd;) {
        ++lineNumber;
        const auto* found =
            static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(textEnd - start)));
        const char* const lineEnd = found != nullptr ? found : textEnd;
        const char* first = start;
        while (first < lineEnd && IsBlank(*first)) {
            ++first;
        }
        start = lineEnd + 1;
        if (first == lineEnd || *first == ';' || *first == '#') {
            continue;
        }
        const std::string_view line(first, static_cast<std::size_t>(lineEnd - first));
        if (*first == '[') {
            // A header without keys leaves no section behind, so its name may appear again later.
            // Nothing refers to the removed index, so the next section can reuse it.
            if (section != kRootSection && sections_[section].keys == 0) {
                sectionIndex_.erase(sections_[section].name);
                sections_.pop_back();
            }
            // The first ']' ends the name, and whatever follows it on the line is ignored.
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                return fail(lineNumber, "unmatched '['");
            }
            const std::string_view name = Trim(line.substr(1, close - 1));
            // Sections and root keys share one set of names; the check for keys below covers the
            // opposite order.
            if (sectionIndex_.count(name) != 0 || FindEntry(kRootSection, name) != kEnd) {
                return fail(lineNumber, "duplicate section name");
            }
            section = AddSection(name);
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives key "a" with value "b=c". A ';' or '#'
        // after it belongs to the value.
        const auto* equals = static_cast<const char*>(std::memchr(first, '=', line.size()));
        if (equals == nullptr) {
            return fail(lineNumber, "'=' character not found in line");
        }
        if (equals == first) {
            return fail(lineNumber, "key expected");
        }
        const std::string_view key = trimEnd(first, equals);
        const std::size_t hash = HashOf(section, key);
        MakeRoomForOneMore();
        std::size_t freeSlot = 0;
        if (Probe(section, key, hash, freeSlot) != kEnd || (section == kRootSection && sectionIndex_.count(key) != 0)) {
            return fail(lineNumber, "duplicate key name");
        }
        const char* valueFirst = equals + 1;
        while (valueFirst < lineEnd && IsBlank(*valueFirst)) {
            ++valueFirst;
        }
        AddEntry(section, key, trimEnd(valueFirst, lineEnd), hash, freeSlot);
    }
    // The last section has no header after it to trigger the same removal.
    if (section != kRootSection && sections_[section].keys == 0) {
        sectionIndex_.erase(sections_[section].name);
        sections_.pop_back();
    }
    return true;
}

// Appends to what the string already holds. Sections come in the order they were added, and a key
// whose value was replaced keeps its place. The line end must not be a view into the output
// string, which the resize may move.
void IniDocument::Write(std::string& out, std::string_view lineEnd) const
{
    // The text's length first, so that it is built in one allocation.
    std::size_t length = out.size();
    for (std::size_t index = kRootSection; index < sections_.size(); ++index) {
        const Section& section = sections_[index];
        if (!section.live || section.keys == 0) {
            continue;
        }
        if (index != kRootSection) {
            // The 2 stands for the brackets. This sum must match the pieces written below exactly,
            // as the copying checks no bounds: "a=1" with a one-character line end counts 4.
            length += section.name.size() + 2 + lineEnd.size();
        }
        for (std::uint32_t at = section.first; at != kEnd; at = entries_[at].next) {
            if (entries_[at].live) {
                length += entries_[at].key.size() + 1 + entries_[at].value.size() + lineEnd.size();
            }
        }
    }
    // Written through a pointer into the text sized above: appending piece by piece checks the
    // capacity four times a line.
    const std::size_t start = out.size();
    out.resize(length);
    char* at = out.data() + start;
    const auto put = [&at](std::string_view piece) {
        if (!piece.empty()) {  // an empty value has no data to copy from
            std::memcpy(at, piece.data(), piece.size());
            at += piece.size();
        }
    };
    const auto writeKeys = [&](const Section& section) {
        for (std::uint32_t index = section.first; index != kEnd; index = entries_[index].next) {
            const Entry& entry = entries_[index];
            if (entry.live) {
                put(entry.key);
                *at++ = '=';
                put(entry.value);
                put(lineEnd);
            }
        }
    };
    // Root keys must come first, because after a header they would be read back as keys of that
    // section.
    writeKeys(sections_[kRootSection]);
    for (std::size_t index = kFirstSection; index < sections_.size(); ++index) {
        const Section& section = sections_[index];
        if (section.live && section.keys != 0) {
            *at++ = '[';
            put(section.name);
            *at++ = ']';
            put(lineEnd);
            writeKeys(section);
        }
    }
}

// Returns a description of the first problem met, or nothing when there is none. It looks for what
// Read would take apart differently: a line break anywhere, ']' in a section name, '=' in a key,
// or a key starting like a comment or a header.
std::optional<std::string> IniDocument::FindUnwritable() const
{
    // Values run to kilobytes (storage areas as hexadecimal text): searched with memchr.
    const auto breaksLine = [](std::string_view text) {
        return !text.empty() && (std::memchr(text.data(), '\n', text.size()) != nullptr ||
                                 std::memchr(text.data(), '\r', text.size()) != nullptr);
    };
    const auto sectionText = [](const Section& section) { return "section [" + std::string(section.name) + "]"; };
    for (std::size_t index = kRootSection; index < sections_.size(); ++index) {
        const Section& section = sections_[index];
        if (!section.live) {
            continue;
        }
        if (index != kRootSection && (breaksLine(section.name) || section.name.find(']') != std::string_view::npos)) {
            return sectionText(section) + " has a name that cannot be written";
        }
        for (std::uint32_t at = section.first; at != kEnd; at = entries_[at].next) {
            const Entry& entry = entries_[at];
            if (!entry.live) {
                continue;
            }
            const std::string_view key = entry.key;
            if (breaksLine(key) || key.find('=') != std::string_view::npos ||
                (!key.empty() && (key.front() == ';' || key.front() == '#' || key.front() == '['))) {
                return "key \"" + std::string(key) + "\" in " + sectionText(section) + " cannot be written";
            }
            if (breaksLine(entry.value)) {
                return "the value of key " + std::string(key) + " in " + sectionText(section) + " holds a line break";
            }
        }
    }
    return std::nullopt;
}

// Finds named sections only; root keys are reached through the root index. Even this const lookup
// updates the remembered section, so threads sharing a document must take turns.
std::size_t IniDocument::FindSection(std::string_view section) const
{
    // Keys come section by section: the section asked for last is most often asked for again.
    if (lastSection_ < sections_.size() && sections_[lastSection_].live && sections_[lastSection_].name == section) {
        return lastSection_;
    }
    const auto found = sectionIndex_.find(section);
    if (found == sectionIndex_.end()) {
        return kNoSection;
    }
    lastSection_ = found->second;
    return lastSection_;
}

// An absent key gives no value, while a key present with nothing after '=' gives an empty view.
std::optional<std::string_view> IniDocument::Find(std::size_t section, std::string_view key) const
{
    if (section == kNoSection) {
        return std::nullopt;
    }
    const std::uint32_t entry = FindEntry(section, key);
    if (entry == kEnd) {
        return std::nullopt;
    }
    return entries_[entry].value;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const
{
    return Find(FindSection(section), key);
}

// Returns the value and marks the entry dead, so that a second call for the key finds nothing. The
// characters stay, and the returned view lasts until Clear or the next Read. Taking the entries in
// order, say 0, 1 and 2, needs no hashing at all, since each call checks the following entry
// directly.
std::optional<std::string_view> IniDocument::Take(std::size_t section, std::string_view key)
{
    if (section == kNoSection) {
        return std::nullopt;
    }
    // A file is most often taken apart in the order it was written: the entry after the one
    // taken last is tried before the table (from the first entry after a clear).
    std::uint32_t entry = lastTaken_ + 1;
    const bool next = entry < entries_.size() && entries_[entry].live && entries_[entry].section == section &&
                      entries_[entry].key == key;
    if (!next) {
        entry = FindEntry(section, key);
        if (entry == kEnd) {
            return std::nullopt;
        }
    }
    lastTaken_ = entry;
    entries_[entry].live = false;
    // Keeps the count of live keys right, as Write and Empty rely on it.
    --sections_[section].keys;
    return entries_[entry].value;
}

// The name is copied only when the section is new.
std::size_t IniDocument::FindOrAddSection(std::string_view section)
{
    const std::size_t index = FindSection(section);
    return index != kNoSection ? index : AddSection(Keep(section));
}

void IniDocument::Put(std::string_view section, std::string_view key, std::string_view value)
{
    Put(FindOrAddSection(section), key, value);
}

// The index must belong to a live section. A new value for a known key leaves the old characters
// in the arena, so views of the old value still read the same. A key taken out earlier is added
// anew, at the end of its section.
void IniDocument::Put(std::size_t index, std::string_view key, std::string_view value)
{
    const std::size_t hash = HashOf(index, key);
    MakeRoomForOneMore();
    std::size_t freeSlot = 0;
    const std::uint32_t entry = Probe(index, key, hash, freeSlot);
    if (entry != kEnd) {
        entries_[entry].value = Keep(value);
        return;
    }
    const std::string_view keptKey = Keep(key);
    AddEntry(index, keptKey, Keep(value), hash, freeSlot);
}

// Does nothing when the section or the key is absent. It also moves the place from which the next
// Take tries first.
void IniDocument::Remove(std::size_t section, std::string_view key)
{
    Take(section, key);
}

void IniDocument::Remove(std::string_view section, std::string_view key)
{
    Remove(FindSection(section), key);
}

// An unknown name is ignored.
void IniDocument::RemoveSection(std::string_view section)
{
    const std::size_t index = FindSection(section);
    if (index != kNoSection) {
        DropSection(index);
    }
}

}  // namespace jov::motion::persist
