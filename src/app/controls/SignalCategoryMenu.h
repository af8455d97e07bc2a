#pragma once

class QMenu;

namespace jov::setup::qor {

class SignalCategories;

// Inserts the signals of a category that the catalogue lists for the menu's kind (a scope's when
// forScope, else the multimeter's) at the top of the menu, in table order, and returns how many it
// inserted. Each action's text is the signal's name and its data the signal id; the caller knows
// the signal chosen from the triggered action's data.
int fillCategoryMenu(QMenu& menu, const SignalCategories& catalogue, int category, bool forScope, bool highResolution);

}  // namespace jov::setup::qor
