#pragma once

namespace jov::mfcext::mvc {

// Check boxes and radio buttons as assistive technology (a screen reader, a test script over the
// accessibility bus) sees them. Qt's own interface toggles such a button without a click, so the
// forms, which take a box's change from its click as a user gives it, would show the new state
// while their model kept the old one, and apply the old one. These interfaces click instead.
// Installed once for the whole program; buttons made after it use it.
void InstallButtonAccessibility();

}  // namespace jov::mfcext::mvc
