#pragma once

namespace jov::mfcext::mvc {

// A form's input balloon (FormControls::ShowBalloon) is up now, any form's; user-interface thread
// only. Esc dismisses it before it means anything else.
bool FormBalloonShown();
// Takes the balloon down (it may fade out a moment longer; it counts as gone at once).
void DismissFormBalloon();

}  // namespace jov::mfcext::mvc
