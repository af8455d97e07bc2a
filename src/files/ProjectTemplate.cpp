// Project templates: one JSON file of product families, their models and feedback groups,
// translated into the sections and keys an opened project file has, so that the rest of
// a load (drive version, copy to the cache) runs exactly as for a project file.

#include "files/ProjectFile.h"

#include "config/cache/IDriveReporter.h"

// The JSON reader of this Boost still includes the deprecated global bind placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>

#include <array>
#include <fstream>
#include <optional>
#include <string_view>

namespace jov::motion::persist {

using boost::property_tree::ptree;
using drive::IDriveReporter;

namespace {

constexpr std::string_view kCommonObject = "Common";
constexpr std::string_view kIncrementalGroup = "INCR";

// Feedback kinds a template may have a group for, by the dialog's text.
enum class FeedbackKind { kNone, kBiss, kEnDat22, kTamagawa, kSsi };

struct FeedbackGroup {
    std::string_view text;
    std::string_view group;
    FeedbackKind kind;
};

constexpr std::array<FeedbackGroup, 4> kFeedbackGroups = {{
    {kTemplateFeedbackTexts[0], "BISS", FeedbackKind::kBiss},
    {kTemplateFeedbackTexts[1], "EN22", FeedbackKind::kEnDat22},
    {kTemplateFeedbackTexts[2], "TAMAGAWA", FeedbackKind::kTamagawa},
    {kTemplateFeedbackTexts[3], "SSI", FeedbackKind::kSsi},
}};

FeedbackKind SelectedKind(const TemplateSelection& selection)
{
    if (selection.size() < 3) {
        return FeedbackKind::kNone;
    }
    for (const FeedbackGroup& group : kFeedbackGroups) {
        if (selection[2].second == group.text) {
            return group.kind;
        }
    }
    return FeedbackKind::kNone;
}

// The kind a group name stands for; nullopt for a name that is not a feedback-kind group
// ("INCR" is handled apart: it applies whatever the kind).
std::optional<FeedbackKind> GroupKind(std::string_view name)
{
    for (const FeedbackGroup& group : kFeedbackGroups) {
        if (name == group.group) {
            return group.kind;
        }
    }
    return std::nullopt;
}

bool IsGroupName(std::string_view name)
{
    return name == kIncrementalGroup || GroupKind(name).has_value();
}

// A name as a path of one step, whatever characters it holds.
ptree::path_type NamePath(const std::string& name)
{
    return ptree::path_type(name, '\0');
}

// Children are addressed by name, never by a dotted path: template names may hold dots.
const ptree& ChildNamed(const ptree& parent, const std::string& name)
{
    const auto found = parent.find(name);
    if (found == parent.not_found()) {
        throw boost::property_tree::ptree_bad_path("No such node", NamePath(name));
    }
    return found->second;
}

// Puts every key of every section of `sections`; later puts of the same section and key replace
// earlier ones.
void PutSectionValues(IniDocument& document, const ptree& sections)
{
    for (const auto& [section, keys] : sections) {
        for (const auto& [key, value] : keys) {
            document.Put(section, key, value.data());
        }
    }
}

// Puts the keys of one section.
void PutSection(IniDocument& document, const std::string& section, const ptree& keys)
{
    for (const auto& [key, node] : keys) {
        document.Put(section, key, node.data());
    }
}

const ptree& ModelOf(const ptree& templates, const TemplateSelection& selection)
{
    if (selection.size() < 2) {
        throw boost::property_tree::ptree_bad_path("No model chosen", ptree::path_type());
    }
    return ChildNamed(ChildNamed(templates, selection[1].first), selection[1].second);
}

}  // namespace

bool ProjectFile::OpenTemplate(const std::string& path, std::string& error, const TemplateSelection& selection)
{
    Report("Opening project template: " + path, IDriveReporter::kInfo);
    path_ = path;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        document_.Clear();
        error = "Invalid project template format.\n\tFile: " + path + "\n\tLine: 0\n\tError: cannot open file\n";
        return false;
    }
    return ReadTemplate(file, path, error, selection);
}

bool ProjectFile::ReadTemplate(std::istream& stream, const std::string& name, std::string& error,
                               const TemplateSelection& selection)
{
    document_.Clear();
    ptree templates;
    try {
        boost::property_tree::read_json(stream, templates);
    } catch (const boost::property_tree::file_parser_error& failure) {
        error = "Invalid project template format.\n\tFile: " + name + "\n\tLine: " + std::to_string(failure.line()) +
                "\n\tError: " + failure.message() + "\n";
        return false;
    }

    const std::string family = selection.empty() ? std::string() : selection[0].second;
    const bool topLevel = selection.empty() || selection[0].first.empty();
    try {
        if (topLevel && family == "QZ") {
            ApplyTemplateQZ(templates, error, selection);
        } else if (topLevel && family == "WKX") {
            ApplyTemplateWKX(templates, error, selection);
        } else {
            ApplyTemplate(templates, error, selection);
        }
    } catch (const boost::property_tree::ptree_error& failure) {
        // A selection the file does not describe must not leave half a template to be copied.
        document_.Clear();
        error = "Invalid project template selection.\n\tFile: " + name + "\n\tError: " + failure.what() + "\n";
        return false;
    }
    return true;
}

void ProjectFile::ApplyCommonSections(const ptree& templates, const TemplateSelection& selection)
{
    if (selection.empty()) {
        throw boost::property_tree::ptree_bad_path("No family chosen", ptree::path_type());
    }
    const ptree& family = ChildNamed(templates, selection[0].second);
    PutSectionValues(document_, ChildNamed(family, std::string(kCommonObject)));
}

bool ProjectFile::ApplyTemplate(const ptree& templates, std::string& /*error*/, const TemplateSelection& selection)
{
    document_.Clear();
    const FeedbackKind selected = SelectedKind(selection);
    ApplyCommonSections(templates, selection);
    for (const auto& [name, child] : ModelOf(templates, selection)) {
        if (name == kIncrementalGroup) {
            PutSectionValues(document_, child);
        } else if (const auto kind = GroupKind(name)) {
            if (*kind == selected) {
                PutSectionValues(document_, child);
            }
        } else {
            PutSection(document_, name, child);
        }
    }
    return true;
}

bool ProjectFile::ApplyTemplateQZ(const ptree& templates, std::string& /*error*/, const TemplateSelection& selection)
{
    document_.Clear();
    const FeedbackKind selected = SelectedKind(selection);
    ApplyCommonSections(templates, selection);
    const ptree& model = ModelOf(templates, selection);
    for (const auto& [name, child] : model) {
        if (!IsGroupName(name)) {
            PutSection(document_, name, child);
        }
    }
    // Groups go last, so a group's key wins over a section's whatever the file order.
    for (const auto& [name, child] : model) {
        const auto kind = GroupKind(name);
        const bool applies =
            name == kIncrementalGroup || (kind && *kind != FeedbackKind::kTamagawa && *kind == selected);
        if (applies) {
            PutSectionValues(document_, child);
        }
    }
    return true;
}

bool ProjectFile::ApplyTemplateWKX(const ptree& templates, std::string& /*error*/, const TemplateSelection& selection)
{
    document_.Clear();
    ApplyCommonSections(templates, selection);
    // From the last pair to the first, so an earlier pair's value wins for the same key.
    for (auto pair = selection.rbegin(); pair != selection.rend(); ++pair) {
        if (pair->first.empty()) {
            continue;
        }
        PutSectionValues(document_, ChildNamed(ChildNamed(templates, pair->first), pair->second));
    }
    return true;
}

}  // namespace jov::motion::persist
