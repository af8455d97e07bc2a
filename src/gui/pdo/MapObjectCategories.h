#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace jov::motion::drive::config {
class ConfigVersion;
}
namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// The drive objects the user interface offers for PDO mappings and transmit-PDO triggers: 14
// display categories of named entries, each with its units text and unit kind, and, for the
// drive last refreshed, whether the drive has the object and on which mapping lists it may
// appear. The CANopen addresses come from the mappable-object list of the configuration catalogue;
// this catalogue only names and groups.
//
// One catalogue serves the process (Instance) and follows one drive at a time. User-interface
// thread only.
class MapObjectCategories {
public:
    // The lists an entry may appear on; one bit each in a mappable object's category mask.
    enum MappingSet : int { Rpdo = 0, Tpdo = 1, BitChange = 2, ValueChange = 3, ValueReached = 4 };
    static constexpr int kSetCount = 5;
    // How a watched value is shown: the conversion of the trigger editors.
    enum UnitKind : int { None = 0, Position = 2, Velocity = 3, Acceleration = 4, Temperature = 6 };

    struct Entry {
        std::int32_t id = 0;
        QString name;
        QString units;
        std::int32_t unitKind = None;
        bool available = false;
        std::array<bool, kSetCount> inSet{};
    };

    struct Category {
        QString name;
        bool receive = false;   // may appear in a receive mapping view
        bool transmit = false;  // may appear in a transmit mapping view
        std::vector<Entry> entries;
    };

    static MapObjectCategories& Instance();
    // A catalogue of its own, every entry unavailable and on no list (tests).
    MapObjectCategories();

    const std::vector<Category>& Categories() const { return categories_; }

    // The first entry with the id, in display order; null when none has it.
    const Entry* getObject(std::int32_t id) const;
    // The entry's display name, or "Object <id>" for an id without an entry.
    QString NameOf(std::int32_t id) const;

    // Recomputes availability, lists and units for the drive of the session: its reference model
    // (signal counts, working and temperature units) and its configuration version (which
    // objects it has and on which lists). Without a version nothing is available.
    void refresh(mfcext::mvc::IFormSession& session);
    void refresh(const motion::drive::model::DriveModel* reference,
                 const motion::drive::config::ConfigVersion* version);
    // Keeps the catalogue in step with the session's drive: every store or load of its drive
    // configuration or working units refreshes it again for the application's current session.
    // Replaces the subscription made for an earlier session.
    void subscribe(mfcext::mvc::IFormSession& session);

private:
    Entry* Find(std::int32_t id);

    std::vector<Category> categories_;
};

// The configuration version of the session's drive, or null without a connected drive.
const motion::drive::config::ConfigVersion* SessionConfigVersion(mfcext::mvc::IFormSession& session);

}  // namespace jov::setup::qor
