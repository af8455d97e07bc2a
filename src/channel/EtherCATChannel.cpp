/*
 * Uses the adapter name itself as address text, unchanged and unchecked in both directions.
 */
#include "channel/EtherCATChannel.h"

namespace jov::motion::fieldbus {

EtherCATChannel::~EtherCATChannel() = default;

void EtherCATChannel::GetAddressText(std::string& out) const
{
    out = adapterName_;
}

void EtherCATChannel::SetAddressText(const std::string& text)
{
    adapterName_ = text;
}

}  // namespace jov::motion::fieldbus
