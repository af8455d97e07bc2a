#include "plugins/ecatlink/master/EcatErrorList.h"

namespace jov::motion::fieldbus::ecatlink {

void EcatErrorList::Push(const EcatError& error)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (errors_.size() == kCapacity)
        errors_.pop_front();
    errors_.push_back(error);
    ++pushed_;
}

std::optional<EcatError> EcatErrorList::TakeNewestAfter(std::uint64_t pushed)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (pushed_ <= pushed || errors_.empty())
        return std::nullopt;
    EcatError error = errors_.back();
    errors_.pop_back();
    return error;
}

std::uint64_t EcatErrorList::Pushed() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return pushed_;
}

std::optional<EcatError> EcatErrorList::Pop()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (errors_.empty())
        return std::nullopt;
    EcatError error = errors_.front();
    errors_.pop_front();
    return error;
}

bool EcatErrorList::IsEmpty() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return errors_.empty();
}

}  // namespace jov::motion::fieldbus::ecatlink
