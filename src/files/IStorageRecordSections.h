#pragma once

namespace jov::motion::persist {

class IniDocument;

/// The drive's storage records (object 147: user record, private and shared records), which
/// write their own sections into a project file and read them back. The storage layer
/// implements it; a project file without one carries no storage-record sections.
class IStorageRecordSections {
public:
    virtual ~IStorageRecordSections() = default;
    /// Puts the records the drive's protocol version has into the document.
    virtual bool WriteSections(IniDocument& document, int protocolIndex) = 0;
    /// Reads them from the document into the drive's cache.
    virtual bool ReadSections(const IniDocument& document, int protocolIndex) = 0;
};

}  // namespace jov::motion::persist
