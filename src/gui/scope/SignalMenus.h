#pragma once

#include <array>
#include <cstdint>
#include <memory>

class QMenu;
class QRect;

namespace jov::setup::qor {

class SignalCategories;

// The two pop-up menus a scope offers its signals in: a short basic menu of the most used signals
// and an advanced menu with one submenu per category of the signal catalogue. Each signal item's
// data is its signal id; the last item of each menu switches to the other form (kAdvancedCommand,
// kBasicCommand). Every scope pane that picks signals owns one.
class SignalMenus {
public:
    static constexpr std::int32_t kAdvancedCommand = 0x8000;
    static constexpr std::int32_t kBasicCommand = 0x4000;

    explicit SignalMenus(const SignalCategories& catalogue);
    ~SignalMenus();
    SignalMenus(const SignalMenus&) = delete;
    SignalMenus& operator=(const SignalMenus&) = delete;

    void buildBasicMenu();
    // One submenu per category the scope menus offer; the classic scope (highResolution false)
    // offers only ids below 150.
    void buildAdvancedMenu(bool highResolution);
    void destroySubmenus();
    // Null until the menu has been built.
    QMenu* menu(bool advanced) const;
    // Checks or unchecks the signal's items in both menus, submenus included.
    void checkSignal(std::int32_t signalId, bool checked);
    // Shows the menu of the form `advanced` below the button's rectangle (global), centred on its
    // left edge + 125, and switches forms as the user asks; answers the signal id chosen, 0 when
    // the menu closed without one.
    std::int32_t exec(bool& advanced, const QRect& button);
    // The category's submenu of the last build; null when the category has none.
    QMenu* submenu(int category) const;

private:
    static constexpr int kCategories = 41;

    const SignalCategories& catalogue_;
    std::unique_ptr<QMenu> basic_;
    std::unique_ptr<QMenu> advanced_;
    std::array<std::unique_ptr<QMenu>, kCategories> submenus_;
};

}  // namespace jov::setup::qor
