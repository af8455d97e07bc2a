#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jov::motion::host {
class DriveController;
}

namespace jov::setup::qor {

// The drive signals a scope or the multimeter can show, in 41 categories: each signal's name,
// unit text and quantity kind, and the flags that decide which signal menus offer it. The tables
// are fixed; refresh adapts them to a drive (units, availability, and the input signals whose
// quantity follows the drive's command source). Menus list signals through listedSignals; the
// Qt menus are filled by fillCategoryMenu (app/controls/SignalCategoryMenu.h).
//
// One catalogue serves the process (Instance) and follows the current drive session. It is read
// and refreshed on the user-interface thread, except quantityKindOf, which any thread may ask.
class SignalCategories {
public:
    // Quantity kinds: how a signal's values convert into the user's units.
    enum QuantityKind : std::int32_t {
        Plain = 0,
        Angle = 1,
        Position = 2,
        Velocity = 3,
        TorqueOrForce = 4,
        Temperature = 5
    };

    struct Signal {
        std::int32_t id = 0;  // 1 to 163 for values, 1025 to 1118 for single bits
        std::string name;
        std::string unit;
        std::int32_t quantityKind = Plain;
        bool available = true;     // the drive can record it
        bool scopeListed = false;  // offered in the scopes' menus without the hidden features
        bool meterListed = false;  // offered in the multimeter's menu without the hidden features
    };

    struct Category {
        std::int32_t id = 0;
        std::int32_t parent = -1;  // -1 for a top-level category
        std::string name;
        bool offered = false;
        bool scope = false;         // in the scopes' menus without the hidden features
        bool meter = false;         // in the multimeter's menu without the hidden features
        bool versionGated = false;  // only for drives of protocol index 18 or above
        std::vector<Signal> signals;
    };

    static constexpr int kCategoryCount = 41;

    static SignalCategories& Instance();
    // A catalogue of its own with the fixed tables (tests).
    SignalCategories();
    ~SignalCategories();
    SignalCategories(const SignalCategories&) = delete;
    SignalCategories& operator=(const SignalCategories&) = delete;

    // Where the catalogue asks whether the hidden features are switched on (off without one).
    void setHiddenFeaturesQuery(std::function<bool()> query) { hiddenFeatures_ = std::move(query); }
    bool hiddenFeatures() const { return hiddenFeatures_ && hiddenFeatures_(); }

    const std::vector<Category>& categories() const { return categories_; }
    // The tables for a caller that adapts them itself (a catalogue of its own in tests).
    std::vector<Category>& editableCategories() { return categories_; }
    // The first record of the id, categories in index order; null for 0 and unknown ids.
    const Signal* findSignal(std::int32_t id) const;
    // The quantity kind of the id's first record as the last refresh left it; -1 for 0 and unknown
    // ids. Safe on any thread: workers convert recorded values with it while the user-interface
    // thread refreshes the catalogue.
    std::int32_t quantityKindOf(std::int32_t id) const;
    // The id from 1 to 163 whose record is named so, ignoring case; -1 when none is.
    std::int32_t findSignalByName(const std::string& name) const;
    // The category's parent; false for a top-level category or an unknown one.
    bool categoryParent(int category, int& parent) const;
    bool isCategoryInScopeMenus(int category) const;
    bool isCategoryInMeterMenus(int category) const;
    // The category's signals a menu offers, in table order: listed for the scopes (forScope) or
    // for the multimeter; a high-resolution scope also needs the drive's digital input or output
    // and an acquisition engine that records the signal; the other menus take ids below 150 only.
    std::vector<const Signal*> listedSignals(int category, bool forScope, bool highResolution) const;

    // The unit texts of the last refresh (empty before one).
    const std::string& positionUnit() const { return positionUnit_; }
    const std::string& velocityUnit() const { return velocityUnit_; }
    const std::string& temperatureUnit() const { return temperatureUnit_; }
    // The protocol-version index of the drive last refreshed; -1 when it had no configuration.
    int protocolIndex() const { return protocolIndex_; }

    // Adapts the tables to the drive: its units, which signals it records, the torque or force
    // signal of its motor and the unit of the input signals. Nothing happens without a drive.
    void refresh(motion::host::DriveController* drive);
    // Refreshes the catalogue whenever the drive configuration, feedback, motor or working-units
    // group of the drive changes; replaces the previous subscription.
    void subscribeToProject(motion::host::DriveController* drive);
    // Ends the subscription (the drive's set, when it is still there, forgets it).
    void unsubscribe();

private:
    class ProjectSubscriber;

    void forEachRecord(std::int32_t id, const std::function<void(Signal&)>& change);
    bool listed(const Signal& signal, bool forScope) const;
    // Copies each id's quantity kind for quantityKindOf, once the records are final.
    void publishKinds();

    std::vector<Category> categories_;
    std::function<bool()> hiddenFeatures_;
    std::string positionUnit_;
    std::string velocityUnit_;
    std::string temperatureUnit_;
    int protocolIndex_ = -1;
    int digitalInputs_ = 0;
    int digitalOutputs_ = 0;
    std::unique_ptr<ProjectSubscriber> subscriber_;
    // The kinds quantityKindOf answers, by id (-1 where no record has the id).
    mutable std::mutex kindsLock_;
    std::vector<std::int32_t> kinds_;
};

}  // namespace jov::setup::qor
