#include "control/project/ProjectStorageRecords.h"

#include "config/cache/IDriveReporter.h"
#include "storage/StorageCacheForms.h"
#include "storage/StorageData.h"
#include "storage/StorageTrees.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/ptree.hpp>

#include <stdexcept>

namespace jov::motion::host {
namespace {

namespace ft = FileTransfer;

constexpr const char* kReportTitle = "Project Loader";
constexpr int kFirstUserRecordProtocol = 15;

}  // namespace

void ProjectStorageRecords::Report(const char* text) const
{
    if (reporter_ != nullptr)
        reporter_->Report(kReportTitle, *text != '\0' ? text : "Unknown exception", drive::IDriveReporter::kInfo);
}

bool ProjectStorageRecords::WriteSections(boost::property_tree::ptree& tree, int protocolIndex)
{
    if (protocolIndex >= ft::kFirstVer2ProtocolIndex) {
        ft::QORSharedStorage_DataStruct shared{};
        ft::QORPrivateStorage_DataStruct privateData{};
        if (!ft::GetSharedStorage(editor_, shared) || !ft::GetPrivateStorage(editor_, privateData))
            return false;
        ft::QORSharedStorage(shared).ToTree(tree);
        ft::QORPrivateStorage(privateData).ToTree(tree);
        return true;
    }
    if (protocolIndex >= kFirstUserRecordProtocol) {
        ft::QORDataStorage_User_DataStruct user{};
        if (!ft::GetUserStorage(editor_, user))
            return false;
        ft::WriteUserStorageTree(user, tree, protocolIndex);
    }
    return true;
}

bool ProjectStorageRecords::ReadSections(const boost::property_tree::ptree& tree, int protocolIndex)
{
    try {
        if (protocolIndex >= ft::kFirstVer2ProtocolIndex) {
            ft::QORPrivateStorage privateStorage;
            privateStorage.FromTree(tree, protocolIndex);
            ft::QORSharedStorage sharedStorage;
            sharedStorage.FromTree(tree, protocolIndex);
            return ft::SetPrivateStorage(editor_, privateStorage.GetData()) &&
                   ft::SetSharedStorage(editor_, sharedStorage.GetData());
        }
        if (protocolIndex >= kFirstUserRecordProtocol) {
            ft::QORDataStorage_User_DataStruct user{};
            ft::ReadUserStorageTree(user, tree, protocolIndex);
            return ft::SetUserStorage(editor_, user);
        }
        return true;
    } catch (const boost::property_tree::ptree_error& error) {
        Report(error.what());
    } catch (const std::logic_error& error) {  // a hexadecimal text that does not convert
        Report(error.what());
    }
    return false;
}

}  // namespace jov::motion::host
