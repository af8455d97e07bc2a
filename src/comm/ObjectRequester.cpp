#include "comm/ObjectRequester.h"

#include "comm/DefaultErrorPolicy.h"
#include "comm/ParseException.h"
#include "comm/RequestWorker.h"

#include <cstdio>
#include <exception>
#include <string>

namespace jov::motion::host::comm {

using Messages::ErrorMessage;
using Messages::IMessage;
using Messages::MessageBuffer;
using Messages::ParseException;

namespace {

constexpr std::uint16_t kNoSubIndex = 0xFFFF;

std::string TextOf(const std::exception& failure)
{
    const char* text = failure.what();
    return text != nullptr && *text != '\0' ? text : "Unknown exception";
}

std::string RequestFailureText(std::int32_t status, std::uint16_t index, std::uint8_t subIndex)
{
    char command[32];
    std::snprintf(command, sizeof command, "0x%04x/%u", static_cast<unsigned int>(index),
                  static_cast<unsigned int>(subIndex));
    return "SDO Failed with Return Status: " + std::to_string(status) + ", Command: " + command + "\n";
}

}  // namespace

ObjectRequester::ObjectRequester(IRequesterResources* resources, DriveController* driveKey, int linkIndex,
                                 std::unique_ptr<ISDOErrorPolicy> errorPolicy)
    : resources_(resources), driveKey_(driveKey), linkIndex_(linkIndex),
      errorPolicy_(errorPolicy != nullptr ? std::move(errorPolicy) : std::make_unique<DefaultErrorPolicy>())
{
}

ObjectRequester::ObjectRequester(const ObjectRequester& other)
    : resources_(other.resources_), driveKey_(other.driveKey_), linkIndex_(other.linkIndex_), link_(other.link_),
      errorPolicy_(other.errorPolicy_->Clone())
{
}

ObjectRequester& ObjectRequester::operator=(const ObjectRequester& other)
{
    if (this != &other)
        *this = ObjectRequester(other);
    return *this;
}

ObjectRequester::~ObjectRequester() = default;

void ObjectRequester::RefreshBindings()
{
    link_ = resources_ != nullptr ? resources_->BindLink(driveKey_, linkIndex_) : IRequesterResources::LinkBindings{};
}

void ObjectRequester::ExecuteAndWait(const std::shared_ptr<fieldbus::SDORequest>& request, bool priority)
{
    if (link_.worker == nullptr)
        request->CompleteWith(fieldbus::status_class::LineFailure);
    else if (priority)
        link_.worker->EnqueuePriority(request);
    else
        link_.worker->Enqueue(request);
    request->Wait();
}

std::unique_ptr<ErrorMessage> ObjectRequester::Execute(IMessage* message)
{
    RefreshBindings();
    if (message == nullptr)
        return std::make_unique<ErrorMessage>("message is nullptr.", ErrorMessage::NoRequest, false, 0, kNoSubIndex, 0);

    const bool isRead = message->IsRead();
    const std::uint16_t index = message->GetIndex();
    const std::uint16_t size = message->GetPayloadSize();
    std::uint8_t subIndex = 0;
    try {
        subIndex = message->GetSubIndex();
    } catch (const std::exception& failure) {
        return std::make_unique<ErrorMessage>(TextOf(failure), ErrorMessage::NoRequest, isRead, index, kNoSubIndex,
                                              size);
    }
    const auto encodingFailure = [&](const std::string& text) {
        return std::make_unique<ErrorMessage>(text, ErrorMessage::EncodingFailed, isRead, index, subIndex, size);
    };

    std::unique_ptr<MessageBuffer> buffer;
    if (isRead) {
        buffer = std::make_unique<MessageBuffer>(size);
    } else {
        try {
            buffer = message->Serialize();
        } catch (const ParseException& failure) {
            return encodingFailure(TextOf(failure));
        }
        // The channel object sends the payload size from the buffer: a
        // shorter one would be read past its end.
        if (buffer == nullptr || buffer->GetSize() < size)
            return encodingFailure("Serialized data is shorter than the payload size " + std::to_string(size) + ".");
    }

    auto request = std::make_shared<fieldbus::SDORequest>(0, 0, isRead, buffer->GetData(),
                                                          fieldbus::SDOAddress{index, subIndex, size});
    ExecuteAndWait(request, false);
    if (request->status != fieldbus::status_class::Success)
        return std::make_unique<ErrorMessage>(RequestFailureText(request->status, index, subIndex),
                                              ErrorMessage::RequestFailed, isRead, index, subIndex, size);
    if (isRead) {
        try {
            message->Deserialize(std::move(buffer));
        } catch (const ParseException& failure) {
            return encodingFailure(TextOf(failure));
        }
    }
    return nullptr;
}

}  // namespace jov::motion::host::comm
