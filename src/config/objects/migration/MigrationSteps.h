#pragma once

#include "config/objects/StorageRecordImage.h"
#include "config/objects/migration/MigrationStep.h"

#include <cstdint>
#include <optional>

/// The conversions of the migration steps, one pair per step that converts anything; the chains
/// that order them are in MigrationChains.cpp.
namespace jov::motion::drive::config::migration {

// First generation (0.1 to 0.7) and the second generation up to 1.1.8.
void Up_0_1_And_0_5(const MigrationContext& context);
void Up_0_5_And_0_6(const MigrationContext& context);
void Up_0_7_And_1_0(const MigrationContext& context);
void Down_0_7_And_1_0(const MigrationContext& context);
void Up_1_1_6_And_1_1_7(const MigrationContext& context);

// 1.1.8 to 2.0.0: the data objects and the storage records.
void Up_1_1_8_And_2_0_0(const MigrationContext& context);
void Down_1_1_8_And_2_0_0(const MigrationContext& context);

// 2.0.0 to 2.1.0.
void Up_2_0_1_And_2_0_2(const MigrationContext& context);
void Down_2_0_1_And_2_0_2(const MigrationContext& context);
void Up_2_0_4_And_2_0_5(const MigrationContext& context);
void Down_2_0_4_And_2_0_5(const MigrationContext& context);
void Up_2_0_6_And_2_1_0(const MigrationContext& context);
void Down_2_0_6_And_2_1_0(const MigrationContext& context);

// 2.1.0 to 3.8.0.
void Up_2_1_0_And_3_0_0(const MigrationContext& context);
void Down_2_1_0_And_3_0_0(const MigrationContext& context);
void Up_3_0_0_And_3_1_0(const MigrationContext& context);
void Down_3_0_0_And_3_1_0(const MigrationContext& context);
void Up_3_1_0_And_3_2_0(const MigrationContext& context);
void Down_3_1_0_And_3_2_0(const MigrationContext& context);
void Up_3_2_1_And_3_3_0(const MigrationContext& context);
void Up_3_3_0_And_3_4_0(const MigrationContext& context);
void Up_3_5_0_And_3_6_0(const MigrationContext& context);

/// The fields of the user record that 3.2.0 split into the private and shared records, joined
/// into `user` again (its other fields are left as they are).
void JoinUserRecord(data::UserStorageRecordImage& user, const data::PrivateStorageRecordImage& privateRecord,
                    const data::SharedStorageRecordImage& shared);

/// The shared record's commutation code (its field at 278) for the user record's commutation type
/// (its field at 200) of a linear or rotary motor; none for a type the shared record cannot hold.
/// The shared record tells a linear motor by this code alone.
std::optional<std::uint16_t> SharedCommutationCode(std::uint16_t userType, bool linear);

}  // namespace jov::motion::drive::config::migration
