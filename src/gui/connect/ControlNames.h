#pragma once

#include <string>

namespace jov::motion::drive::model {
class DriveModel;
namespace digital {
class ControlSignal;
}
namespace control {
class ControlSource;
}
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The texts under which the program shows a drive's signals and its command and feedback
// sources. Numbers are 0-based in the model and shown 1-based. Each function writes into
// `text`; where a kind has no name the text is left as it was.

void controlSignalName(const jov::motion::drive::model::digital::ControlSignal& signal, std::string& text);

// `slot` is the configuration's source slot (0 to 11): slot 0 is the command source, slot 4 the
// velocity feedback.
void controlSourceName(const jov::motion::drive::model::control::ControlSource& source, int slot, std::string& text);

// The name of the feedback device serving an encoder source in a feedback slot; text unchanged
// when the slot's device is no feedback device.
void feedbackDeviceName(const jov::motion::drive::model::DriveModel& model,
                        const jov::motion::drive::model::control::ControlSource& source, int slot, std::string& text);

}  // namespace jov::setup::qor
