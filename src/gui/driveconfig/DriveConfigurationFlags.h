#pragma once

namespace jov::setup::qor {

// The flags of the drive configuration the forms show (DriveConfiguration::GetFlag).
enum DriveConfigurationFlag : int { kSecondConfigurationFlag = 0, kSecondGainSetFlag = 1, kStandAloneFlag = 2 };

}  // namespace jov::setup::qor
