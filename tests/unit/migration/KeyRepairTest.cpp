// The conflict-checked key assignment, slot swaps with their records, clearing slot 2, mending a
// refused swap, and the two key repairs, on small presets and lists made here.
#include <gtest/gtest.h>

#include "MigrationFixture.h"

namespace vlm {
namespace {

using test::KeyboardPreset;
using test::MigrationFixture;

constexpr int kEsc = 1, kF1 = 59, kA = 30;

class KeyRepairFixture : public MigrationFixture {
 protected:
  void SetUp() override {
    MigrationFixture::SetUp();
    Reset();
  }
  void Reset() {
    config.Current() = ProfileSettings{};
    config.inputLists = InputLists{};
    // P0: the default preset; P1: another one with data.
    config.keyboardPresets = {
        KeyboardPreset("Std", 0, true, false,
                       {{act::MOVE_FORWARD, {17, 0, 200, 0}},
                        {act::MOVE_BACK, {31, 0, 208, 0}},
                        {act::JUMP, {57, 0, 0, 0}},
                        {act::CONVENIENCE, {28, 0, 156, 0}},
                        {act::CANCEL, {14, 0, 0, 0}},
                        {act::CURSOR_RIGHT_SPECIAL, {77, 0, 0, 0}},
                        {act::CAMERA_DISTANCE_RESET, {55, 0, 0, 0}}}),
        KeyboardPreset("Alt", 1, false, false, {{act::MOVE_FORWARD, {18, 0, 0, 0}}}),
    };
    InputLists& lists = config.inputLists;
    lists.ignoreCommon = {kEsc, kF1};
    lists.keyboardIgnore[KeyboardActionIndex(act::MOVE_FORWARD)] = {kA};
    lists.keyboardCommon[KeyboardActionIndex(act::JUMP)] = {act::JUMP_SPECIAL};
    lists.keyboardCommon[KeyboardActionIndex(act::MOVE_BACK)] = {act::ICON_DISP};
    config.ApplyKeyboardPreset(0);
  }
  KeySlot& Slot(int action, int slot) { return Keys()[action][slot]; }
  void Put(int action, int slot, int data, int special = 0) { Slot(action, slot) = KeySlot{0, special, 0, static_cast<int16_t>(data)}; }
};

TEST_F(KeyRepairFixture, FreeKeyIsSetAndZeroClearsKeepingTheModifier) {
  config.lastSwap = config.refusedSwap = {5, 5, 5, 5};
  Put(act::MOVE_FORWARD, 1, 17, 4);
  Slot(act::MOVE_FORWARD, kCompanionSlot).data = 42;
  EXPECT_TRUE(config.AssignKeyChecked(act::MOVE_FORWARD, 45, 1));
  EXPECT_EQ(Slot(act::MOVE_FORWARD, 1), (KeySlot{0, 4, 0, 45}));
  EXPECT_EQ(Slot(act::MOVE_FORWARD, kCompanionSlot).data, 0);
  EXPECT_TRUE(config.lastSwap.IsEmpty());
  EXPECT_TRUE(config.refusedSwap.IsEmpty());

  config.lastSwap = config.refusedSwap = {5, 5, 5, 5};
  EXPECT_TRUE(config.AssignKeyChecked(act::MOVE_FORWARD, 0, 1));
  EXPECT_EQ(Slot(act::MOVE_FORWARD, 1), (KeySlot{0, 4, 0, 0}));
  EXPECT_TRUE(config.lastSwap.IsEmpty() && config.refusedSwap.IsEmpty());
}

TEST_F(KeyRepairFixture, TakenKeyIsSwappedAndRecordedWithTheCommonActionsFollowing) {
  Put(act::JUMP, 1, 57);
  Put(act::MOVE_BACK, 2, 45);
  config.refusedSwap = {5, 5, 5, 5};
  EXPECT_TRUE(config.AssignKeyChecked(act::JUMP, 45, 1));
  EXPECT_EQ(Slot(act::JUMP, 1).data, 45);
  EXPECT_EQ(Slot(act::MOVE_BACK, 2).data, 57);
  EXPECT_EQ(config.lastSwap, (SwapRecord{act::MOVE_BACK, 2, 57, 0}));
  EXPECT_TRUE(config.refusedSwap.IsEmpty());
  EXPECT_EQ(Slot(act::JUMP_SPECIAL, 1), Slot(act::JUMP, 1));
  EXPECT_EQ(Slot(act::ICON_DISP, 2), Slot(act::MOVE_BACK, 2));

  // Another modifier is another key, except for right Shift.
  Put(act::MOVE_BACK, 3, 46, 2);
  EXPECT_TRUE(config.AssignKeyChecked(act::JUMP, 46, 1));
  EXPECT_EQ(Slot(act::MOVE_BACK, 3), (KeySlot{0, 2, 0, 46}));
  Put(act::MOVE_BACK, 3, keycode::RightShift, 2);
  EXPECT_TRUE(config.AssignKeyChecked(act::JUMP, keycode::RightShift, 1));
  EXPECT_EQ(Slot(act::MOVE_BACK, 3).data, 46);
  EXPECT_EQ(config.lastSwap.action, act::MOVE_BACK);
}

TEST_F(KeyRepairFixture, RefusedExchangesKeepTheTableAndMoveTheLastSwap) {
  struct Case {
    const char* why;
    int oldKey;      // A's (MOVE_FORWARD slot 1) key before
    int holder, holderSlot;
    std::vector<int> holderIgnore;
  } cases[] = {
      {"old key in the holder's ignore list", 17, act::MOVE_BACK, 2, {17}},
      {"old key 0 against a slot 1", 0, act::MOVE_BACK, 1, {}},
      {"decide key's slot 1", 17, act::CONVENIENCE, 1, {}},
      {"cancel key's slot 1", 17, act::CANCEL, 1, {}},
      {"the same key already", 45, act::MOVE_FORWARD, 2, {}},
  };
  for (const Case& c : cases) {
    Reset();
    config.inputLists.keyboardIgnore[KeyboardActionIndex(c.holder)] = c.holderIgnore;
    Put(act::MOVE_FORWARD, 1, c.oldKey);
    Put(c.holder, c.holderSlot, 45);
    const KeyTable before = Keys();
    config.lastSwap = {act::MOVE_BACK, 2, 9, 0};
    EXPECT_FALSE(config.AssignKeyChecked(act::MOVE_FORWARD, 45, 1)) << c.why;
    EXPECT_EQ(Keys(), before) << c.why;
    EXPECT_EQ(config.refusedSwap, (SwapRecord{act::MOVE_BACK, 2, 9, 0})) << c.why;
    EXPECT_TRUE(config.lastSwap.IsEmpty()) << c.why;
  }
  // An unassigned slot takes any key, even the decide key's.
  Reset();
  Put(act::MOVE_FORWARD, 1, -1);
  Put(act::CONVENIENCE, 1, 45);
  EXPECT_TRUE(config.AssignKeyChecked(act::MOVE_FORWARD, 45, 1));
  EXPECT_EQ(Slot(act::CONVENIENCE, 1).data, -1);
}

TEST_F(KeyRepairFixture, ClearingSlotTwoDropsTheShiftCompanion) {
  Put(act::JUMP, 2, keycode::RightShift);
  Slot(act::JUMP, kCompanionSlot).data = keycode::LeftShift;
  config.ClearKeySlot2(act::JUMP);
  EXPECT_EQ(Slot(act::JUMP, 2).data, 0);
  EXPECT_EQ(Slot(act::JUMP, kCompanionSlot).data, 0);
  EXPECT_EQ(Slot(act::JUMP_SPECIAL, 2), Slot(act::JUMP, 2));

  Put(act::JUMP, 2, 33);
  Slot(act::JUMP, kCompanionSlot).data = 42;
  config.ClearKeySlot2(act::JUMP);
  EXPECT_EQ(Slot(act::JUMP, 2).data, 0);
  EXPECT_EQ(Slot(act::JUMP, kCompanionSlot).data, 42);
}

TEST_F(KeyRepairFixture, RefusalAfterASwapIsMendedOnTheSwappedSlot) {
  // A swap leaves MOVE_BACK slot 2 with MOVE_FORWARD's old key ...
  Put(act::MOVE_FORWARD, 1, 17);
  Put(act::MOVE_BACK, 2, 45);
  ASSERT_TRUE(config.AssignKeyChecked(act::MOVE_FORWARD, 45, 1));
  ASSERT_EQ(config.lastSwap, (SwapRecord{act::MOVE_BACK, 2, 17, 0}));
  // ... then a refused assignment keeps that record for the mending, which clears the slot.
  Put(act::CONVENIENCE, 1, 46);
  ASSERT_FALSE(config.AssignKeyChecked(act::MOVE_FORWARD, 46, 1));
  EXPECT_EQ(config.refusedSwap, (SwapRecord{act::MOVE_BACK, 2, 17, 0}));
  config.MendRefusedSwap();
  EXPECT_EQ(Slot(act::MOVE_BACK, 2).data, 0);

  // A slot 1 record gets the default key back; an empty one, or the new object's zeros, nothing.
  Put(act::MOVE_BACK, 1, 99);
  config.refusedSwap = {act::MOVE_BACK, 1, 99, 0};
  config.MendRefusedSwap();
  EXPECT_EQ(Slot(act::MOVE_BACK, 1).data, 31);
  const KeyTable before = Keys();
  for (const SwapRecord r : {SwapRecord::Empty(), SwapRecord{}}) {
    config.refusedSwap = r;
    config.MendRefusedSwap();
    EXPECT_EQ(Keys(), before);
  }
}

TEST_F(KeyRepairFixture, ForbiddenKeysGoBackToTheDefaultsOrAreCleared) {
  // Slot 1: the default preset again, with the action's default key.
  Put(act::MOVE_BACK, 1, 99);
  Put(act::MOVE_FORWARD, 1, kEsc);
  config.RepairForbiddenKeys();
  EXPECT_EQ(Slot(act::MOVE_FORWARD, 1).data, 17);
  EXPECT_EQ(Slot(act::MOVE_BACK, 1).data, 31);

  // Slot 2 (here forbidden by the action's own list): cleared, nothing else touched.
  Put(act::MOVE_BACK, 1, 99);
  Put(act::MOVE_FORWARD, 2, kA);
  Put(act::SLIDE_UP, 1, kEsc);  // left to the actions it moves with
  config.RepairForbiddenKeys();
  EXPECT_EQ(Slot(act::MOVE_FORWARD, 2).data, 0);
  EXPECT_EQ(Slot(act::MOVE_BACK, 1).data, 99);
  EXPECT_EQ(Slot(act::SLIDE_UP, 1).data, kEsc);
}

TEST_F(KeyRepairFixture, ForbiddenKeyRepairStopsAfterFourPassesOnTheDefaultPreset) {
  // The default preset itself brings forbidden keys back in every pass; slot 2 is cleared in
  // each, and only the closing application of the preset puts its Key2 back.
  config.keyboardPresets[0] = KeyboardPreset("Std", 0, true, false, {{act::MOVE_FORWARD, {kEsc, 0, kF1, 0}}});
  Put(act::MOVE_FORWARD, 1, kEsc);
  config.RepairForbiddenKeys();
  EXPECT_EQ(Slot(act::MOVE_FORWARD, 1).data, kEsc);
  EXPECT_EQ(Slot(act::MOVE_FORWARD, 2).data, kF1);

  // With a no-data default first, the closing preset is the first default one with data.
  config.keyboardPresets = {KeyboardPreset("Empty", 5, true, true, {}),
                            KeyboardPreset("Std", 0, true, false, {{act::MOVE_FORWARD, {17, 0, 0, 0}}})};
  Put(act::MOVE_FORWARD, 1, kEsc);  // the no-data default gives key 0: cleared in the first pass
  Put(act::MOVE_BACK, 1, 99);
  config.RepairForbiddenKeys();
  EXPECT_EQ(Slot(act::MOVE_FORWARD, 1).data, 0);
  EXPECT_EQ(Slot(act::MOVE_BACK, 1).data, 99);
}

TEST_F(KeyRepairFixture, CameraResetRepairEndsOnTheDefaultPresetAfterFourPasses) {
  // Cursor-right-special holds the reset key after the default preset; the exchanges with
  // CAMERA_DISTANCE_RESET go on in every pass, so the default preset closes the repair.
  Put(act::MOVE_BACK, 1, 99);
  config.RepairCameraResetKey();
  EXPECT_EQ(Slot(act::CURSOR_RIGHT_SPECIAL, 1).data, 77);
  EXPECT_EQ(Slot(act::CAMERA_DISTANCE_RESET, 1).data, 55);
  EXPECT_EQ(Slot(act::MOVE_BACK, 1).data, 31);

  // Without a default keyboard preset there is no reset key to move: nothing changes.
  config.keyboardPresets[0].isDefault = false;
  Put(act::MOVE_BACK, 1, 99);
  const KeyTable before = Keys();
  config.RepairCameraResetKey();
  EXPECT_EQ(Keys(), before);
}

// Files of KeyConfig version 49 and older: after the default preset, decide and cancel get their
// default keys back (steps b and c), exchanging slots with whoever holds those keys.
TEST_F(KeyRepairFixture, OldKeyBlocksGiveDecideAndCancelTheirDefaultKeysBack) {
  constexpr int kMapEnter = 28, kEmoteBack = 14, kKeypadEnter = 156;
  struct Case {
    const char* what;
    std::vector<int> mapIgnore;  // MAP's own ignore list
    int wantMap3, wantEmote4;
  } cases[] = {
      // Both exchanges happen: MAP and EMOTE get the key decide and cancel had before.
      {"both reassigned", {}, kKeypadEnter, kKeypadEnter},
      // MAP may not take keypad Enter: decide is refused, and cancel is then left alone too.
      {"decide refused, cancel skipped", {kKeypadEnter}, kMapEnter, kEmoteBack},
  };
  for (const Case& c : cases) {
    Reset();
    // The default preset puts keypad Enter on CONVENIENCE_ENTER, whose common list holds decide
    // and cancel: after the preset their slot 1 differs from their own Key1 (28 and 14).
    config.keyboardPresets[0].body[KeyboardActionIndex(act::CONVENIENCE_ENTER) * kKeyboardPresetFields] = kKeypadEnter;
    config.inputLists.keyboardCommon[KeyboardActionIndex(act::CONVENIENCE_ENTER)] = {act::CONVENIENCE, act::CANCEL};
    config.inputLists.keyboardIgnore[KeyboardActionIndex(act::MAP)] = c.mapIgnore;
    // Enter and Backspace held further back by other actions (slots the closing presets leave).
    Put(act::MAP, 3, kMapEnter);
    Put(act::EMOTE, 4, kEmoteBack);
    config.MigrateKeyConfig(49);
    EXPECT_EQ(Slot(act::MAP, 3).data, c.wantMap3) << c.what;
    EXPECT_EQ(Slot(act::EMOTE, 4).data, c.wantEmote4) << c.what;
    EXPECT_EQ(config.Env(kKeyboardPresetType), 0) << c.what;
  }
}

TEST_F(KeyRepairFixture, OldKeyBlocksFallBackToTheDefaultPresetWithDataWhenDecideIsRefused) {
  // The first default preset has no data (so it applies nothing), but names decide's key 28; the
  // reader leaves such a body zero, here it tells the two default presets apart. The first
  // default preset with data is "Std".
  InputPreset custom = KeyboardPreset("Custom", 7, true, false, {{act::CONVENIENCE, {28, 0, 0, 0}}});
  custom.noData = true;
  config.keyboardPresets = {custom, KeyboardPreset("Std", 3, true, false, {{act::CONVENIENCE, {40, 0, 0, 0}}})};
  config.Env(kKeyboardPresetType) = 7;  // the user's choice: the custom preset
  config.inputLists.keyboardIgnore[KeyboardActionIndex(act::MAP)] = {57};
  Put(act::CONVENIENCE, 1, 57);  // differs from 28, which MAP holds and may not swap for 57
  Put(act::MAP, 3, 28);
  config.MigrateKeyConfig(49);
  EXPECT_EQ(Slot(act::CONVENIENCE, 1).data, 40);
  EXPECT_EQ(config.Env(kKeyboardPresetType), 3);
  EXPECT_EQ(Slot(act::MAP, 3).data, 28);
}

TEST_F(KeyRepairFixture, OldKeyBlocksApplyTheChosenPresetsByRegistrationNumber) {
  auto pad = [](const char* name, int number, bool isDefault, int decide) {
    InputPreset p;
    p.name = name;
    p.registrationNumber = number;
    p.isDefault = isDefault;
    p.body.assign(kPadActionCount, 0);
    p.body[PadActionIndex(act::CONVENIENCE)] = decide;
    return p;
  };
  const struct {
    int32_t chosen;
    int wantDecide;
    int32_t wantNumber;
  } cases[] = {
      {7, 12, 7},  // PadY by its number (it stands at position 1)
      {1, 11, 4},  // no preset has number 1 (though there is a position 1): the default preset
  };
  for (const auto& c : cases) {
    Reset();
    config.padPresets = {pad("PadX", 4, true, 11), pad("PadY", 7, false, 12)};
    config.Env(kPadPresetType) = c.chosen;
    config.MigrateKeyConfig(51);
    EXPECT_EQ(Slot(act::CONVENIENCE, 0).data, c.wantDecide) << c.chosen;
    EXPECT_EQ(config.Env(kPadPresetType), c.wantNumber) << c.chosen;
  }
}

}  // namespace
}  // namespace vlm
