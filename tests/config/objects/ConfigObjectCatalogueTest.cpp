#include "config/objects/ConfigObjectCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace jov::motion::drive::config {
namespace {

// The object id at every catalogue position: 175 classes, then the process-data objects.
constexpr std::array<int, 200> kCatalogueObjectIds = {
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,   16,   17,   18,
    19,   20,   21,   22,   23,   24,   25,   26,   27,   28,   29,   30,   31,   32,   33,   34,   35,   36,   37,
    38,   39,   40,   42,   43,   44,   45,   46,   47,   48,   49,   50,   51,   52,   53,   54,   55,   56,   57,
    58,   59,   60,   61,   62,   63,   64,   65,   66,   67,   68,   69,   70,   71,   72,   73,   74,   75,   76,
    77,   78,   79,   80,   81,   82,   83,   84,   85,   86,   87,   88,   92,   93,   94,   97,   98,   101,  102,
    103,  104,  105,  106,  107,  108,  109,  110,  111,  112,  113,  114,  115,  121,  122,  123,  124,  125,  126,
    127,  128,  129,  130,  131,  132,  133,  134,  135,  136,  137,  138,  139,  140,  141,  142,  143,  144,  145,
    146,  147,  148,  149,  152,  156,  157,  158,  159,  160,  161,  162,  163,  164,  165,  166,  167,  168,  169,
    170,  171,  172,  173,  174,  175,  176,  177,  178,  179,  180,  181,  182,  183,  184,  185,  186,  187,  188,
    189,  190,  191,  192,  1000, 1032, 1000, 1001, 1002, 1003, 1004, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027,
    1032, 1034, 1035, 1036, 1052, 1053, 1054, 1055, 1056, 1057};

TEST(ConfigObjectCatalogue, KeepsTheCatalogueOrder) {
  const auto prototypes = ConfigObjectCatalogue::Get().GetPrototypes();
  ASSERT_FALSE(prototypes.empty());
  // Every prototype stands at its own position of the full order: the object ids are a
  // subsequence of it, each position taken once.
  auto next = kCatalogueObjectIds.begin();
  for (const ConfigObject* prototype : prototypes) {
    next = std::find(next, kCatalogueObjectIds.end(), prototype->GetObjectId());
    ASSERT_NE(next, kCatalogueObjectIds.end()) << "object " << prototype->GetObjectId() << " out of order";
    ++next;
  }
}

TEST(ConfigObjectCatalogue, IsBuiltOnceAndFreshSetsAreIndependent) {
  const ConfigObjectCatalogue& catalogue = ConfigObjectCatalogue::Get();
  EXPECT_EQ(&catalogue, &ConfigObjectCatalogue::Get());
  EXPECT_LE(catalogue.size(), kCatalogueObjectIds.size());

  const auto fresh = ConfigObjectCatalogue::BuildPrototypes();
  ASSERT_EQ(fresh.size(), catalogue.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_NE(fresh[i].get(), &catalogue[i]);
    EXPECT_EQ(fresh[i]->GetObjectId(), catalogue[i].GetObjectId());
  }
}

TEST(ConfigObjectCatalogue, EveryObjectDeclaresParametersWithinItsOwnIdsOnce) {
  for (const ConfigObject* object : ConfigObjectCatalogue::Get().GetPrototypes()) {
    SCOPED_TRACE(object->GetObjectId());
    EXPECT_FALSE(object->GetParameters().empty());
    EXPECT_LT(object->GetFrom(), object->GetTo());
    // The same id twice is allowed only with disjoint version ranges.
    const auto& parameters = object->GetParameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      for (std::size_t j = i + 1; j < parameters.size(); ++j) {
        if (parameters[i]->GetParameterId() == parameters[j]->GetParameterId()) {
          EXPECT_TRUE(parameters[i]->GetTo() <= parameters[j]->GetFrom() ||
                      parameters[j]->GetTo() <= parameters[i]->GetFrom())
              << "parameter " << parameters[i]->GetParameterId();
        }
      }
    }
  }
}

}  // namespace
}  // namespace jov::motion::drive::config
