#pragma once

#include <QString>

#include <array>
#include <memory>

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::model {
class DriveModel;
class DriveConfiguration;
namespace control {
class ControlSource;
}
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// Which drive resource each analog input (kind 1) or interface input (kind 2) of the session's
// drive feeds: the command input of a configuration, loop feedback, motor temperature, the current
// limiter or commutation; with the texts the I/O and feedback forms show for them. It reads the
// working drive model at each question and keeps no copies.
class CJOVResourceInputs {
public:
    enum Kind : int { AnalogInputs = 1, InterfaceInputs = 2 };
    // Codes of GetFedResource.
    enum Resource : int {
        CommandInput = 0,
        VelocityFeedback = 1,
        PositionFeedback = 2,
        MotorFeedback = 3,
        MotorTemperature = 4,
        CurrentLimiter = 5,
        Commutation = 6,
        NoResource = 7,
    };
    static constexpr int kMaxCount = 4;

    CJOVResourceInputs(int kind, mfcext::mvc::IFormSession& session);

    int GetCount() const { return count_; }
    // True, with "Unassigned" text, for an input of the list that nothing uses.
    bool IsAvailable(int input, QString& text) const;
    // The resource the input feeds for configuration 0 or 1, by the codes above.
    int GetFedResource(int input, int configuration, QString& text) const;
    // " <list name> <input + 1> -- <resource name>"
    QString FormatEntry(const QString& resourceName, int input) const;
    // Whether the row's source in column 0, 1, or (3) 0 then 1 is one of the list's inputs.
    bool FindInput(int row, int column, int& input) const;

private:
    std::shared_ptr<motion::drive::model::DriveModel> model0_;
    std::shared_ptr<motion::drive::model::DriveModel> model1_;
    motion::drive::model::DriveConfiguration* configuration_;
    int count_ = 0;
    int analogCount_ = 0;
    QString listName_;
    int kind_;
    std::array<std::array<const motion::drive::model::control::ControlSource*, 2>, 7> table_{};
};

}  // namespace jov::setup::qor
