#pragma once

namespace jov::mfcext::mvc {

// A form view that has its own answer to "may this form close now?" (it may offer to apply,
// save or store its changes first). Views without it close without a question.
class ICloseCheck {
public:
    virtual ~ICloseCheck() = default;
    // True when the form may close; false keeps it open.
    virtual bool SaveModified() = 0;
};

}  // namespace jov::mfcext::mvc
