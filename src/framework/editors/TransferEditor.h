#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <memory>

namespace jov::motion::host {
class DriveController;
}
namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::mfcext::mvc {

// The data editor of almost every form: it edits parameters of the drive model of the session's
// drive through the drive's transfer set. A concrete editor maps each parameter id onto a row of
// its static parameter table, which says in which transfer class and field (or configuration
// object) the value lives, and implements the few operations that depend on its group: which
// transfer holds a parameter, how values are accepted into the model, how the group is applied.
class TransferEditor : public JOVDataEditor {
public:
    // One row of a parameter table, indexed by parameter id.
    struct ParamRow {
        int classId;   // selector of the value inside the transfer; kNoClass: a configuration object
        int objectId;  // the configuration object when classId is kNoClass; kNoObject for none
        int fieldId;   // selector of the field inside the class or object
        int flags;     // fourth selector; kNoFlags when the plain integer range applies
    };
    static constexpr int kNoClass = 193;
    static constexpr int kNoObject = 1078;
    static constexpr int kNoFlags = 255;

    // Binds to the session's drive: its controller, transfer set and both model copies.
    explicit TransferEditor(IFormSession& session);

    IFormSession* GetSession() override { return session_; }
    bool getParamRange(int id, double& min, double& max) override;
    bool getDoubleParam(int id, double& value) override;
    bool validateDoubleParam(int id) override;
    bool validateIntParam(int id) override;
    // Data groups 2 and 6.
    void collectGroups(std::vector<int>& groups) override;
    // Recomputes the pending flags of data group 0.
    void markSessionPending() override;

    // Puts the working model copy of the editor's groups back to the reference copy.
    virtual void revertChanges() {}
    // The index of the transfer that holds the parameter.
    virtual int GetTransferIndex(int id) = 0;
    virtual int GetParamClassId(int id);
    virtual int GetParamObjectId(int id);
    virtual int GetParamFieldId(int id);
    virtual int GetParamFlags(int id);
    virtual bool validateIntRange(int id, int value);
    virtual bool validateDoubleRange(int id, double value);

    // The table is static data of the concrete editor; it is not copied.
    void SetParamTable(const ParamRow* rows, int length);
    bool IsDriveOnline() const;
    // The range check in model units; leaves the range message on failure.
    bool checkRangeDouble(int id, double value, double minimum, double maximum, double step);

protected:
    // An editor's apply: the session writes the group from the working copy to the cache and the
    // drive (FormTransaction); on success the editor's groups are marked changed. With `wait` each
    // write waits for the drive's answer, so that a value the drive refuses fails the apply.
    bool ApplyGroup(int group, bool eachParameter = false, bool wait = false);

    motion::host::DriveController* GetDriveController() const { return controller_; }
    motion::drive::transfer::TransferSet* GetTransferSet() const { return transfers_; }
    motion::drive::model::DriveModel* GetModel0() const { return model0_.get(); }
    motion::drive::model::DriveModel* GetModel1() const { return model1_.get(); }

private:
    const ParamRow* Row(int id) const;
    // The parameter's label, or "parameter" when it has none.
    QString LabelOrParameter(int id);

    IFormSession* session_;
    const ParamRow* table_ = nullptr;
    int tableLength_ = 0;
    motion::host::DriveController* controller_;
    motion::drive::transfer::TransferSet* transfers_;
    std::shared_ptr<motion::drive::model::DriveModel> model0_;
    std::shared_ptr<motion::drive::model::DriveModel> model1_;
};

}  // namespace jov::mfcext::mvc
