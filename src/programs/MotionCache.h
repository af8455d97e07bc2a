#pragma once

#include "programs/Actions.h"
#include "programs/Moves.h"
#include "storage/StorageArea.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::drive::programs {

/// One item of a program step. Codes 1..5 are motion items (category 0), 6..19 sequence control,
/// waits and tests (1), 20..29 set/clear calculations (2); anything else is invalid (3).
class Step {
public:
    explicit Step(int code);
    virtual ~Step() = default;
    virtual bool Equals(const Step& other) const;

    static int CategoryOf(int code);
    int Category() const { return category_; }
    /// The code in the item's own category (the step code).
    int Code() const;
    int MotionCode() const { return motionCode_; }
    int SequenceCode() const { return sequenceCode_; }
    int CalculationCode() const { return calculationCode_; }

private:
    int category_ = 3;
    int motionCode_ = 5;
    int sequenceCode_ = 19;
    int calculationCode_ = 29;
};

/// A move: its index is either owned (index-table entries, moves with their own index) or refers
/// to an index owned by the index table.
class MoveStep : public Step {
public:
    MoveStep() : Step(2) {}
    ~MoveStep() override;
    MoveStep(const MoveStep&) = delete;
    MoveStep& operator=(const MoveStep&) = delete;
    bool Equals(const Step& other) const override;

    index::Index* GetIndex() const { return index_; }
    bool OwnsIndex() const { return owned_; }
    void AdoptIndex(std::unique_ptr<index::Index> index);
    void ReferIndex(index::Index* index);

private:
    void Replace(index::Index* index, bool owned);

    index::Index* index_ = nullptr;
    bool owned_ = false;
};

/// Any item other than a move: it owns one action.
class ActionStep : public Step {
public:
    explicit ActionStep(std::unique_ptr<action::Action> action);
    bool Equals(const Step& other) const override;
    action::Action* GetAction() const { return action_.get(); }

private:
    std::unique_ptr<action::Action> action_;
};

/// An item the program cannot run (a record that could not be decoded).
class InvalidStep : public Step {
public:
    InvalidStep() : Step(0) {}
};

/// One numbered step (0..15) of a sequence: a comment and its ordered items.
class SequenceStep {
public:
    SequenceStep(int sequence, int number) : sequence_(sequence), number_(number) {}
    int SequenceNumber() const { return sequence_; }
    int Number() const { return number_; }
    const std::string& Comment() const { return comment_; }
    void SetComment(std::string comment) { comment_ = std::move(comment); }
    std::vector<std::unique_ptr<Step>>& Items() { return items_; }
    const std::vector<std::unique_ptr<Step>>& Items() const { return items_; }
    Step* Append(std::unique_ptr<Step> item);
    /// Position of the item in this step, -1 when it is not here.
    int PositionOf(const Step* item) const;
    /// The index of the move this step starts with (what an index-table entry holds); null when
    /// the step is empty or starts with another item.
    index::Index* LeadingIndex() const;

private:
    int sequence_;
    int number_;
    std::string comment_;
    std::vector<std::unique_ptr<Step>> items_;
};

/// Sequence 0 is the index table (step n holds the move of index n), sequence 1 the program.
class MotionSequence {
public:
    static constexpr int kStepsPerSequence = 16;

    explicit MotionSequence(int number) : number_(number) {}
    int Number() const { return number_; }
    /// Step s, created and appended on first use; null above 15.
    SequenceStep* GetStep(unsigned s);
    /// Step s when it exists, without creating it.
    SequenceStep* FindStep(unsigned s) const;
    /// In creation order, not sorted.
    const std::list<SequenceStep>& Steps() const { return steps_; }
    std::list<SequenceStep>& Steps() { return steps_; }

    /// Overwrites the slot holding this pair, else takes a free slot; false when both are taken.
    bool SetBreakpoint(int stepNumber, Step* item, std::uint8_t value);
    bool GetBreakpoint(unsigned slot, int& stepNumber, Step*& item) const;
    /// Step number and the item's position; frees the slot and answers false when either is gone.
    bool ResolveBreakpoint(unsigned slot, int& stepNumber, int& position);
    void ClearBreakpointsOf(const Step* item);
    void ClearBreakpoints();
    int FreeBreakpointSlot() const;
    int FindBreakpointSlot(int stepNumber, const Step* item) const;

private:
    struct Breakpoint {
        std::uint8_t inUse = 0;
        std::uint8_t value = 0;
        int stepNumber = 0;
        Step* item = nullptr;
    };

