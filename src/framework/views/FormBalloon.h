#pragma once

namespace jov::mfcext::mvc {

// A form's input balloon (FormControls::ShowBalloon) is up now, any form's; user-interface thread
// only. Esc dismisses it before it means anything else.
bool FormBalloonShown();

}  // namespace jov::mfcext::mvc
