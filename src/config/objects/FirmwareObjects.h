#pragma once

#include "config/cache/ConfigObject.h"

// The objects that describe the drive's firmware and carry its data exchanges rather than a
// control loop: firmware identification, the storage records, and the blocks through which the
// program stores and restores the configuration and moves images, traces and programs.

namespace jov::motion::drive::config::config {

/// Firmware identification up to protocol index 5; its parameter 9 is the communication interface.
class FirmwareConfig208D : public ConfigObject {
public:
    FirmwareConfig208D();
};

/// Firmware identification from protocol index 6 on; its parameter 8 is the communication type
/// (high half) and subtype (low half).
class FirmwareConfig2090 : public ConfigObject {
public:
    FirmwareConfig2090();
};

}  // namespace jov::motion::drive::config::config

namespace jov::motion::drive::config::data {

/// The storage records kept in the drive, one parameter each: the user record (0) up to protocol
/// index 25, the private (1) and shared (2) records from 26 on.
class FileTransferStructs : public ConfigObject {
public:
    FileTransferStructs();
};

}  // namespace jov::motion::drive::config::data

namespace jov::motion::drive::config::block {

/// Restores the stored configuration: the drive controller writes its command words one by one.
class ConfigRestore : public ConfigObject {
public:
    ConfigRestore();
};

/// Stores the configuration: the drive controller writes its command words one by one.
class ConfigStore : public ConfigObject {
public:
    ConfigStore();
};

/// A block of a firmware image; boot-loader only.
class FirmwareBlock : public ConfigObject {
public:
    FirmwareBlock();
};

/// A block of an FPGA image; boot-loader only.
class FPGAProgramBlock : public ConfigObject {
public:
    FPGAProgramBlock();
};

class PVTBlock : public ConfigObject {
public:
    PVTBlock();
};

/// A 32-bit word and the trace records of a scope capture.
class ScopeTrace : public ConfigObject {
public:
    ScopeTrace();
};

class SeqProgramBlock : public ConfigObject {
public:
    SeqProgramBlock();
};

class SerialEncoderRead : public ConfigObject {
public:
    SerialEncoderRead();
};

class SerialEncoderWrite : public ConfigObject {
public:
    SerialEncoderWrite();
};

class UserMemoryBlock : public ConfigObject {
public:
    UserMemoryBlock();
};

/// A command word, a 32-bit command and the blocks of a file transfer.
class FileTransferConfig : public ConfigObject {
public:
    FileTransferConfig();
};

/// Firmware download; boot-loader only.
class FirmwareDownload : public ConfigObject {
public:
    FirmwareDownload();
};

}  // namespace jov::motion::drive::config::block