    int number_;
    std::list<SequenceStep> steps_;
    std::array<Breakpoint, 2> breakpoints_{};
};

/// The host's editable copy of one drive's motion programs: the index table (sequence 0) and the
/// sequence program (sequence 1), with the header last read from the drive.
class MotionCache : public jov::persist::storagearea::StorageAreaConsumer {
public:
    /// Told about each item of a walk; answers true to go on.
    class StepWorker {
    public:
        virtual ~StepWorker() = default;
        virtual bool Visit(Step& item) = 0;
        SequenceStep* currentStep = nullptr;
    };

    /// Lists the steps that hold an item the drive could not run.
    class StepValidator : public StepWorker {
    public:
        bool Visit(Step& item) override;
        bool AllValid() const { return allValid_; }
        const std::vector<SequenceStep*>& InvalidSteps() const { return invalidSteps_; }

    private:
        bool allValid_ = true;
        std::vector<SequenceStep*> invalidSteps_;
    };

    static MotionCache& ForDrive(const void* driveKey);
    static MotionCache* FindForDrive(const void* driveKey);
    static void ReleaseDrive(const void* driveKey);
    static void ReleaseAll();

    bool IsModified() const override { return modified_; }
    void OnStore(jov::persist::storagearea::RecordStore& records) override;
    bool OnLoad(const jov::persist::storagearea::RecordStore& records) override;
    void SetModified(bool modified) { modified_ = modified; }

    MotionSequence* GetSequence(unsigned n);
    int SequenceCount();
    int StepCount(unsigned n);
    SequenceStep* GetStep(unsigned n, unsigned s);
    /// Index n of the index table (its entry made on first use); null when the entry holds none.
    index::Index* TableIndex(unsigned n);
    /// Deletes both sequences; they come back empty on the next access.
    void Clear() { sequences_.clear(); }
    /// Empties every existing step of sequence n (comment and items); the steps stay.
    void ClearSteps(unsigned n);
    bool IsItemTargeted(const SequenceStep& step, const Step* item) const;
    bool IsStepTargeted(unsigned n, const SequenceStep* step);
    bool ValidateSequence(unsigned n, StepWorker& worker);
    bool VisitAll(StepWorker& worker);

    const std::string& HeaderName() const { return headerName_; }
    void SetHeaderName(std::string name) { headerName_ = std::move(name); }
    std::uint16_t GetMajorVersion() const { return major_; }
    void SetMajorVersion(std::uint16_t v) { major_ = v; }
    std::uint16_t GetMinorVersion() const { return minor_; }
    void SetMinorVersion(std::uint16_t v) { minor_ = v; }
    std::uint16_t GetSectionCount() const { return sectionCount_; }
    void SetSectionCount(std::uint16_t v) { sectionCount_ = v; }
    std::uint16_t GetPageSize() const { return pageSize_; }
    void SetPageSize(std::uint16_t v) { pageSize_ = v; }

private:
    void EnsureSequences();

    std::string headerName_;
    std::uint16_t major_ = 0;
    std::uint16_t minor_ = 0;
    std::uint16_t sectionCount_ = 0;
    std::uint16_t pageSize_ = 0;
    std::vector<std::unique_ptr<MotionSequence>> sequences_;
    bool modified_ = false;
};

/// The name a sequence of the program is shown by: its name (the step's comment), or "Sequence %d"
/// with its number when it has none.
std::string SequenceDisplayName(const SequenceStep& sequence);

/// Item factories; each gives a new item or null.
std::unique_ptr<Step> MakeMotionItem(int code);
std::unique_ptr<Step> MakeSequenceItem(int code, int parameter1, int parameter2);
std::unique_ptr<Step> MakeCalculationItem(int code, int target);
std::unique_ptr<Step> MakeStepItem(int category, int code, int parameter1, int parameter2);

}  // namespace jov::motion::drive::programs
