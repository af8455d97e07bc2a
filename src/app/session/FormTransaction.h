#pragma once

#include "app/session/ISessionGroups.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jov::mfcext::mvc {

// The drive transactions of a form, run on the session it edits. A form collects its values into
// the working copy of the drive model, then asks for an apply: the groups it edited go from the
// working copy into the parameter cache (and to the drive) in the order it names, and the
// session's group-status table learns what changed. A discard puts the working copy of its
// groups back to the reference. The store to non-volatile memory and the drive reset that some
// changes need are the application's session operations (SessionOperations), which the form
// framework asks after an apply. Plain C++: no widget, no message; the form shows the outcome.
class FormTransaction {
public:
    // One step of an apply.
    struct Step {
        enum class Kind {
            Write,   // the working copy into the cache and to the drive
            Reload,  // both copies read again from the cache (a group the written ones change)
        };
        Kind kind = Kind::Write;
        int group = 0;
        bool eachParameter = false;  // write parameter by parameter, not whole objects
        bool wait = false;           // wait for the drive's answer to each write
        // A failure of this step ends the apply: no later step runs and nothing is marked.
        bool required = false;
    };
    struct Plan {
        std::vector<Step> steps;
        // The kinds of edit made (DriveSession::EditKind) and the groups that now hold the
        // current data, marked after the steps.
        std::vector<int> editKinds{0};
        std::vector<int> changedGroups{2, 6};
    };
    struct Outcome {
        // Every step ran (a failed step that is not required does not stop the others).
        bool ran = false;
        // The groups whose step failed, in plan order.
        std::vector<int> failed;

        bool Succeeded() const { return ran && failed.empty(); }
        bool Failed(int group) const;
    };

    // The parameter cache as it stood before an apply of several groups, to put back what the
    // apply changed when a later group fails: the groups of a form that depend on one another (a
    // motor's data and the feedback that commutates it) must not be left written in part. Taken
    // before the apply; without a cache (no drive) there is nothing to put back. While it is
    // held, a value the drive refuses is its answer, not a lost link: the session stays
    // connected (ISessionGroups::AnswerRefusedWrites), so that Restore can put the rest back.
    class WriteBack {
    public:
        explicit WriteBack(ISessionGroups& session);
        ~WriteBack();
        WriteBack(const WriteBack&) = delete;
        WriteBack& operator=(const WriteBack&) = delete;

        // Every stored object whose words the apply changed gets its old words back in the cache,
        // and on the drive where the drive does not hold them any more (read first: an object the
        // drive refused kept them); then copy 0 of every group is loaded from the cache again, so
        // that the working copy keeps the edits for another try. False when an object could not
        // be put back on the drive, or the drive was lost since (nothing is put back then).
        bool Restore();
        // What the drive refused during the apply, as the session names it ("object 31,
        // parameter 3 (Application Error)"); complete once Restore has run.
        const std::vector<std::string>& Refusals() const { return refusals_; }
        // Whether Restore found anything the apply had changed in the cache.
        bool FoundChanges() const { return foundChanges_; }

    private:
        ISessionGroups& session_;
        std::vector<std::uint16_t> words_;
        std::vector<std::string> refusals_;
        bool taken_ = false;
        bool connected_ = false;
        bool answering_ = false;
        bool foundChanges_ = false;
    };

    explicit FormTransaction(ISessionGroups& session) : session_(session) {}

    // Writes a single group and marks the parameter cache and the drive changed (an editor's apply).
    static Plan WriteGroup(int group, bool eachParameter = false, bool wait = false);

    // Runs the plan's steps in order; a session without transfers runs none.
    Outcome Apply(const Plan& plan);
    // The working copy of each group back to the reference; false without transfers.
    bool Discard(std::span<const int> groups);

private:
    ISessionGroups& session_;
};

}  // namespace jov::mfcext::mvc
