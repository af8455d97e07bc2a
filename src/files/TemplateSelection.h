#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jov::motion::persist {

/// The choices of the project-template dialog, one (parent text, item text) pair per chosen tree
/// item: (empty, family), (family, model) and, when chosen, (model, feedback kind text).
using TemplateSelection = std::vector<std::pair<std::string, std::string>>;

/// The feedback kinds a template offers under a model, by the texts the dialog shows and the
/// template loader reads back; the first two are all a family "EM" offers, a family "IPM" none.
inline constexpr std::array<std::string_view, 4> kTemplateFeedbackTexts{
    "Incremental, BiSS", "Incremental, EnDat 2.2", "Incremental, Tamagawa/Nikon", "Incremental, SSI"};

}  // namespace jov::motion::persist
