#include "comm/ClearEventHistories.h"

#include "comm/EventHistoryMessages.h"

#include <memory>
#include <stdexcept>

namespace jov::motion::host {

namespace {

struct History {
    std::function<std::unique_ptr<Messages::IMessage>()> makeClearing;
    const char* failureText;
    const char* successText;
};

template <typename HistoryMessage>
std::unique_ptr<Messages::IMessage> ClearingOf()
{
    return std::make_unique<HistoryMessage>(HistoryMessage::kValidityMask);
}

}  // namespace

bool ClearEventHistories(const RequesterSource& requester, IDownloadLog& log)
{
    using namespace Messages;
    const History histories[] = {
        {ClearingOf<RW_ActionStatusHistory>, "Failed Reset Action Status Events Request.",
         "Successfully Cleared Action Status History."},
        {ClearingOf<RW_DriveProtectionHistory>, "Failed Reset Drive Protection Events Request.",
         "Successfully Cleared Drive Protection History."},
        {ClearingOf<RW_DriveStatus1History>, "Failed Reset Drive Status 1 Events Request.",
         "Successfully Cleared Drive Status 1 History."},
        {ClearingOf<RW_DriveStatus2History>, "Failed Reset Drive Status 2 Events Request.",
         "Successfully Cleared Drive Status 2 History."},
        {ClearingOf<RW_DriveStatus3History>, "Failed Reset Drive Status 3 Events Request.",
         "Successfully Cleared Drive Status 3 History."},
        {ClearingOf<RW_SystemProtectionHistory>, "Failed Reset System Protection Events Request.",
         "Successfully Cleared System Protection History."},
    };
    try {
        comm::IMessageExecutor& executor = requester();
        for (const History& history : histories) {
            const std::unique_ptr<IMessage> clearing = history.makeClearing();
            if (const std::unique_ptr<ErrorMessage> failure = executor.Execute(clearing.get())) {
                log.LogMessage(history.failureText);
                log.LogVerbose("Error: " + failure->GetText());
                return false;
            }
            log.LogVerbose(history.successText);
        }
        return true;
    } catch (const std::runtime_error& error) {
        log.LogVerbose("Caught std::runtime_error");
        log.LogVerbose(std::string("Error Message: ") + error.what());
        return false;
    }
}

}  // namespace jov::motion::host
