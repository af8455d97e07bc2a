#include "comm/OperationMode.h"

namespace jov::motion::host::Messages {

const C_OperationMode::NameTable& C_OperationMode::Names()
{
    static const NameTable names = {
        {0, "None"}, {1, "Bootloader"}, {2, "Updater"}, {4, "Main"}, {8, "Daemon"},
    };
    return names;
}

bool C_OperationMode::IsValid(std::int64_t raw) const
{
    return raw == 0 || raw == 1 || raw == 2 || raw == 4 || raw == 8;
}

unsigned short C_OperationMode::Next(unsigned short value) const
{
    for (const unsigned short mode : {1, 2, 4})
        if (mode > value)
            return mode;
    return 8;
}

unsigned short C_OperationMode::Prev(unsigned short value) const
{
    switch (value) {
        case 8: return 4;
        case 4: return 2;
        case 2: return 1;
        default: return 0;
    }
}

const C_SUM_OperationMode::NameTable& C_SUM_OperationMode::Names()
{
    // The names stay as users have always seen them, "Bootkader" included.
    static const NameTable names = {
        {0, "None"},      {1, "C1 Daemon"},    {2, "C1 Bootkader"}, {3, "C1 Updater"}, {4, "C1 Main"},
        {5, "C2 Daemon"}, {6, "C2 Bootkader"}, {7, "C2 Updater"},   {8, "C2 Main"},
    };
    return names;
}

}  // namespace jov::motion::host::Messages
