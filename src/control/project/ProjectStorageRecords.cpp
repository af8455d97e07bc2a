#include "control/project/ProjectStorageRecords.h"

#include "config/cache/IDriveReporter.h"
#include "files/IniDocument.h"
#include "storage/StorageCacheForms.h"
#include "storage/StorageData.h"
#include "storage/StorageTrees.h"

#include <boost/property_tree/exceptions.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace jov::motion::host {
namespace {

namespace ft = FileTransfer;

constexpr const char* kReportTitle = "Project Loader";
constexpr int kFirstUserRecordProtocol = 15;

// Splits a "section.key" path a record writes or reads; a path of another shape has no place in
// an INI file.
bool SplitPath(std::string_view path, std::string_view& section, std::string_view& key)
{
    const std::size_t dot = path.find('.');
    if (dot == std::string_view::npos || dot == 0 || path.find('.', dot + 1) != std::string_view::npos)
        return false;
    section = path.substr(0, dot);
    key = path.substr(dot + 1);
    return true;
}

// Reads each "section.key" path as that key of that section of the document.
ft::RecordKeyReader DocumentReader(const persist::IniDocument& document)
{
    return ft::RecordKeyReader([&document](std::string_view path) -> std::optional<std::string_view> {
        std::string_view section;
        std::string_view key;
        if (!SplitPath(path, section, key))
            return std::nullopt;
        return document.Find(section, key);
    });
}

// Puts each "section.key" path a record writes as that key of that section; a path of another
// shape has no place in an INI file and fails the records.
class DocumentKeys {
public:
    explicit DocumentKeys(persist::IniDocument& document) : document_(document) {}

    ft::RecordKeyWriter Writer()
    {
        return ft::RecordKeyWriter([this](std::string_view path, std::string_view text) {
            std::string_view section;
            std::string_view key;
            if (!SplitPath(path, section, key)) {
                misplaced_ = true;
                return;
            }
            document_.Put(section, key, text);
        });
    }
    bool AllPlaced() const { return !misplaced_; }

private:
    persist::IniDocument& document_;
    bool misplaced_ = false;
};

}  // namespace

void ProjectStorageRecords::Report(const char* text) const
{
    if (reporter_ != nullptr)
        reporter_->Report(kReportTitle, *text != '\0' ? text : "Unknown exception", drive::IDriveReporter::kInfo);
}

bool ProjectStorageRecords::WriteSections(persist::IniDocument& document, int protocolIndex)
{
    DocumentKeys placed(document);
    ft::RecordKeyWriter keys = placed.Writer();
    try {
        if (protocolIndex >= ft::kFirstVer2ProtocolIndex) {
            ft::QORSharedStorage_DataStruct shared{};
            ft::QORPrivateStorage_DataStruct privateData{};
            if (!ft::GetSharedStorage(editor_, shared) || !ft::GetPrivateStorage(editor_, privateData))
                return false;
            ft::QORSharedStorage(shared).ToKeys(keys);
            ft::QORPrivateStorage(privateData).ToKeys(keys);
        } else if (protocolIndex >= kFirstUserRecordProtocol) {
            ft::QORDataStorage_User_DataStruct user{};
            if (!ft::GetUserStorage(editor_, user))
                return false;
            ft::WriteUserStorageKeys(user, keys, protocolIndex);
        }
    } catch (const std::exception& error) {
        Report(error.what());
        return false;
    }
    return placed.AllPlaced();
}

bool ProjectStorageRecords::ReadSections(const persist::IniDocument& document, int protocolIndex)
{
    if (protocolIndex < kFirstUserRecordProtocol)
        return true;
    const ft::RecordKeyReader keys = DocumentReader(document);
    try {
        if (protocolIndex >= ft::kFirstVer2ProtocolIndex) {
            ft::QORPrivateStorage privateStorage;
            privateStorage.FromKeys(keys, protocolIndex);
            ft::QORSharedStorage sharedStorage;
            sharedStorage.FromKeys(keys, protocolIndex);
            return ft::SetPrivateStorage(editor_, privateStorage.GetData()) &&
                   ft::SetSharedStorage(editor_, sharedStorage.GetData());
        }
        ft::QORDataStorage_User_DataStruct user{};
        ft::ReadUserStorageKeys(user, keys, protocolIndex);
        return ft::SetUserStorage(editor_, user);
    } catch (const boost::property_tree::ptree_error& error) {
        Report(error.what());
    } catch (const std::logic_error& error) {  // a hexadecimal text that does not convert
        Report(error.what());
    }
    return false;
}

}  // namespace jov::motion::host
