// The disable hot key: its display text, the key it takes at start and the key it keeps in the
// profile, and a key another command already answers to.

#include "app/frame/GlobalHotKey.h"
#include "framework/QtTestEnvironment.h"
#include "framework/Settings.h"

#include <QAction>
#include <QShortcut>
#include <QWidget>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

using HK = GlobalHotKey;

TEST(GlobalHotKey, KeyTextNamesTheModifiersThenTheKey)
{
    struct Case {
        int key;
        int modifiers;
        const char* text;
    };
    // A letter or digit gets a space in front, even after a modifier, so 'A' with kShift gives
    // "Shift+ A"; function keys get none.
    const Case cases[] = {
        {HK::kF4, 0, "F4"},
        {HK::kF4 + 2, HK::kCtrl, "Ctrl+F6"},
        {HK::kF11, HK::kCtrl | HK::kAlt | HK::kShift, "Ctrl+Alt+Shift+F11"},
        {'A', HK::kShift, "Shift+ A"},
        {'7', 0, " 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HK::KeyText(c.key, c.modifiers).toStdString(), c.text) << c.key << " " << c.modifiers;
}

class GlobalHotKeyProfile : public ::testing::Test {
protected:
    // The body runs after hotKey is built, yet still clears the value in time, because the tests
    // expect the profile to be read in Install().
    GlobalHotKeyProfile() { Profile()->remove(QStringLiteral("Settings/DisableHotKey")); }
    std::unique_ptr<QSettings> Profile() const { return mfcext::mvc::UserProfile(kCompany, kProduct); }
    // A missing value reads as 0.
    unsigned Stored() const { return Profile()->value(QStringLiteral("Settings/DisableHotKey")).toUInt(); }

    const QString kCompany = QStringLiteral("QOR Tests");
    const QString kProduct = QStringLiteral("GlobalHotKey");
    // Members are built in this order: a QWidget needs the application to exist, and hotKey takes
    // the window and both names. hotKey is destroyed first, before the counter its callback
    // changes.
    QApplication& qtApp = qortest::EnsureApplication();
    QWidget window;
    int pressed = 0;
    HK hotKey{window, kCompany, kProduct, [this] { ++pressed; }};
};

TEST_F(GlobalHotKeyProfile, WithoutASavedKeyF4IsTakenAndSaved)
{
    hotKey.Install();
    ASSERT_NE(hotKey.Shortcut(), nullptr);
    EXPECT_EQ(hotKey.Shortcut()->key(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(hotKey.CurrentText(), QStringLiteral("F4"));
    // The key sits above the low 16 bits, which hold the modifiers: 0x73 << 16 with no modifiers
    // is 0x730000.
    EXPECT_EQ(Stored(), 0x730000u);
}

TEST_F(GlobalHotKeyProfile, ASavedKeyIsTakenAtStartAndAChangeIsSaved)
{
    // Must come before Install(). kF4 + 2 is F6, two keys on from F4.
    Profile()->setValue(QStringLiteral("Settings/DisableHotKey"), (unsigned(HK::kF4 + 2) << 16) | HK::kCtrl);
    hotKey.Install();
    EXPECT_EQ(hotKey.Shortcut()->key(), QKeySequence(Qt::ControlModifier | Qt::Key_F6));
    ASSERT_TRUE(hotKey.ChangeKey(HK::kF2, HK::kShift));
    EXPECT_EQ(hotKey.Shortcut()->key(), QKeySequence(Qt::ShiftModifier | Qt::Key_F2));
    EXPECT_EQ(Stored(), (unsigned(HK::kF2) << 16) | HK::kShift);
}

TEST_F(GlobalHotKeyProfile, AKeyAnotherCommandUsesIsRefusedAndTheOldKeyIsGone)
{
    hotKey.Install();
    // The window owns the action as its parent, so the test doesn't delete it.
    auto* help = new QAction(&window);
    help->setShortcut(QKeySequence(Qt::Key_F2));
    EXPECT_FALSE(hotKey.ChangeKey(HK::kF2, 0));
    // A refused change leaves no shortcut at all, rather than going back to F4, while the profile
    // still holds F4.
    EXPECT_EQ(hotKey.Shortcut(), nullptr);
    EXPECT_TRUE(hotKey.CurrentText().isEmpty());
    EXPECT_EQ(Stored(), 0x730000u) << "the key kept is the last one taken";
}

}  // namespace
}  // namespace jov::setup::qor
