#include "config/objects/DataObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::data {

using namespace forms;

// The list order is the records' word order: the reserve block comes before the version id and
// checksum, whatever their ids.

EncoderData::EncoderData()
    : ConfigObject({.objectId = 24,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 15},
                    .canOpenIndex = 0x20E5,
                    .stored = true,
                    .dataObject = true})
{
    Add<I32>(1, {0, 43});           // index offset
    Add<Block>(2, {0, 43}, 111);    // reserve
    Add<U16>(3, {0, 43});           // checksum
    AddEach<Float>(4, 6, {0, 43});  // encoder resolution, analog feedback position and velocity scaling
    AddEach<U16>(7, 13, {0, 43});
    Add<U16>(14, {0, 43});  // version id
}

MotorData::MotorData()
    : ConfigObject({.objectId = 30,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 15},
                    .canOpenIndex = 0x20E3,
                    .stored = true,
                    .dataObject = true})
{
    AddEach<Text>(0, 1, {0, 43}, 16);  // manufacturer, model
    AddEach<Float>(2, 10, {0, 43});
    Add<Text>(11, {0, 43}, 16);  // feedback model
    Add<Float>(12, {0, 43});     // number of poles
    AddEach<Text>(13, 15, {0, 43}, 16);
    Add<U16>(16, {0, 43});  // power
    AddEach<Float>(17, 22, {0, 43});
    AddEach<I16>(23, 25, {0, 43}, 0, MakeNumericRange<std::int16_t>(0, 1));
    Add<I16>(26, {0, 43});         // rated bus voltage
    Add<Block>(27, {0, 43}, 120);  // reserve
    Add<U16>(29, {0, 43});         // version id
    Add<U16>(28, {0, 43});         // checksum
}

Motor2Data::Motor2Data()
    : ConfigObject({.objectId = 45,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 15},
                    .canOpenIndex = 0x20E4,
                    .stored = true,
                    .dataObject = true})
{
    AddEach<Text>(0, 2, {0, 43}, 16);                                // unit texts
    Add<U16>(3, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 4));  // feedback device
    Add<U16>(4, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 7));  // commutation type
    AddEach<I32>(5, 8, {0, 43});
    AddEach<U16>(9, 12, {0, 43});
    AddEach<U16>(13, 72, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 22));  // hall, encoder and motor selections
    Add<U16>(73, {0, 43});                                                     // number of indices
    Add<Float>(74, {0, 43}, 0, MakeNumericRange<float>(0.0f, 99999.0f));       // maximum temperature
    AddEach<U16>(75, 98, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 22));  // aux encoder selections
    Add<U16>(101, {0, 43});                                                    // resolver cycles per revolution
    Add<U16>(102, {0, 43});                                                    // resolver multi-speed
    Add<Block>(99, {0, 43}, 102);                                              // reserve
    Add<U16>(103, {0, 43});                                                    // version id
    Add<U16>(100, {0, 43});                                                    // checksum
}

SetupData::SetupData()
    : ConfigObject({.objectId = 36,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 15},
                    .canOpenIndex = 0x20E1,
                    .stored = true,
                    .dataObject = true})
{
    AddEach<Float>(0, 1, {0, 43});  // nominal bus voltage, pole pitch
    AddEach<U16>(2, 11, {0, 43});
    Add<Float>(12, {0, 43});        // custom halls deviation
    AddEach<U16>(13, 14, {0, 43});  // aux encoder present, type
    Add<Double>(15, {0, 43});       // aux encoder line count
    Add<Text>(16, {0, 43}, 16);     // aux encoder label
    AddEach<U16>(17, 22, {0, 43});  // 22: gain configuration switch state
    Add<Text>(25, {0, 43}, 16);     // digital absolute encoder manufacturer
    Add<U16>(26, {0, 43});          // selected network protocol
    Add<Block>(23, {0, 43}, 66);    // reserve
    Add<U16>(24, {0, 43});          // checksum
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(22, 0x7);
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(4, std::vector{0, 8});
}

UserData::UserData()
    : ConfigObject({.objectId = 37,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 15},
                    .canOpenIndex = 0x200B,
                    .stored = true,
                    .dataObject = true})
{
    AddEach<Text>(0, 1, {0, 43}, 16);  // drive name, firmware name
    Add<Block>(2, {0, 43}, 94);        // reserve
    Add<U16>(4, {0, 43});              // version id
    Add<U16>(3, {0, 43});              // checksum
}

UserUnitsData::UserUnitsData()
    : ConfigObject({.objectId = 29,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 15},
                    .canOpenIndex = 0x20E2,
                    .stored = true,
                    .dataObject = true})
{
    AddEach<U16>(0, 8, {0, 43});         // units
    AddEach<Double>(9, 16, {0, 43});     // load pre-scale and scale factors
    AddEach<Text>(17, 18, {0, 43}, 16);  // load unit labels
    AddEach<Double>(19, 28, {0, 43});    // user pre-scaling and scale factors
    AddEach<Text>(29, 31, {0, 43}, 16);  // user unit labels
    AddEach<U16>(32, 36, {0, 43});
    Add<Block>(37, {0, 43}, 87);  // reserve
    Add<U16>(39, {0, 43});        // version id
    Add<U16>(38, {0, 43});        // checksum
}

}  // namespace jov::motion::drive::config::data
