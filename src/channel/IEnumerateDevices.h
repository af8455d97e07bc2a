#pragma once

namespace jov::motion::fieldbus {

class Channel_Serial_USB;

// The USB plug-in's device enumerator (CreateDevInstance).
class IEnumerateDevices {
public:
    virtual ~IEnumerateDevices() = default;

    // Creates one new description per present USB drive, up to maxItems, stores
    // the pointers in items and returns how many it made (0 when discovery
    // fails). The caller owns and deletes the descriptions.
    virtual int Enumerate(Channel_Serial_USB** items, int maxItems) = 0;
};

}  // namespace jov::motion::fieldbus
