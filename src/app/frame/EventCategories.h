#pragma once

#include <cstdint>
#include <span>

namespace jov::motion::host {
class DriveController;
}

namespace jov::setup::qor {

// Status events the program reads by number: the host's own disable, and the bridge being on.
inline constexpr int kSoftwareDisableEvent = 1;
inline constexpr int kBridgeActiveEvent = 80;

// The drive's events and the related digital functions by category: every status event the drive
// reports, every function a digital input can have and every source a digital output can follow,
// with the flags that say where each is offered. The tables are static; refresh recomputes, for
// the current drive, which entries it offers and a few output sources. Every caller gets pointers
// into the tables and never frees them. User-interface thread only.
class EventCategories {
public:
    enum EventKind : std::int32_t { StatusEvent = 0, InputFunction = 1, OutputFunction = 2, HighSpeedCapture = 3 };

    struct EventInfo {
        EventKind kind;
        // Status events 0..127 (also the index of its action entry and of its counter); input
        // functions 0..28; output functions 0..17; the capture entry 0.
        std::int32_t number;
        const char* name;
        bool available;       // offered for the current drive
        bool inStatus;        // listed in the Drive Status pane
        bool inBasicView;     // a row of the basic events view
        bool inAdvancedView;  // a row of the advanced events view (a configurable event)
        bool counted;         // the drive keeps a counter of it (the Event Counters pane)
        bool isFault;
        bool inputFunction;  // offered as the function of a digital input
        bool outputSource;   // offered as a source of a digital output
    };
    struct Category {
        const char* name;
        std::span<const EventInfo> events;
    };

    static constexpr int kCategoryCount = 20;
    // The selector of getFunction that asks for an input function; any other asks for an output's.
    static constexpr int kInputSelector = 13;

    static std::span<const Category> Categories();
    // The status event of that number, or null (numbers without an event, or outside 0..127).
    static const EventInfo* getEvent(int number);
    // An input function 0..28 (selector kInputSelector) or an output function 0..17; null when none.
    static const EventInfo* getFunction(int selector, int number);
    static const EventInfo* getCaptureEvent();
    // By kind: getEvent, an input or output function, the capture entry (number ignored); null for
    // another kind.
    static const EventInfo* getEventOfKind(int kind, int number);

    // Recomputes the run-time flags for the drive from its reference model and configuration.
    // Nothing happens without a drive.
    static void refresh(motion::host::DriveController* drive);
    // Refreshes the catalogue whenever the drive's motor group changes; replaces the previous
    // subscription.
    static void subscribe(motion::host::DriveController* drive);
    // Ends the subscription (the drive's set, when it is still there, forgets it).
    static void unsubscribe();
};

}  // namespace jov::setup::qor
