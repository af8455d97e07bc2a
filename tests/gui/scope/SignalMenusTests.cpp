/*
 * Builds the basic and the advanced signal menu of a scope from a signal catalogue and reads back
 * their texts, ids and check marks. Tests that need another catalogue change it before the build
 * call, which turns its categories into actions. The flag of menu() picks the basic menu with
 * false and the advanced one with true, while submenu() takes a category's index in the catalogue.
 * A pointer taken from a menu is good only until that menu is built again.
 */
#include "gui/scope/SignalMenus.h"

#include "daq/categories/SignalCategories.h"
#include "framework/QtTestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

// Reads one menu level only: a submenu appears as its title, and "-" stands for a separator, so
// one list comparison covers wording, order and grouping.
QStringList Texts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Searches depth first and returns the first action with the id, or null. An action that opens a
// submenu is never compared itself, and separators are skipped because unset data would read as id
// 0.
const QAction* FindById(const QMenu& menu, int id)
{
    for (const QAction* action : menu.actions()) {
        if (action->menu()) {
            if (const QAction* found = FindById(*action->menu(), id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

class SignalMenusTest : public ::testing::Test {
protected:
    // Members are initialised in this order: the application must exist before any widget, and the
    // catalogue before the menus that take it.
    QApplication& app = qortest::EnsureApplication();
    SignalCategories catalogue;
    SignalMenus menus{catalogue};
};

TEST_F(SignalMenusTest, BasicMenuListsTheMostUsedSignalsThenTheAdvancedSwitch)
{
    EXPECT_EQ(menus.menu(false), nullptr);
    menus.buildBasicMenu();
    const QMenu& basic = *menus.menu(false);
    EXPECT_EQ(Texts(basic),
              (QStringList{"Current Target", "Current Measured", "-", "Velocity Target", "Velocity Measured",
                           "Velocity Error", "-", "Position Target", "Position Measured", "Position Error", "-",
                           "Hall State", "-", "Advanced Menu..."}));
    EXPECT_EQ(basic.actions().constLast()->data().toInt(), SignalMenus::kAdvancedCommand);
    // Separators count as actions: Current Target is 0, Current Measured 1, the separator 2,
    // Velocity Target 3 and Velocity Measured 4.
    EXPECT_EQ(basic.actions().at(4)->data().toInt(), 20);
}

TEST_F(SignalMenusTest, WithoutAnyCategoryTheAdvancedMenuHoldsOnlyTheBasicSwitch)
{
    for (SignalCategories::Category& category : catalogue.editableCategories())
        category.offered = category.scope = false;
    menus.buildAdvancedMenu(true);
    EXPECT_EQ(Texts(*menus.menu(true)), (QStringList{"-", "Basic Menu..."}));
    EXPECT_EQ(menus.menu(true)->actions().constLast()->data().toInt(), SignalMenus::kBasicCommand);
}

TEST_F(SignalMenusTest, AdvancedMenuHasOneSubmenuPerOfferedCategoryInCatalogueOrder)
{
    menus.buildAdvancedMenu(false);
    const QStringList top = Texts(*menus.menu(true));
    // Without a drive the version-gated categories are left out; "Test" needs the hidden features.
    EXPECT_EQ(top.first(), "Current");
    EXPECT_FALSE(top.contains("Test"));
    EXPECT_FALSE(top.contains("Digital IO"));
    EXPECT_EQ(top.mid(top.size() - 2), (QStringList{"-", "Basic Menu..."}));
    ASSERT_NE(menus.submenu(2), nullptr);
    EXPECT_EQ(Texts(*menus.submenu(2)).first(), "Velocity Target");
    // The classic scope offers no id of 150 or above: no bit signals.
    EXPECT_EQ(FindById(*menus.menu(true), 1057), nullptr);
    // Id 148 lies just under the bound. Finding it also shows that the null for 1057 does not come
    // from a search that finds nothing.
    EXPECT_NE(FindById(*menus.menu(true), 148), nullptr);
}

TEST_F(SignalMenusTest, EmptyTopLevelCategoryStaysOnlyWhenItsChildrenFollow)
{
    catalogue.setHiddenFeaturesQuery([] { return true; });
    auto& categories = catalogue.editableCategories();
    // "Test" (8) keeps no signal of its own; its children come much later, not next.
    categories[8].signals.clear();
    // "Deadband" (12) loses its signal and gains the next category as its child.
    categories[12].signals.clear();
    // The parent is an index into the same list. Since 13 directly follows 12, the emptied
    // category has its child next in line and is kept.
    categories[13].parent = 12;
    menus.buildAdvancedMenu(false);
    const QStringList top = Texts(*menus.menu(true));
    EXPECT_FALSE(top.contains("Test"));
    ASSERT_TRUE(top.contains("Deadband"));
    ASSERT_NE(menus.submenu(12), nullptr);
    EXPECT_EQ(Texts(*menus.submenu(12)), QStringList{"PWM Input"});
    EXPECT_FALSE(top.contains("PWM Input"));
}

TEST_F(SignalMenusTest, ChildCategoryWithoutListedSignalsIsTakenOutOfItsParent)
{
    catalogue.setHiddenFeaturesQuery([] { return true; });
    auto& categories = catalogue.editableCategories();
    for (SignalCategories::Signal& signal : categories[14].signals)
        signal.available = false;
    categories[14].parent = 13;
    menus.buildAdvancedMenu(false);
    ASSERT_NE(menus.submenu(13), nullptr);
    // The one entry is the category's own signal; a child submenu left behind would be a second
    // one.
    EXPECT_EQ(Texts(*menus.submenu(13)), QStringList{"PWM Input"});
    EXPECT_FALSE(Texts(*menus.menu(true)).contains("Feedback"));
}

TEST_F(SignalMenusTest, CheckingASignalChecksItInBothMenus)
{
    menus.buildBasicMenu();
    menus.buildAdvancedMenu(false);
    menus.checkSignal(20, true);
    ASSERT_NE(FindById(*menus.menu(false), 20), nullptr);
    EXPECT_TRUE(FindById(*menus.menu(false), 20)->isChecked());
    ASSERT_NE(FindById(*menus.submenu(2), 20), nullptr);
    EXPECT_TRUE(FindById(*menus.submenu(2), 20)->isChecked());
    // Another signal of the same submenu stays unchecked, so the call acts on the given id alone.
    EXPECT_FALSE(FindById(*menus.submenu(2), 15)->isChecked());
    menus.checkSignal(20, false);
    EXPECT_FALSE(FindById(*menus.submenu(2), 20)->isChecked());
}

TEST_F(SignalMenusTest, BuildingAgainLeavesNothingOfTheFirstBuild)
{
    menus.buildBasicMenu();
    menus.buildAdvancedMenu(false);
    const QPointer<QMenu> firstAdvanced = menus.menu(true);
    const QPointer<QMenu> firstSubmenu = menus.submenu(1);
    const QPointer<QMenu> firstBasic = menus.menu(false);
    menus.buildBasicMenu();
    menus.buildAdvancedMenu(false);
    // A QPointer turns null when its object is destroyed. The test runs no event loop between the
    // rebuild and these checks, so the old menus must be gone when the build calls return.
    EXPECT_TRUE(firstAdvanced.isNull());
    EXPECT_TRUE(firstSubmenu.isNull());
    EXPECT_TRUE(firstBasic.isNull());
    EXPECT_EQ(Texts(*menus.menu(true)).count("Current"), 1);
}

}  // namespace
}  // namespace jov::setup::qor
