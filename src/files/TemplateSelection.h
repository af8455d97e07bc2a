#pragma once

#include <string>
#include <utility>
#include <vector>

namespace jov::motion::persist {

/// The choices of the project-template dialog, one (parent text, item text) pair per chosen tree
/// item: (empty, family), (family, model) and, when chosen, (model, feedback kind text).
using TemplateSelection = std::vector<std::pair<std::string, std::string>>;

}  // namespace jov::motion::persist
