#include "config/objects/ControlBoardObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

ConfigObject_Control::ConfigObject_Control()
    : ConfigObject({.objectId = 47,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x20D0,
                    .stored = true})
{
    Add<U16>(0, {0, 43});
    Add<U16>(31, {0, 43});
    AddEach<U16>(1, 2, {0, 43});  // mode words of configurations 0 and 1
    AddEach<U16>(3, 4, {0, 43}, 0, MakeEnum({0, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28}));
    Add<U16>(32, {1, 43}, 0, MakeEnum({0, 8, 9, 10, 11, 20, 32}));  // commutation source
    AddEach<U16>(5, 6, {0, 43}, 0, MakeEnum({0, 4, 5, 12, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 33, 34}));
    AddEach<U16>(7, 8, {0, 43}, 0, MakeEnum({0, 7, 14, 13, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 31}));
    AddEach<U16>(9, 10, {0, 43}, 0, MakeEnum({0, 1, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 14, 30}));
    AddEach<U16>(11, 22, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 63));
    AddEach<U16>(23, 24, {0, 43}, 0, MakeEnum({0, 1, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27}));
    AddEach<U16>(25, 26, {0, 43}, 0, MakeEnum({0, 1, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 35, 36}));
    AddEach<U16>(27, 28, {0, 43}, 0, MakeEnum({0, 1, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 37}));
    AddEach<U16>(29, 30, {0, 43}, 0, MakeEnum({0, 1, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 38}));
    AddFieldEditor<ModeEditor>(1);
    AddFieldEditor<ModeEditor>(2);
}

AuxCommandConfig::AuxCommandConfig()
    : ConfigObject({.objectId = 61,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2046,
                    .stored = true})
{
    Add<U16>(0, {0, 43});  // input counts
    Add<I16>(1, {0, 43});  // output counts
    Add<U16>(2, {0, 43});  // input counts, mode 1
    Add<I16>(3, {0, 43});  // output counts, mode 1
}

CounterCommandInputModule::CounterCommandInputModule()
    : ConfigObject({.objectId = 130, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x204C})
{
    // Every parameter starts at protocol index 1, so the object does too.
    Add<U16>(0, {1, 43});  // operational mode
    // Torque, velocity and position, each for configurations 0 and 1.
    for (int first = 1; first <= 16; first += 3) {
        Add<U16>(first, {1, 43});                             // input counts
        Add<I16>(first + 1, {1, 43});                         // output counts
        Add<FixedPoint>(first + 2, {1, 43}, Signed(32, 16));  // conversion gain
    }
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 4});
}

ControlBoardConfig::ControlBoardConfig()
    : ConfigObject({.objectId = 35,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 43},
                    .canOpenIndex = 0x208C,
                    .stored = true})
{
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    Add<U16>(0, {0, 43});              // hardware id
    AddEach<Text>(1, 5, {0, 43}, 16);  // name, version, serial number, build date and time
    AddEach<U16>(6, 9, {0, 43});       // numbers of digital and analog inputs and outputs
    Add<Text>(10, {0, 43}, 3);
    AddEach<Block>(11, 12, {0, 43}, 4);
    AddEach<Text>(13, 17, {0, 43}, 16);  // the product's name, version, serial number, build date and time
    AddEach<U32>(18, 21, {0, 43});       // storage area sizes
    Add<Block>(22, {0, 43}, 4);
    AddEach<U16>(25, 26, {1, 43});  // communication and feedback board hardware ids
    Add<U16>(27, {1, 43});
    AddEach<U32>(23, 24, {0, 43});
    AddTargetVariantToEachParameter(kTargetRunMode, kAnyVariant);
}

DynOpCodeConfig::DynOpCodeConfig()
    : ConfigObject({.objectId = 114, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20CA})
{
    AddEach<U16>(0, 26, {0, 43});
}

ParamSigConfig::ParamSigConfig()
    : ConfigObject({.objectId = 101,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 16},
                    .canOpenIndex = 0x200D,
                    .stored = true})
{
    Add<Block>(0, {0, 43}, 4);    // time stamp
    AddEach<U16>(1, 4, {0, 43});  // signatures
}

DeadbandConfig::DeadbandConfig()
    : ConfigObject({.objectId = 82,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 10},
                    .canOpenIndex = 0x203D,
                    .stored = true})
{
    for (int first : {0, 3}) {
        Add<I16>(first, {0, 43}, 0, MakeNumericRange<std::int16_t>(0, 1));  // type
        AddEach<I32>(first + 1, first + 2, {0, 43});                        // width, set point
    }
}

}  // namespace jov::motion::drive::config::config
