#pragma once

#include "config/cache/ConfigObject.h"

// The data records of the older protocol generations (up to protocol index 14): motor
// descriptions, encoder data, the set-up data of the configuration tool, the user's drive and
// firmware names and the user-units settings. Each record is a fixed number of words: its typed
// values, a reserve block, and a version id and checksum.

namespace jov::motion::drive::config::data {

class EncoderData : public ConfigObject {
public:
    EncoderData();
};

class MotorData : public ConfigObject {
public:
    MotorData();
};

class Motor2Data : public ConfigObject {
public:
    Motor2Data();
};

class SetupData : public ConfigObject {
public:
    SetupData();
};

class UserData : public ConfigObject {
public:
    UserData();
};

class UserUnitsData : public ConfigObject {
public:
    UserUnitsData();
};

}  // namespace jov::motion::drive::config::data
