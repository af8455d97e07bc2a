#include "files/ProjectKeyMap.h"

#include "config/objects/ObjectTestSupport.h"
#include "config/values/ArrayParameter.h"
#include "config/values/CachedParameter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using jov::motion::persist::FormName;
using jov::motion::persist::FormOf;
using jov::motion::persist::KeyEntry;
using jov::motion::persist::ProjectKeyMap;
using jov::motion::persist::ValueForm;
namespace config = jov::motion::drive::config;

/// Every section with its objects, then every key: object.parameter [section] "key" form.
std::string Listing(const ProjectKeyMap& map)
{
    std::map<std::string, std::set<int>> sections;
    std::ostringstream keys;
    std::size_t count = 0;
    for (const auto& [objectId, entries] : map.GetKeyLists()) {
        for (int parameterId = 0; parameterId < static_cast<int>(entries.size()); ++parameterId) {
            const KeyEntry& entry = entries[static_cast<std::size_t>(parameterId)];
            if (entry.IsEmpty()) {
                continue;
            }
            const std::string& section = map.SectionOf(objectId, parameterId);
            sections[section].insert(objectId);
            keys << objectId << '.' << parameterId << " [" << section << "] \"" << entry.key << "\" "
                 << FormName(FormOf(entry)) << '\n';
            ++count;
        }
    }
    std::ostringstream listing;
    listing << sections.size() << " sections, " << count << " keys\n";
    for (const auto& [section, objects] : sections) {
        listing << "section \"" << section << "\":";
        for (int objectId : objects) {
            listing << ' ' << objectId;
        }
        listing << '\n';
    }
    return listing.str() + keys.str();
}

TEST(ProjectKeyMap, ListsEverySectionAndKeyAsTheGoldenListing)
{
    const std::filesystem::path golden = std::filesystem::path(QOR_FILES_GOLDEN_DIR) / "keymap.txt";
    std::ifstream file(golden);
    ASSERT_TRUE(file) << golden;
    std::stringstream expected;
    expected << file.rdbuf();

    const std::string actual = Listing(ProjectKeyMap());
    if (actual != expected.str()) {
        const auto written = std::filesystem::temp_directory_path() / "keymap.actual.txt";
        std::ofstream(written) << actual;
        FAIL() << "the key map differs from " << golden << "; the map as built is in " << written;
    }
}

TEST(ProjectKeyMap, LooksUpSectionsAndEntries)
{
    const ProjectKeyMap map;
    EXPECT_EQ(map.SectionOf(73, 0), "CanOpen Commands");
    EXPECT_EQ(map.SectionOf(73, 96), "CanOpen Tpdo 26 Mapping");
    EXPECT_EQ(map.EntriesOf(73)[96].key, "TPdo_1_Transmission_Type");
    EXPECT_EQ(map.SectionOf(69), "Access Control");
    EXPECT_TRUE(map.EntriesOf(69).empty());
    EXPECT_EQ(map.SectionOf(4242), "");
    EXPECT_TRUE(map.EntriesOf(4242).empty());
    EXPECT_EQ(map.EntriesOf(93)[0].key, map.EntriesOf(93)[42].key);  // both "BiQuad_Stage_1_Gain"
    EXPECT_EQ(map.SectionOf(125), "Incremental Feedback2 Section");
    EXPECT_EQ(map.EntriesOf(125).size(), 19U);
}

/// The value type a parameter must have for the cache access of a form.
bool AccessMatches(const config::ConfigParameter& parameter, ValueForm form)
{
    const config::ConfigParameter* value = &parameter;
    if (const auto* array = dynamic_cast<const config::IArrayParameter*>(&parameter)) {
        value = &array->GetElementParameter();
    }
    switch (form) {
        case ValueForm::I16: return dynamic_cast<const config::CachedParameter<short>*>(value) != nullptr;
        case ValueForm::U16:
        case ValueForm::Count16: return dynamic_cast<const config::CachedParameter<unsigned short>*>(value) != nullptr;
        case ValueForm::I32: return dynamic_cast<const config::CachedParameter<int>*>(value) != nullptr;
        case ValueForm::U32: return dynamic_cast<const config::CachedParameter<unsigned int>*>(value) != nullptr;
        case ValueForm::F32: return dynamic_cast<const config::CachedParameter<float>*>(value) != nullptr;
        case ValueForm::F64: return dynamic_cast<const config::CachedParameter<double>*>(value) != nullptr;
        case ValueForm::U64: return dynamic_cast<const config::CachedParameter<std::uint64_t>*>(value) != nullptr;
        case ValueForm::Text: return dynamic_cast<const config::CachedParameter<std::string>*>(value) != nullptr;
        case ValueForm::F64Scaled:
        case ValueForm::I32Raw:
            return dynamic_cast<const config::CachedParameter<double>*>(value) != nullptr &&
                   value->GetFormat() != nullptr;
        case ValueForm::Stamp: return true;
    }
    return false;
}

/// Keys whose parameter the catalogue does not declare yet. They stay in the map (they are part of
/// the file format); a drive never supports them, so they are neither read nor written.
std::set<std::string> KeysWithoutCatalogueParameter()
{
    std::set<std::string> keys{"17.85", "18.28", "18.29", "24.0", "64.2",  "66.0",  "66.1",
                               "66.2",  "66.3",  "66.4",  "66.6", "66.10", "66.16", "66.17"};
    for (int parameterId = 0; parameterId <= 105; ++parameterId) {
        keys.insert("77." + std::to_string(parameterId));  // the functionality ids before the support words
    }
    return keys;
}

TEST(ProjectKeyMap, EveryKeyNamesACatalogueParameterOfItsType)
{
    std::set<std::string> missing;
    std::multimap<int, const config::ConfigObject*> prototypes;
    for (const config::ConfigObject* object : config::test::CataloguePrototypes()) {
        prototypes.emplace(object->GetObjectId(), object);
    }
    const ProjectKeyMap map;
    for (const auto& [objectId, entries] : map.GetKeyLists()) {
        for (int parameterId = 0; parameterId < static_cast<int>(entries.size()); ++parameterId) {
            const KeyEntry& entry = entries[static_cast<std::size_t>(parameterId)];
            if (entry.IsEmpty()) {
                continue;
            }
            bool found = false;
            bool typed = false;
            const auto [first, last] = prototypes.equal_range(objectId);
            for (auto it = first; it != last; ++it) {
                for (const auto& parameter : it->second->GetParameters()) {
                    if (parameter->GetParameterId() == parameterId) {
                        found = true;
                        typed = typed || AccessMatches(*parameter, FormOf(entry));
                    }
                }
            }
            if (!found) {
                missing.insert(std::to_string(objectId) + "." + std::to_string(parameterId));
            }
            EXPECT_TRUE(!found || typed) << objectId << '.' << parameterId << " \"" << entry.key
                                         << "\" is not a parameter of form " << FormName(FormOf(entry));
        }
    }
    EXPECT_EQ(missing, KeysWithoutCatalogueParameter());
}

}  // namespace
