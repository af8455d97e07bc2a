#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

// Converts positions, velocities, accelerations and temperatures between the drive's units
// (counts, counts per second, counts per second squared, degrees Celsius) and the units the user
// chose for one drive session. It keeps no unit state of its own: every call reads the session's
// reference drive model (its working units, temperature unit and feedback calibrations) afresh,
// under one recursive lock, so a change of the units is seen by the next call.
//
// "...ToUser" always takes a drive value and answers the user's value; "...FromUser" the reverse.
//
// Translations are shared: a worker that converts (a scope acquisition, a procedure) keeps its
// copy alive. When the session goes, its translation is detached and converts nothing any more
// (values pass unchanged, labels are empty), so a late conversion never reaches a dead session.
class CUserUnitsTranslation {
public:
    // Quantity kinds of the scope signals (those of the signal catalogue).
    enum SignalKind : std::int32_t { kPositionSignal = 2, kVelocitySignal = 3, kTemperatureSignal = 5 };

    explicit CUserUnitsTranslation(mfcext::mvc::DriveSession& session);
    virtual ~CUserUnitsTranslation();
    CUserUnitsTranslation(const CUserUnitsTranslation&) = delete;
    CUserUnitsTranslation& operator=(const CUserUnitsTranslation&) = delete;

    // A NaN result becomes 0. `unscaled` leaves the custom units' ratio out.
    double positionToUser(double value, bool unscaled = false);
    double positionFromUser(double value, bool unscaled = false);
    double velocityToUser(double value, bool unscaled = false);
    double velocityFromUser(double value, bool unscaled = false);
    // Counts per second squared to the user's velocity unit per second, and back.
    double accelerationToUser(double value);
    double accelerationFromUser(double value);
    // Degrees Celsius to the user's temperature unit, and back.
    double temperatureToUser(double celsius);
    double temperatureFromUser(double value);
    // A scope signal's value by the quantity kind of the signal; exact inverses of each other.
    double signalToUser(std::int32_t signal, double value);
    double signalFromUser(std::int32_t signal, double value);
    // A speed in the unit of the drive's motor to drive velocity units; 0 without a velocity
    // calibration (unless the motor's unit is a rate of counts).
    double motorVelocityToDrive(double value);

    std::string getPositionUnits();
    std::string getVelocityUnits();
    // The velocity label, "/" and the time unit: "rpm/s".
    std::string getAccelerationUnits();
    std::string getTemperatureUnits();

    // Reloads the working-units group from the parameter cache into both model copies (after the
    // units were applied); without working units only makes sure the motor and units groups exist.
    void refreshUnitsTransfers();

    // Held by whoever replaces the working units, so that no conversion sees them half-replaced.
    std::recursive_mutex& mutex() { return mutex_; }

    // The session goes: conversions after this leave values unchanged.
    void Detach();

private:
    class Units;

    double ConvertSignal(std::int32_t signal, double value, bool toUser);

    mfcext::mvc::DriveSession* session_;
    std::recursive_mutex mutex_;
};

// The translations of the program's sessions, one per session, made on first use.
void RegisterUserUnitsTranslations();
// Null before RegisterUserUnitsTranslations or after ReleaseUserUnitsTranslations.
std::shared_ptr<CUserUnitsTranslation> GetUserUnitsTranslation(mfcext::mvc::DriveSession* session);
// Forgets and detaches the session's translation; a holder's copy stays valid.
void RemoveUserUnitsTranslation(mfcext::mvc::DriveSession* session);
void ReleaseUserUnitsTranslations();

// How the translations learn a scope signal's quantity kind (the program gives its signal
// catalogue); without one every signal converts unchanged.
void SetSignalKindLookup(std::function<std::int32_t(std::int32_t signal)> lookup);

}  // namespace jov::setup::qor
