#pragma once

#include <cstdint>
#include <span>

namespace jov::setup::qor {

// The drive's status events by category, as the status pane and the status bar name them. Only
// the status events are listed here (the digital input and output functions belong to the I/O
// forms). Static data: every caller gets pointers into it and never frees them.
class EventCategories {
public:
    struct EventInfo {
        std::int32_t number;  // 0..127: the event's entry in the event table
        const char* name;
        bool inStatus;  // listed in the Drive Status pane
        bool isFault;
        bool counted;  // the drive keeps a counter of it (the Event Counters pane)
    };
    struct Category {
        const char* name;
        std::span<const EventInfo> events;
    };

    static constexpr int kCategoryCount = 20;

    static std::span<const Category> Categories();
    // The status event of that number, or null (numbers without an event, or outside 0..127).
    static const EventInfo* getEvent(int number);
};

}  // namespace jov::setup::qor
