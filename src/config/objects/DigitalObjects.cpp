#include "config/objects/DigitalObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

DigitalInputConfig::DigitalInputConfig()
    : ConfigObject({.objectId = 18,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2058,
                    .stored = true})
{
    // The drive has no words 28 and 29 (motion engine abort and reset masks).
    AddEach<U16>(0, 27, {0, 43});
    AddEach<U16>(30, 34, {0, 43});
}

DigitalOutputConfig::DigitalOutputConfig()
    : ConfigObject({.objectId = 17,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x205A,
                    .stored = true})
{
    AddEach<U16>(0, 80, {0, 43});
    Add<U16>(81, {0, 23});   // capture three
    Add<U16>(82, {23, 43});  // thermal regulator active
    AddEach<U16>(83, 84, {0, 43});
    // No word 85.
    AddEach<U16>(86, 99, {0, 43});
    AddEach<U16>(100, 105, {23, 43});
}

CaptureConfig::CaptureConfig()
    : ConfigObject({.objectId = 78,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 17},
                    .canOpenIndex = 0x2043,
                    .stored = true})
{
    // The signals a channel's source words may select; a signal is in one of the two lists.
    const std::vector<unsigned short> sourceLow{
        0,   1,   3,   4,   5,   6,   8,   9,   10,  11,  13,  14,  96,  97,  15,  16,  18,  20,  22,
        24,  26,  28,  30,  32,  34,  36,  38,  40,  41,  43,  45,  47,  49,  50,  51,  52,  53,  54,
        55,  56,  57,  58,  60,  61,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
        76,  77,  78,  79,  80,  81,  83,  84,  85,  86,  87,  88,  90,  92,  94,  100, 102, 103, 104,
        106, 108, 110, 112, 113, 114, 115, 116, 118, 119, 121, 123, 125, 127, 129, 131, 132, 133, 135,
        137, 139, 140, 141, 143, 145, 147, 149, 151, 153, 155, 157, 159, 160, 214, 219};
    const std::vector<unsigned short> sourceHigh{0,   2,   7,   12,  17,  19,  21,  23,  25,  27,  29,  31,  33,  35,
                                                 37,  39,  42,  44,  46,  48,  59,  62,  79,  82,  87,  89,  91,  93,
                                                 95,  101, 105, 107, 109, 111, 117, 120, 122, 124, 126, 128, 130, 134,
                                                 136, 138, 142, 144, 146, 148, 150, 152, 154, 156, 158};
    for (int first : {0, 4, 8}) {
        Add<U16>(first, {0, 43}, 0, MakeEnum({0, 1, 2, 3}));  // edge configuration
        Add<U16>(first + 1, {0, 43}, 0, MakeEnum({0, 1}));    // trigger
        Add<U16>(first + 2, {0, 43}, 0, std::make_unique<ParamValidator_Enum<unsigned short>>(sourceLow));
        Add<U16>(first + 3, {0, 43}, 0, std::make_unique<ParamValidator_Enum<unsigned short>>(sourceHigh));
    }
}

PLSConfig::PLSConfig()
    : ConfigObject({.objectId = 121,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2040,
                    .stored = true})
{
    Add<U16>(0, {0, 43});  // configuration
    Add<I32>(1, {0, 43});  // rollover position count
    // Pulse generator one: configuration, lower, upper and repeat-delta positions, pulse width.
    Add<U16>(2, {0, 43});
    AddEach<I32>(3, 5, {0, 43});
    Add<U16>(6, {0, 43});
    // Pulse generator two, the same.
    Add<U16>(7, {0, 43});
    AddEach<I32>(8, 10, {0, 43});
    Add<U16>(11, {0, 43});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 4, 15});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(2, std::vector{0, 1, 2, 3, 4, 6, 8});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(7, std::vector{0, 1, 2, 3, 4, 6, 8});
}

}  // namespace jov::motion::drive::config::config
