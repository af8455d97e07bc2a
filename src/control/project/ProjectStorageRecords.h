#pragma once

#include "files/IStorageRecordSections.h"

namespace jov::motion::drive {
class IDriveReporter;
}
namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::host {

// The drive's storage records (object 147) as sections of a project file:
// the user record for protocol indexes 15 to 25, the shared and private
// records from 26 on, moved between the file's document and the parameter
// cache. The storage layer reads and writes their keys straight in the
// document.
class ProjectStorageRecords : public persist::IStorageRecordSections {
public:
    ProjectStorageRecords(drive::config::CacheEditor& editor, drive::IDriveReporter* reporter)
        : editor_(editor), reporter_(reporter)
    {}

    // False when a record cannot be read from the cache (nothing put) or its
    // keys cannot be written (reported); the save then writes no file.
    bool WriteSections(persist::IniDocument& document, int protocolIndex) override;
    // A section that is missing a key or holds a value that does not convert
    // is reported with the tree's text; the cache keeps what it held.
    bool ReadSections(const persist::IniDocument& document, int protocolIndex) override;

private:
    void Report(const char* text) const;

    drive::config::CacheEditor& editor_;
    drive::IDriveReporter* reporter_;
};

}  // namespace jov::motion::host
