// The attached game controllers behind the ConnectedPad rows.
#include <gtest/gtest.h>

#include "SystemFakes.h"
#include "system/GamepadMonitor.h"
#include "system/SystemInfo.h"

namespace vlm {
namespace {

struct GamepadFixture : ::testing::Test {
  test::FakeSystemPorts ports;
  test::FakePadWorld& world = ports.gamepads.world;
  void TearDown() override { DestroyGamepadMonitor(); }
};

TEST_F(GamepadFixture, DuplicatesDetachedAndBrokenDevicesAreLeftOut) {
  world.pads[1] = {u"Pad One"};
  world.pads[2] = {u"Broken", /*createFails=*/true};
  world.pads[3] = {u"Caps fail", false, /*capsFail=*/true};
  world.pads[4] = {u"Pad Four"};
  world.pads[5] = {u"Gone"};
  world.unplugged = {5};
  world.enumerated = {1, 2, 1, 3, 4, 5, 4};
  auto monitor = GamepadMonitor::Create(ports.gamepads, 0x1234);
  EXPECT_EQ(monitor->ProductNames(), (std::vector<std::u16string>{u"Pad One", u"Pad Four"}));
  EXPECT_EQ(world.liveDevices, 2);  // the rejected ones were released at once
  EXPECT_EQ(world.setUps[1], 1);
  EXPECT_EQ(world.setUps[4], 1);

  // Enumerating again adds nothing already known and sets up nothing twice.
  EXPECT_TRUE(monitor->Enumerate());
  EXPECT_EQ(monitor->Count(), 2);
  EXPECT_EQ(world.setUps[1], 1);

  monitor.reset();
  EXPECT_EQ(world.liveDevices, 0);
  EXPECT_EQ(world.xinputCalls, (std::vector<bool>{true, false}));
}

TEST_F(GamepadFixture, UnpluggedBetweenTwoListsClosesTheNumbering) {
  world.pads[1] = {u"First"};
  world.pads[2] = {u"Second"};
  world.pads[3] = {u"Third"};
  world.enumerated = {1, 2, 3};
  EXPECT_EQ(ConnectedPadNames(0).size(), 3u);
  EXPECT_EQ(world.xinputCalls, std::vector<bool>{true});

  world.unplugged = {2};
  world.enumerated = {1, 3};
  SystemInfoSources s;
  s.padNames = ConnectedPadNames(0);
  auto lines = ComposeSystemInfo(s);
  EXPECT_EQ(lines[0], (InfoLine{u"ConnectedPad01", u"First"}));
  EXPECT_EQ(lines[1], (InfoLine{u"ConnectedPad02", u"Third"}));
  EXPECT_TRUE(lines[2].IsBlank());
  EXPECT_EQ(world.liveDevices, 2);

  // Plugged in again: found anew, at the end of the list.
  world.unplugged.clear();
  world.enumerated = {1, 2, 3};
  EXPECT_EQ(ConnectedPadNames(0), (std::vector<std::u16string>{u"First", u"Third", u"Second"}));
  EXPECT_EQ(world.setUps[2], 2);

  // Copying only lists what is known, without asking DirectInput.
  world.enumerated.clear();
  world.unplugged = {1, 2, 3};
  EXPECT_EQ(KnownPadNames().size(), 3u);
  EXPECT_EQ(world.xinputCalls.size(), 1u);
}

TEST_F(GamepadFixture, WithoutDirectInputOrJoystickConfigurationThereAreNoPads) {
  EXPECT_TRUE(KnownPadNames().empty());  // no monitor yet

  world.pads[1] = {u"Pad"};
  world.enumerated = {1};
  world.joyConfig = false;
  auto monitor = GamepadMonitor::Create(ports.gamepads, 0);
  EXPECT_FALSE(monitor->Enumerate());
  EXPECT_EQ(monitor->Count(), 0);

  world.joyConfig = true;
  world.enumerationFails = true;
  EXPECT_FALSE(monitor->Enumerate());
  EXPECT_EQ(monitor->Count(), 0);

  world.directInputFails = true;
  world.enumerationFails = false;
  EXPECT_TRUE(ConnectedPadNames(0).empty());
  EXPECT_TRUE(ConnectedPadNames(0).empty());  // the monitor stays, without DirectInput
  EXPECT_EQ(monitor->ProductName(0), u"");
  EXPECT_EQ(monitor->ProductName(-1), u"");
}

}  // namespace
}  // namespace vlm
