/*
 * Checks that the identification calls find the gain, frequency and damping, or time constant, of
 * a plant from its frequency response. In most tests a model with known values is evaluated at
 * chosen frequencies, wrapped in a measured record and passed to the exported call, and the result
 * is compared with the values put in. One test fits a swept winding directly through the C++
 * function and compares the remaining distance with a reference. The rest cover noise, the rebuilt
 * input record, refused arguments, optimiser errors and the plant for a position loop around a
 * velocity loop.
 */
#include "RecordHandles.h"

#include "tunecore/Identification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace tunecore_test;
namespace SystemID = jov::Simulation::SystemID;
using jov::Simulation::Endpoint;
using jov::Simulation::logspace;

namespace {

// The measured record of a model's response at the given frequencies.
Handle<AutoTuneDLL_FrequencyRespData> measuredResponse(const jov::Simulation::TF::TransferFunction& model,
                                                       const std::vector<double>& frequencies)
{
    return frequencyResponse(frequencies, model.evaluate(frequencies));
}

// A first-order corner in Hz as the time constant the records report: 50 Hz gives 1 / (2 * pi *
// 50), about 3.18 ms.
double timeConstant(double cornerHz)
{
    return 1.0 / (2 * std::numbers::pi * cornerHz);
}

TEST(IdentificationExports, CurrentLoopRecoversTheModel)
{
    struct Case {
        double K, f0, zeta;
    };
    // The cases spread gain, frequency and damping, all with damping below 1. The sweep from 10 to
    // 4000 Hz contains each natural frequency, so the data show both sides of it.
    for (const Case c : {Case{2.0, 1000.0, 0.5}, Case{0.3, 400.0, 0.9}, Case{5.0, 2500.0, 0.3}}) {
        auto measured = measuredResponse(SystemID::currentModel(c.K, c.f0, c.zeta, 50'000),
                                         logspace(10, 4000, 40, Endpoint::Included));
        AutoTuneDLL_CurrentLoopID id{};
        auto plant = transferFunction();
        ASSERT_EQ(AutoTuneDLL_IdentifyCurrentLoop(measured.get(), &id, plant.get()), 0) << lastError();
        EXPECT_NEAR(id.gain, c.K, c.K * 1e-6);
        EXPECT_NEAR(id.naturalFrequency, c.f0, c.f0 * 1e-6);
        EXPECT_NEAR(id.damping, c.zeta, 1e-6);
        EXPECT_NEAR(id.inverseGain, 1 / c.K, 1e-6 / c.K);
        // The term is 2 * zeta * f0 / K: the first case gives 2 * 0.5 * 1000 / 2 = 500. It
        // combines three fitted values, and its tolerance is ten times wider than theirs.
        EXPECT_NEAR(id.dampingTerm, 2 * c.zeta * c.f0 / c.K, 2 * c.zeta * c.f0 / c.K * 1e-5);
        EXPECT_EQ(plant->count, 3u);
        // The caller passes no sample time. The current plant comes back with 50 microseconds, the
        // velocity plant further down with 100; the models take the same times in nanoseconds.
        EXPECT_EQ(plant->sampleTime, 50e-6);
    }
}

// A winding (0.9 ohm, 1.3 mH) swept on the simulated drive, in dB and degrees:
// on these points the fit used to stall where the model met the measurement
// at one frequency, with a summed distance twenty times the least one and the
// winding's time constant 1 % short. The least distance is that at the
// reference point, the optimum of a fit run again and again from its end.
TEST(IdentificationExports, CurrentLoopFitDoesNotStallWhereTheModelMeetsOneFrequency)
{
    struct Point {
        double frequency, magnitude, phase;
    };
    const Point swept[] = {
        {10.0000, 0.87761, -5.2648},      {12.0045, 0.86386, -6.3205},       {14.4109, 0.84092, -7.5726},
        {17.2997, 0.81441, -9.0755},      {20.7675, 0.76197, -10.8552},      {24.9304, 0.69998, -12.9555},
        {29.9278, 0.60729, -15.4376},     {35.9270, 0.47592, -18.3763},      {43.1288, 0.30902, -21.7363},
        {51.7741, 0.04362, -25.6118},     {62.1525, -0.28162, -29.9810},     {74.6113, -0.72199, -34.7508},
        {89.5675, -1.26387, -39.9754},    {107.5217, -1.99206, -45.1877},    {129.0750, -2.82810, -50.6882},
        {154.9487, -3.81907, -55.9750},   {186.0089, -4.91967, -61.1610},    {223.2953, -6.15906, -65.6841},
        {268.0560, -7.48105, -70.1272},   {321.7891, -8.87265, -73.9986},    {386.2934, -10.31165, -77.5776},
        {463.7278, -11.79652, -80.8289},  {556.6843, -13.31084, -83.8293},   {668.2744, -14.84219, -86.6861},
        {802.2333, -16.38709, -89.4463},  {963.0449, -17.93649, -92.1743},   {1156.0920, -19.49474, -95.0179},
        {1387.8364, -21.04907, -98.0206}, {1666.0350, -22.59428, -101.2932}, {2000.0000, -24.13733, -104.8905},
    };
    SystemID::FreqData measured;
    // Without these two flags the table would be read as plain magnitudes and radians.
    measured.magnitudeInDb = true;
    measured.phaseInDegrees = true;
    for (const Point& p : swept) {
        measured.frequencies.push_back(p.frequency);
        measured.magnitudes.push_back(p.magnitude);
        measured.phases.push_back(p.phase);
    }
    // Adds up the distances between measured and modelled values in the complex plane, so errors
    // in magnitude and phase both count. Both parameter sets are judged by this same sum.
    const auto summedDistance = [&](double K, double f0, double zeta) {
        const auto model = SystemID::currentModel(K, f0, zeta, 50'000);
        const auto response = measured.response();
        double sum = 0;
        for (std::size_t i = 0; i < response.size(); ++i)
            sum += std::abs(response[i] - model.evaluate(measured.frequencies[i]));
        return sum;
    };

    const SystemID::CurrentID fit = SystemID::IdentifyCurrent(measured, 50'000);
    // Bounds the sum and not the parameters: the fit may end elsewhere than the reference point as
    // long as its distance is at most 1 % larger.
    EXPECT_LE(summedDistance(fit.K, fit.f0, fit.zeta), 1.01 * summedDistance(1.11112, 826.7, 3.8322));
    // The slower pole's time constant is the winding's L / R.
    const double slowPole = 2 * std::numbers::pi * fit.f0 * (fit.zeta - std::sqrt(fit.zeta * fit.zeta - 1));
    EXPECT_NEAR(1 / slowPole, 1.3e-3 / 0.9, 0.005 * 1.3e-3 / 0.9);
}

TEST(IdentificationExports, VelocityAndPositionLoopsRecoverTheModel)
{
    const std::vector<double> frequencies = logspace(5, 2000, 30, Endpoint::Included);
    // Both fits get the same gain, corner and frequencies. The position result is allowed a
    // relative error of 1e-4, the velocity result only 1e-6.
    for (auto [K, corner] : {std::pair{3.0, 50.0}, std::pair{0.2, 300.0}}) {
        auto velocity = measuredResponse(SystemID::velocityModel(K, corner, 100'000), frequencies);
        AutoTuneDLL_VelocityLoopID velocityId{};
        auto velocityPlant = transferFunction();
        ASSERT_EQ(AutoTuneDLL_IdentifyVelocityLoop(velocity.get(), &velocityId, velocityPlant.get()), 0);
        EXPECT_NEAR(velocityId.gain, K, K * 1e-6);
        EXPECT_NEAR(velocityId.timeConstant, timeConstant(corner), timeConstant(corner) * 1e-6);
        EXPECT_EQ(velocityPlant->sampleTime, 100e-6);

        auto position = measuredResponse(SystemID::positionModel(K, corner, 100'000), frequencies);
        AutoTuneDLL_PositionLoopID positionId{};
        auto positionPlant = transferFunction();
        ASSERT_EQ(AutoTuneDLL_IdentifyPositionLoop(position.get(), &positionId, positionPlant.get()), 0);
        EXPECT_NEAR(positionId.gain, K, K * 1e-4);
        EXPECT_NEAR(positionId.timeConstant, timeConstant(corner), timeConstant(corner) * 1e-4);
    }
}

// The response with complex noise of up to `fraction` of each value, the same on every run.
std::vector<std::complex<double>> withNoise(std::vector<std::complex<double>> response, double fraction)
{
    // The fixed seed and the sequence the standard lays down for this generator make a failure
    // repeatable.
    std::mt19937 generator(57);
    // Maps the generator's range from 0 to its maximum onto -1 to 1.
    const auto uniform = [&] { return 2.0 * static_cast<double>(generator()) / std::mt19937::max() - 1.0; };
    // The noise is a factor and so scales with each value: a fraction of 0.01 gives a real part
    // from 0.99 to 1.01 and an imaginary part within 0.01 of zero. A fraction of 0 leaves the
    // response unchanged.
    for (std::complex<double>& value : response)
        value *= std::complex<double>(1.0 + fraction * uniform(), fraction * uniform());
    return response;
}

TEST(IdentificationExports, VelocityLoopRecoversLargeRawGains)
{
    // The velocity pane's default sweep: 50 frequencies from 10 to 1000 Hz.
    const std::vector<double> frequencies = logspace(10, 1000, 50, Endpoint::Included);
    struct Case {
        double noise, tolerance;
    };
    // Gains in the tens of thousands meet corners near the low end of the sweep, such as 21.7 Hz,
    // and one well inside it at 392 Hz.
    for (auto [K, corner] : {std::pair{58829.0, 21.7}, std::pair{75120.0, 40.0}, std::pair{15004.0, 392.0}}) {
        // Exact data must give the values back within 0.1 %, data with 1 % noise within 1 %.
        for (const Case c : {Case{0.0, 1e-3}, Case{0.01, 1e-2}}) {
            const auto response = SystemID::velocityModel(K, corner, 100'000).evaluate(frequencies);
            auto measured = frequencyResponse(frequencies, withNoise(response, c.noise));
            AutoTuneDLL_VelocityLoopID id{};
            auto plant = transferFunction();
            ASSERT_EQ(AutoTuneDLL_IdentifyVelocityLoop(measured.get(), &id, plant.get()), 0) << lastError();
            EXPECT_NEAR(id.gain, K, K * c.tolerance) << "noise " << c.noise;
            EXPECT_NEAR(id.timeConstant, timeConstant(corner), timeConstant(corner) * c.tolerance)
                << "K " << K << ", noise " << c.noise;
        }
    }
}

TEST(IdentificationExports, PositionLoopSucceedsOnExactData)
{
    // The objective falls to round-off level on data the model reproduces exactly.
    const std::vector<double> frequencies = logspace(4, 250, 50, Endpoint::Included);
    // The gains differ by more than five orders of magnitude, and each corner lies inside the
    // sweep.
    for (auto [K, corner] : {std::pair{58829.0, 21.7}, std::pair{2.0, 30.0}, std::pair{0.2, 200.0}}) {
        auto measured = measuredResponse(SystemID::positionModel(K, corner, 100'000), frequencies);
        AutoTuneDLL_PositionLoopID id{};
        auto plant = transferFunction();
        // The result code is the main point here: a fit that has nothing left to improve must
        // still count as a success.
        ASSERT_EQ(AutoTuneDLL_IdentifyPositionLoop(measured.get(), &id, plant.get()), 0) << lastError();
        EXPECT_NEAR(id.gain, K, K * 1e-6);
        EXPECT_NEAR(id.timeConstant, timeConstant(corner), timeConstant(corner) * 1e-6);
    }
}

TEST(IdentificationExports, MeasuredRecordIsRebuiltInNewArrays)
{
    const std::vector<double> frequencies = logspace(5, 2000, 20, Endpoint::Included);
    const auto response = SystemID::velocityModel(1.5, 80, 100'000).evaluate(frequencies);
    auto measured = frequencyResponse(frequencies, response);
    // Kept only to compare addresses. The call replaces the arrays, so this pointer must not be
    // read afterwards, and callers have to fetch freq and resp from the record again.
    const double* oldFreq = measured->freq;
    AutoTuneDLL_VelocityLoopID id{};
    auto plant = transferFunction();
    ASSERT_EQ(AutoTuneDLL_IdentifyVelocityLoop(measured.get(), &id, plant.get()), 0);
    EXPECT_NE(measured->freq, oldFreq);
    ASSERT_EQ(measured->count, 20u);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // The frequencies must come back exactly, while the response may differ by rounding.
        EXPECT_EQ(measured->freq[i], frequencies[i]);
        EXPECT_NEAR(measured->resp[i].re, response[i].real(), 1e-15);
        EXPECT_NEAR(measured->resp[i].im, response[i].imag(), 1e-15);
    }
}

TEST(IdentificationExports, RefusedArguments)
{
    // A single valid point is enough for the argument checks, so each refusal below is caused by
    // the null or empty argument.
    auto measured = frequencyResponse({10}, {{1, 0}});
    auto empty = frequencyResponse();
    auto plant = transferFunction();
    AutoTuneDLL_CurrentLoopID current{};
    AutoTuneDLL_PositionLoopID position{};
    EXPECT_EQ(AutoTuneDLL_IdentifyCurrentLoop(nullptr, &current, plant.get()), 2);
    EXPECT_EQ(AutoTuneDLL_IdentifyCurrentLoop(measured.get(), nullptr, plant.get()), 2);
    EXPECT_EQ(AutoTuneDLL_IdentifyCurrentLoop(measured.get(), &current, nullptr), 2);
    // A record without any points counts as a bad argument, the same as a null pointer.
    EXPECT_EQ(AutoTuneDLL_IdentifyPositionLoop(empty.get(), &position, plant.get()), 2);
    EXPECT_EQ(AutoTuneDLL_IdentifyPositionAroundVelLoop(nullptr, 1.0, plant.get()), 2);
    EXPECT_EQ(AutoTuneDLL_IdentifyPositionAroundVelLoop(plant.get(), 1.0, nullptr), 2);
}

TEST(IdentificationExports, StartOutsideTheBoundsIsTheOptimisersError)
{
    // The corner guess of 20 kHz lies above the fit's bound of 10 kHz.
    auto measured = frequencyResponse({20000}, {{1, 0}});
    AutoTuneDLL_VelocityLoopID id{};
    auto plant = transferFunction();
    // The arguments themselves are valid, so the result is 1 and not 2, and the text comes from
    // the failed fit.
    EXPECT_EQ(AutoTuneDLL_IdentifyVelocityLoop(measured.get(), &id, plant.get()), 1);
    EXPECT_THAT(lastError(), testing::HasSubstr("bounds"));
}

TEST(IdentificationExports, PositionAroundVelocityLoopScalesTheIntegratingPlant)
{
    // Coefficients are stored from the lowest power up: this is (0.1 + 0.1 z) / (-0.8 + z).
    auto velocityLoop = transferFunction({0.1, 0.1}, {-0.8, 1}, 100e-6);
    auto unit = transferFunction();
    auto halved = transferFunction();
    ASSERT_EQ(AutoTuneDLL_IdentifyPositionAroundVelLoop(velocityLoop.get(), 1.0, unit.get()), 0);
    ASSERT_EQ(AutoTuneDLL_IdentifyPositionAroundVelLoop(velocityLoop.get(), 2.0, halved.get()), 0);
    ASSERT_EQ(unit->count, 3u);
    ASSERT_EQ(halved->count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // The scale divides only the numerator: 2.0 halves each coefficient and leaves the poles
        // alone. The tolerance is this small because the coefficients themselves are around 1e-6.
        EXPECT_NEAR(halved->num[i], unit->num[i] / 2, 1e-18);
        EXPECT_EQ(halved->den[i], unit->den[i]);
    }
    // (0.1 z + 0.1) / (z - 0.8) times 50e-6 (z + 1) / (z - 1)
    EXPECT_NEAR(unit->num[0], 5e-6, 1e-18);
    EXPECT_NEAR(unit->num[1], 1e-5, 1e-18);
    EXPECT_NEAR(unit->den[0], 0.8, 1e-15);
    EXPECT_NEAR(unit->den[1], -1.8, 1e-15);
}

}  // namespace
