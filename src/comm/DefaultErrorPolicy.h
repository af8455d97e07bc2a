#pragma once

#include "comm/ISDOErrorPolicy.h"

#include <iosfwd>
#include <vector>

namespace jov::motion::host::comm {

// The policy of every link: one line on the process's standard output per
// failed request whose status is not tolerated.
class DefaultErrorPolicy : public ISDOErrorPolicy {
public:
    DefaultErrorPolicy();
    // Reports into the given stream instead (tests); clones report there too.
    explicit DefaultErrorPolicy(std::ostream& output);

    std::unique_ptr<ISDOErrorPolicy> Clone() const override;
    void HandleError(const fieldbus::SDORequestList& failed) override;
    void Ignore(std::int32_t status) override;
    void ClearIgnored() override;

    const std::vector<std::int32_t>& GetTolerated() const { return tolerated_; }

private:
    std::ostream* output_;
    // Without duplicates, in the order added.
    std::vector<std::int32_t> tolerated_;
};

}  // namespace jov::motion::host::comm
