#pragma once

#include <string>
#include <string_view>

// The process-wide text of the last failure, shared by all callers of the
// library; safe to use from several threads.
namespace jov::Simulation::LastError {

void set(std::string_view text);
std::string get();

}  // namespace jov::Simulation::LastError
