#pragma once

#include "channel/Channel.h"

namespace jov::motion::fieldbus {

// A SynqNet node. No plug-in serves this type; the description keeps its
// address so that projects naming it still load.
class SynqNetChannel : public Channel {
public:
    SynqNetChannel() : Channel(channel_type::SynqNet) {}
    ~SynqNetChannel() override;

    // "-N <n> " while S is -1, otherwise "-S <s> -P <p> -N <n> ".
    void GetAddressText(std::string& out) const override;
    // Reads back either form; the numbers not found keep N 0, S -1, P -1.
    void SetAddressText(const std::string& text) override;

    std::int32_t GetN() const { return n_; }
    void SetN(std::int32_t n) { n_ = n; }
    std::int32_t GetS() const { return s_; }
    void SetS(std::int32_t s) { s_ = s; }
    std::int32_t GetP() const { return p_; }
    void SetP(std::int32_t p) { p_ = p; }

private:
    std::int32_t n_ = 0;
    std::int32_t s_ = -1;
    std::int32_t p_ = -1;
};

}  // namespace jov::motion::fieldbus
