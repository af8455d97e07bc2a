#pragma once

#include <QString>

#include <functional>

namespace jov::motion::drive::model {
class WorkingUnits;
}

namespace jov::setup::qor::meter {

// How the multimeter shows a value: an SI prefix chosen by its magnitude, the prefixed units and
// the number's digits. Plain functions, no widget.

// Signals that are counts or raw words: never prefixed (5 to 12, 118 to 120).
bool IsUnprefixedSignal(int signalId);

// Values just below a decade move onto it, so that rounding never shows 1000 with the smaller
// prefix (999.9996 becomes 1000.0001).
double NudgeToDecade(double value);

// The drive reports the commutation position (signal 10) in 20 bits a turn: with an absolute
// encoder of finer resolution (in bits) it is shown in the encoder's counts, shifted up in 32 bits.
// Any other resolution leaves it.
double ScaleAbsolutePosition(double value, int resolutionBits);

struct Range {
    QChar prefix;  // 'p', 'n', 'u', 'm', ' ' (none), 'k', 'M', 'G' or 'T'
    double scale;  // the value shown is value / scale
};
// The prefix of a value by its magnitude: "M" from 1e6, "k" from 1000, none from 1, "m" from
// 0.001, else "u"; zero and an unprefixed signal keep none.
Range AutoRange(double value, int signalId);

// Units in centimetres are shown in metres: the factor that turns a value into the units returned
// (1 and the units themselves for every other unit).
struct MetricUnits {
    double factor;
    QString units;
};
MetricUnits ToMetres(const QString& units);

// The units with the prefix: a unit that starts with a prefix of its own ("mm", "uN-m") moves
// that prefix; any other gets the prefix in front (a space for none).
QString PrefixUnits(QChar prefix, const QString& baseUnits);

// What the working units say about the digits of an unprefixed signal.
struct WorkingDigits {
    // User scaling is on and the velocity unit is a rate of "rad" or "rev": positions are angles
    // whatever the user's label.
    bool scaledAngle = false;
    // The working units are those of a linear axis: positions show two decimals.
    bool linearAxis = false;
    // The decimals one count of a linear axis takes in its working unit (3 for 1000 counts a
    // millimetre shown in mm); -1 when unknown.
    int positionDecimals = -1;
};
// None without working units.
WorkingDigits DigitsOf(const motion::drive::model::WorkingUnits* units);
// The decimals that show one count of the given size (in the unit shown): 3 for 0.001, 0 for a
// count of 1 or more; -1 for no size.
int CountDecimals(double count);

// The value's text: "+" in front of 0 and above, 5 significant digits; an unprefixed signal shows
// its whole digits, two decimals more for angles ("rad" or "rev") and for a linear axis, whose
// calibration, where it has one, gives the decimals of one count instead (0 among them).
QString FormatValue(double value, int signalId, const QString& units, WorkingDigits working = {});

// A capture unit's value in the units of the signal it captured, by that signal's quantity kind:
// angles from radians to degrees; positions, velocities and temperatures through `toUser` (the
// kind and the value); any other kind as it is.
double CapturedToUser(double value, int kind, const std::function<double(int kind, double value)>& toUser);

// A value in its signal's base units as the multimeter shows it: in metres for centimetres,
// nudged onto a decade, with its prefix.
struct Shown {
    QString text;
    QString units;  // a leading space where no prefix is shown
};
Shown Show(double value, int signalId, const QString& baseUnits, WorkingDigits working = {});

}  // namespace jov::setup::qor::meter
