#pragma once

namespace jov::mfcext::mvc {

// Told by a data editor when something was changed and when pending changes were thrown away.
// Form views implement it (a change marks the view modified, dropped edits clear the mark).
class IEditTracker {
public:
    virtual ~IEditTracker() = default;
    virtual void OnEdited() = 0;
    virtual void OnEditsDropped() = 0;
};

}  // namespace jov::mfcext::mvc
