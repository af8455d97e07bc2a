#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

namespace jov::motion::drive::config {

class ConfigVersion;
class ObjectVersion;

/// The raw image of one drive's objects: one array of 16-bit words, the objects of its
/// configuration version packed back to back in catalogue order, all words 0 at first.
///
/// Every span it hands out lies inside the located object's words.
///
/// The words are shared between threads: a link's worker copies replies in while the UI thread
/// reads and edits them. Whoever reads or writes a value's words holds LockWords for that access,
/// so a value of several words is never seen half old and half new. The placements never change
/// after construction and need no lock.
class ValueCache {
public:
    explicit ValueCache(const ConfigVersion& version);

    ValueCache(const ValueCache&) = delete;
    ValueCache& operator=(const ValueCache&) = delete;

    const ConfigVersion& GetConfigVersion() const noexcept { return *version_; }
    /// Held for each read or write of words; not recursive, so never held while calling back into
    /// code that may take it again (a reporter, the cache editor).
    [[nodiscard]] std::unique_lock<std::mutex> LockWords() const { return std::unique_lock(wordsLock_); }
    int GetWordCount() const noexcept { return static_cast<int>(words_.size()); }
    std::span<std::uint16_t> GetWords() noexcept { return words_; }
    std::span<const std::uint16_t> GetWords() const noexcept { return words_; }

    /// The words of the whole object; false (and an empty span) when it is not in the cache or has
    /// no words.
    bool locateObject(int objectId, std::span<std::uint16_t>& words);
    bool locateObject(int objectId, std::span<const std::uint16_t>& words) const;

    /// The words of one parameter (2 x its word count bytes).
    bool locateValue(int objectId, int parameterId, std::span<std::uint16_t>& words);
    bool locateValue(int objectId, int parameterId, std::span<const std::uint16_t>& words) const;

    /// As locateValue, but for a parameter with a non-zero group key the words of its whole group
    /// from the parameter on. False when the group would reach past the object.
    bool locateValueDynamic(int objectId, int parameterId, std::span<std::uint16_t>& words);

    /// All the words of `object`, for a caller that locates several of its parameters: false when
    /// the cache places another layout under the object's id (or none).
    bool locateLayout(const ObjectVersion& object, std::span<std::uint16_t>& words);

private:
    struct Placement {
        int offset = -1;  ///< -1 for an object without words
        const ObjectVersion* object = nullptr;
    };

    bool LocateParameter(int objectId, int parameterId, bool wholeGroup, std::span<std::uint16_t>& words);
    /// The object's words and its object version, or nothing.
    std::span<std::uint16_t> ObjectWords(int objectId, const ObjectVersion** object);

    const ConfigVersion* version_;
    std::vector<std::uint16_t> words_;
    std::map<int, Placement> placements_;
    std::vector<Placement> placementsById_;  ///< the same for the ids from 0, found without a search
    mutable std::mutex wordsLock_;
};

}  // namespace jov::motion::drive::config
