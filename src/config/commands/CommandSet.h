#pragma once

#include "config/cache/ObjectIds.h"

#include <memory>
#include <vector>

namespace jov::motion::drive::config {

class CacheEditor;
class ConfigVersion;
class ObjectVersion;

/// Translates transfers of configuration objects and parameters into drive accesses, and an
/// access back into the object and parameter whose words it carries. One set serves one link of
/// a drive; its family of links decides the kind (JOVKalmirCommandSet, CANOpenCommandSet).
///
/// The set refers to the drive's configuration version and cache editor without owning them; the
/// link rebinds both before every request, so a set always works on the drive's current
/// configuration. No operation throws: a missing object, parameter, group or interface variant
/// answers false. A set takes no lock; the thread that asks the link for a transfer uses it.
class CommandSet {
public:
    /// One drive access. Shared between the set, the queued request and the request worker.
    struct Select {
        Select() = default;
        Select(int index, int subIndex, int wordOffset, bool bySubIndex, int size) noexcept
            : index(index), subIndex(subIndex), wordOffset(wordOffset), bySubIndex(bySubIndex), size(size)
        {}
        Select(const Select&) = default;
        Select& operator=(const Select&) = default;
        virtual ~Select() = default;

        /// Same index, addressing and size, and the same sub-index or word offset: the two carry the
        /// same words (the parameters of one group give such selects).
        virtual bool Equals(const Select& other) const;

        int index = 0;       ///< object-dictionary index
        int subIndex = 0;    ///< used when bySubIndex is true
        int wordOffset = 0;  ///< of the first carried word within the object's cache words
        bool bySubIndex = false;
        int size = 0;  ///< bytes carried
    };
    using SelectList = std::vector<std::shared_ptr<Select>>;

    enum Kind : int { kKalmirKind = 1, kCANopenKind = 2 };

    virtual ~CommandSet() = default;

    CommandSet(const CommandSet&) = delete;
    CommandSet& operator=(const CommandSet&) = delete;

    void SetConfigVersion(const ConfigVersion* version) noexcept { version_ = version; }
    /// The editor only decides which parameters of a process-data mapping object are exchanged.
    void SetCacheEditor(const CacheEditor* editor) noexcept { editor_ = editor; }
    const ConfigVersion* GetConfigVersion() const noexcept { return version_; }
    const CacheEditor* GetCacheEditor() const noexcept { return editor_; }
    int GetKind() const noexcept { return kind_; }

    /// Empties `selects`, then appends the accesses that transfer the whole object. `read` is true
    /// for a transfer from the drive into the cache.
    virtual bool GetObjectSelects(int objectId, bool read, SelectList& selects) const = 0;
    /// Fills the fields of `select` (a fresh one) with the access that carries the parameter,
    /// possibly together with the rest of its group.
    virtual bool GetParameterSelect(int objectId, int parameterId, Select& select) const = 0;
    /// The object and parameter whose words the select's data begins with.
    virtual bool GetSelectParameter(const std::shared_ptr<Select>& select, int& objectId, int& parameterId) const = 0;

protected:
    CommandSet(const ConfigVersion* version, Kind kind) noexcept : version_(version), kind_(kind) {}

    const ObjectVersion* FindObject(int objectId) const;
    /// Empties the list, then finds the object for an object listing: null for an object the drive
    /// lacks and for the prefix object, which is only ever transferred a parameter at a time.
    const ObjectVersion* StartObjectListing(int objectId, SelectList& selects) const;
    bool GetInterfaceVariant(int& variant) const;
    /// The ids to exchange now, in declaration order. Without a cache editor only objects with a
    /// fixed parameter set can answer.
    bool GetActiveParameters(const ObjectVersion& object, std::vector<int>& ids) const;
    /// Appends the select of every active parameter unless `carriesSame` finds it listed already
    /// (the parameters of one group share their select, and the group travels once). True when the
    /// list is not empty. `carriesSame` is asked only about listed selects that have the
    /// candidate's sub-index or word offset: two selects that share neither never carry the same.
    using SameAccessTest = bool (*)(const Select& listed, const Select& candidate);
    bool ListParameterSelects(const ObjectVersion& object, SelectList& selects, SameAccessTest carriesSame) const;

private:
    const ConfigVersion* version_;
    const CacheEditor* editor_ = nullptr;
    Kind kind_;
};

/// Object ids and indexes both command sets treat specially.
namespace command_set_rules {

/// Ids up to this one are ordinary objects; above it only the process-data mapping objects exist.
constexpr int kLastOrdinaryObjectId = 193;
/// The object whose parameter select starts at its first word and which has no object listing.
constexpr int kPrefixObjectId = 4;
constexpr int kPrimaryChannelObjectId = 70;
constexpr int kFirstReceiveMappingObjectId = 1000;
constexpr int kFirstTransmitMappingObjectId = 1032;
constexpr int kLastMappingObjectId = 1063;
/// The native mapping object that also holds the transmission types of the COB-ID object.
constexpr int kNativeTransmitMappingObjectId = 1057;

/// The objects that always travel whole in one select.
bool IsBlockObject(int objectId) noexcept;
/// The process-data mapping objects, 1000 to 1063.
bool IsProcessDataObject(int objectId) noexcept;
/// The standard indexes whose sub-index is the group number itself, not the group number + 1.
bool IsDirectSubIndexIndex(int index) noexcept;
/// The sub-index of a parameter group at an index.
int SubIndexOfGroup(int index, int group) noexcept;
/// The group a sub-index at an index addresses.
int GroupOfSubIndex(int index, int subIndex) noexcept;

}  // namespace command_set_rules

}  // namespace jov::motion::drive::config
