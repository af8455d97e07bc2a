#include "config/objects/FirmwareObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ParameterForms.h"
#include "config/objects/StorageRecordImage.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

FirmwareConfig208D::FirmwareConfig208D()
    : ConfigObject({.objectId = 44,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 6},
                    .canOpenIndex = 0x208D,
                    .stored = true})
{
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    AddEach<Text>(0, 2, {0, 43}, 16);  // main, boot-loader and FPGA version texts
    AddEach<U16>(3, 9, {0, 43});       // 9: communication interface
    Add<U16>(21, {0, 43});
    AddEach<U16>(11, 16, {0, 43});
    AddEach<U16>(19, 20, {0, 43});  // motion engine version, program page size
    Add<Text>(18, {0, 43}, 16);
    AddEach<Text>(22, 23, {0, 43}, 16);
    // In boot-loader mode only these exist.
    AddParameterTargetVariant({0, 1, 3, 4, 5, 6}, kTargetRunMode, kAnyVariant);
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(19, std::vector{0, 8});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(21, std::vector{0, 8});
}

FirmwareConfig2090::FirmwareConfig2090()
    : ConfigObject({.objectId = 135,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {6, 43},
                    .canOpenIndex = 0x2090,
                    .stored = true})
{
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    AddEach<Text>(0, 3, {6, 43}, 16);  // 0, 1: main and boot-loader version texts
    AddEach<U16>(4, 5, {6, 43});
    AddEach<U32>(6, 8, {6, 43});  // 8: communication type and subtype
    Add<U64>(9, {6, 43});
    AddEach<U16>(10, 11, {6, 43});  // motion engine program page size, version
    // In boot-loader mode only these exist.
    AddParameterTargetVariant({0, 1, 4, 5}, kTargetRunMode, kAnyVariant);
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(11, std::vector{0, 8});
    // Kept as the drive's object declares it, although parameter 9 is a 64-bit word that 16-bit
    // field access refuses.
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(9, std::vector{0, 8});
}

}  // namespace jov::motion::drive::config::config

namespace jov::motion::drive::config::data {

using namespace forms;

FileTransferStructs::FileTransferStructs()
    : ConfigObject({.objectId = 147,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {15, 43},
                    .stored = true,
                    .dataObject = true})
{
    Add<CachedParameter_Native<UserStorageRecordImage>>(0, {15, 26});
    Add<CachedParameter_Native<PrivateStorageRecordImage>>(1, {26, 43});
    Add<CachedParameter_Native<SharedStorageRecordImage>>(2, {26, 43});
}

}  // namespace jov::motion::drive::config::data

namespace jov::motion::drive::config::block {

using namespace forms;

ConfigRestore::ConfigRestore()
    : ConfigObject({.objectId = 15, .access = ObjectAccess::WriteOnly, .versions = {0, 43}, .canOpenIndex = 0x2009})
{
    Add<U16>(0, {0, 43});
}

ConfigStore::ConfigStore()
    : ConfigObject({.objectId = 14, .access = ObjectAccess::WriteOnly, .versions = {0, 43}, .canOpenIndex = 0x200A})
{
    Add<U16>(0, {0, 43});
}

FirmwareBlock::FirmwareBlock() : ConfigObject({.objectId = 16, .access = ObjectAccess::WriteOnly, .versions = {0, 43}})
{
    AddTargetVariant(kTargetRunMode, kRunModeBootloader);
    Add<Block>(0, {0, 43}, 36);
    AddTargetVariantToEachParameter(kTargetRunMode, kRunModeBootloader);
}

FPGAProgramBlock::FPGAProgramBlock()
    : ConfigObject({.objectId = 84, .access = ObjectAccess::WriteOnly, .versions = {0, 43}})
{
    AddTargetVariant(kTargetRunMode, kRunModeBootloader);
    Add<Block>(0, {0, 43}, 68);
    AddTargetVariantToEachParameter(kTargetRunMode, kRunModeBootloader);
}

PVTBlock::PVTBlock()
    : ConfigObject({.objectId = 65, .access = ObjectAccess::ReadWrite, .versions = {1, 22}, .canOpenIndex = 0x2047})
{
    Add<Block>(0, {1, 22}, 8);
}

ScopeTrace::ScopeTrace()
    : ConfigObject({.objectId = 4, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20B0})
{
    Add<U32>(0, {0, 43});
    Add<Block>(1, {0, 43}, 26);
    Add<Block>(2, {0, 43}, 28);
    AddEach<Block>(3, 4, {0, 43}, 49);
    Add<Block>(5, {0, 43}, 28);
    Add<Block>(6, {0, 43}, 21);
    Add<Block>(7, {0, 43}, 52);
}

SeqProgramBlock::SeqProgramBlock()
    : ConfigObject({.objectId = 107, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20DE})
{
    Add<Block>(0, {0, 43}, 128);
}

SerialEncoderRead::SerialEncoderRead()
    : ConfigObject({.objectId = 105, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x20DA})
{
    AddEach<U16>(0, 10, {0, 43});
}

SerialEncoderWrite::SerialEncoderWrite()
    : ConfigObject({.objectId = 104, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20D9})
{
    AddEach<U16>(0, 3, {0, 43});
}

UserMemoryBlock::UserMemoryBlock()
    : ConfigObject({.objectId = 103, .access = ObjectAccess::ReadWrite, .versions = {0, 17}, .canOpenIndex = 0x20E0})
{
    Add<Block>(0, {0, 17}, 32);
}

FileTransferConfig::FileTransferConfig()
    : ConfigObject({.objectId = 132, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2200})
{
    Add<U16>(0, {0, 43});
    Add<U32>(1, {0, 43});  // the drive controller's command
    // Data blocks of 16 to 2048 words, each with two words more, then two of 2222 words.
    Add<Block>(2, {0, 43}, 18);
    Add<Block>(3, {0, 43}, 34);
    Add<Block>(4, {0, 43}, 66);
    Add<Block>(5, {0, 43}, 130);
    Add<Block>(6, {0, 43}, 258);
    Add<Block>(7, {0, 43}, 514);
    Add<Block>(8, {0, 43}, 1026);
    Add<Block>(9, {0, 43}, 2050);
    AddEach<Block>(10, 11, {0, 43}, 2222);
}

FirmwareDownload::FirmwareDownload()
    : ConfigObject({.objectId = 128, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2210})
{
    AddTargetVariant(kTargetRunMode, kRunModeBootloader);
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    Add<Block>(1, {0, 43}, 4);
    AddEach<U16>(2, 3, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    AddEach<Block>(10, 12, {0, 43}, 2048);
    AddTargetVariantToEachParameter(kTargetRunMode, kRunModeBootloader);
}

}  // namespace jov::motion::drive::config::block
