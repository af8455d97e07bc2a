// GoogleTest and GoogleMock, which every test includes (precompiled; see QorBuildSpeed.cmake).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
