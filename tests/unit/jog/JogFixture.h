#pragma once

// The jog dialog's rules on the simulated machine in virtual time, with a
// view that records what the form would be asked to do: the fixture every
// test of the jog rules starts from.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JogRig.h"
#include "jog/JogController.h"

namespace qv::test {

// A view that records what the form would be asked to do.
class FakeView final : public JogView {
 public:
  void stateChanged() override { ++changes; }
  void focusSink() override { ++sinks; }
  JogMenuItem chooseFromMenu(JogMenu menu) override {
    menus.push_back(menu);
    if (choices.empty()) return JogMenuItem::None;
    const JogMenuItem item = choices.front();
    choices.pop_front();
    return item;
  }
  std::string positionText(int box) override { return boxes[box]; }
  void setPositionText(int box, const std::string& text) override { boxes[box] = text; }
  void closeDialog() override { ++closes; }

  int changes = 0;
  int sinks = 0;
  int closes = 0;
  std::vector<JogMenu> menus;
  std::deque<JogMenuItem> choices;
  std::array<std::string, 3> boxes;
};

inline void replace(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The simulated machine with a motor on the fourth chip, and the scan.cfg
// that names its scale.
inline sim::MachineSettings machineWithA() {
  sim::MachineSettings m = ScanRig::virtualMachine();
  m.axes[3] = {20320, 0, -5, 5, -4, true};
  return m;
}
inline void scaleA(std::string& text) {
  replace(text, "M4 Scale=0", "M4 Scale=20320");
}

class JogFixture : public ::testing::Test {
 protected:
  void open(const std::function<void(std::string&)>& scanCfgEdit = {},
            const sim::MachineSettings& machine = ScanRig::virtualMachine()) {
    // A controller unregisters from its machine's servo: it goes first.
    controller.reset();
    jog = std::make_unique<JogRig>(scanCfgEdit, machine);
    controller = std::make_unique<JogController>(jog->context(), view);
    controller->load();
    controller->activate();
  }
  // Lets the 0.01 s after the last jog pass.
  void later() { jog->rig.machine.pause(0.05); }
  // The position boxes as the form shows them after a tick.
  void showBoxes() {
    const auto t = controller->readouts().positionTexts();
    view.boxes = {t[0], t[1], t[2]};
  }
  // Zero ALL through the menu with Z at machine position z, where the probe
  // sees nothing: the axes are zeroed, the Z reference is not taken.
  void zeroAllAt(double z) {
    jog->moveTo(2, z);
    jog->rig.probe.probeok = false;
    controller->readouts().probeDisplay();
    jog->rig.op.expect(JogCommands::kNoReference);
    view.choices.push_front(JogMenuItem::ZeroAll);
    controller->commands().click(JogPanel::kZero);
  }
  void TearDown() override {
    if (jog) {
      EXPECT_EQ(jog->rig.machine.protocolMisuse(), "");
    }
  }

  FakeView view;
  std::unique_ptr<JogRig> jog;
  std::unique_ptr<JogController> controller;
};

}  // namespace qv::test
