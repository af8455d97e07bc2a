#pragma once

#include "comm/NamedEnum.h"

namespace jov::motion::host::Messages {

// What the drive runs: a bit code, one bit per kind of firmware.
enum class E_OperationMode : unsigned short { None = 0, Bootloader = 1, Updater = 2, Main = 4, Daemon = 8 };

// Only the single-bit codes 0, 1, 2, 4 and 8 are operation modes; stepping
// walks through them in that order.
class C_OperationMode
    : public NamedEnum<C_OperationMode, JOV_SHARED::ENUM::FancyEnum<E_OperationMode, E_OperationMode::None,
                                                                    E_OperationMode::Daemon, unsigned short>> {
public:
    using NamedEnum::NamedEnum;

    static const NameTable& Names();

    bool IsValid(std::int64_t raw) const override;
    unsigned short Next(unsigned short value) const override;
    unsigned short Prev(unsigned short value) const override;
};

// What each of the two cores runs, as one number.
enum class E_SUM_OperationMode : unsigned short {
    None = 0,
    C1Daemon = 1,
    C1Bootloader = 2,
    C1Updater = 3,
    C1Main = 4,
    C2Daemon = 5,
    C2Bootloader = 6,
    C2Updater = 7,
    C2Main = 8,
};

class C_SUM_OperationMode
    : public NamedEnum<C_SUM_OperationMode, JOV_SHARED::ENUM::FancyEnum<E_SUM_OperationMode, E_SUM_OperationMode::None,
                                                                        E_SUM_OperationMode::C2Main, unsigned short>> {
public:
    using NamedEnum::NamedEnum;

    static const NameTable& Names();
};

}  // namespace jov::motion::host::Messages
