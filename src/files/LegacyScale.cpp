/*
 * Two fixed rules for reading project files: the divisor that brings a schema-1 value to the units
 * of the cache, and the keys whose absence a load tolerates. Both depend only on their arguments,
 * and the ratings behind the divisor must have been read from the file before the first value is
 * converted.
 */
#include "files/LegacyScale.h"

namespace jov::motion::persist {

double LegacyScaleFactor(int objectId, int parameterId, const LegacyScaleInputs& inputs)
{
    const double r = inputs.switchingFrequency;
    const double q = inputs.busVoltage;
    const double p = inputs.peakCurrent;
    const int n = parameterId;
    switch (objectId) {
        // A rating of 0 makes the factor 0, so a caller has to test for that before dividing.
        case 3:  // current loop
            if (n == 4 || n == 6 || n == 12 || n == 13 || n == 43) {
                return 2 * p;
            }
            break;
        case 20:  // analog outputs
            if (n == 2 || n == 7) {
                return 20.0;
            }
            break;
        case 21:  // analog inputs
            // Only the even parameters 0 to 14 are scaled; parameter 3, say, gets 1.0.
            if (n >= 0 && n <= 14 && n % 2 == 0) {
                return 20.0;
            }
            break;
        case 26:  // voltage protection
            if (n >= 0 && n <= 2) {
                return 1.05 * q;
            }
            break;
        case 51:  // velocity limits
            if (n >= 0 && n <= 6) {
                return 0.5 * r;
            }
            break;
        case 63:  // homing
            if (n == 0 || n == 1) {
                return 0.5 * r;
            }
            // A switching frequency of 20000 gives 0.25 * 20000 * 20000 = 100000000.
            if (n == 3) {
                return 0.25 * r * r;
            }
            break;
        case 68:  // stop
            if (n == 2 || n == 3) {
                return 0.25 * r * r;
            }
            break;
        default: break;
    }
    return 1.0;
}

bool IsOptionalKey(int objectId, int parameterId)
{
    switch (objectId) {
        case 176:
        case 175:
        case 2: return true;
        case 17: return parameterId == 85 || parameterId == 86 || (parameterId >= 98 && parameterId <= 103);
        case 63: return parameterId == 4;
        default: return false;
    }
}

}  // namespace jov::motion::persist
