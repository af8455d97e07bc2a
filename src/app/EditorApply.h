#pragma once

namespace jov::mfcext::mvc {
class JOVDataEditor;
}

namespace jov::setup::qor {

// A data editor's apply: its session writes the group from the working copy to the cache and the
// drive (FormTransaction); on success the editor's groups are marked changed.
bool ApplyEditorGroup(mfcext::mvc::JOVDataEditor& editor, int group, bool eachParameter = false);

}  // namespace jov::setup::qor
