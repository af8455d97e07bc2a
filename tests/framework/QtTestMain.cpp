#include "framework/QtTestEnvironment.h"

// Registered before gtest's main runs the tests.
static ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new qortest::QtApplicationEnvironment);
