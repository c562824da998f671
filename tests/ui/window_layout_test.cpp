#include "ui/window_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/window_texts.h"

namespace vizod {
namespace {

bool Inside(const ControlPlace& inner, const ControlPlace& outer) {
  return inner.left >= 0 && inner.top >= 0 && inner.Right() <= outer.width &&
         inner.Bottom() <= outer.height;
}

bool Overlap(const ControlPlace& a, const ControlPlace& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

// Whether a control with `rule` is enabled only when its group with `groupRule` is.
bool AtLeastAsStrict(EnableRule rule, EnableRule groupRule) {
  for (const bool manual : {false, true})
    for (const bool running : {false, true})
      if (ControlEnabled(rule, manual, running) && !ControlEnabled(groupRule, manual, running))
        return false;
  return true;
}

// Each name once; each group named before what it holds, and each control inside its group;
// no two sized controls of one group on top of each other; a child's rule never looser than
// its group's.
TEST(MainWindowControls, NestInsideTheirGroupsWithoutOverlapping) {
  std::set<std::string> seen;
  const auto controls = MainWindowControls();
  for (const WindowControlRow& control : controls) {
    EXPECT_TRUE(seen.insert(control.name).second) << control.name;
    const std::string parent = control.parent;
    if (parent.empty()) continue;
    ASSERT_TRUE(seen.count(parent)) << control.name << " before its group " << parent;
    const WindowControlRow* group = FindMainWindowControl(parent);
    EXPECT_TRUE(Inside(control.place, group->place)) << control.name;
    EXPECT_TRUE(AtLeastAsStrict(control.enable, group->enable)) << control.name;
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const WindowControlRow &a = controls[i], &b = controls[j];
      if (std::string(a.parent) != b.parent || a.place.SizedToText() || b.place.SizedToText())
        continue;
      EXPECT_FALSE(Overlap(a.place, b.place)) << a.name << " and " << b.name;
    }
  }
}

// The whole window fits 1366x768 at 200 % with a taskbar of 40 pixels (at 96 DPI): its frame,
// title bar and menu bar (31, 8 and 20 pixels as Windows draws them) around the client area.
TEST(MainWindowControls, ClientAreaFitsAHalfSizedLaptopScreen) {
  const ControlPlace client = MainWindowClientArea();
  EXPECT_EQ(client.width, 600);
  EXPECT_EQ(client.height, 266);
  EXPECT_LE(client.width + 2 * 8, 1366 / 2);
  EXPECT_LE(client.height + 31 + 20 + 8, 768 / 2 - 40);
  // The status bars run the whole width, at the bottom.
  const ControlPlace lower = FindMainWindowControl(kLowerStatusBarName)->place;
  EXPECT_EQ(lower.Bottom(), client.height);
  EXPECT_EQ(lower.width, client.width);
  const ControlPlace generate = PlaceInClientArea(*FindMainWindowControl(kGenerateButtonName));
  EXPECT_EQ(generate.left, 302);
  EXPECT_EQ(generate.top, 170);
  const ControlPlace mfButton = PlaceInClientArea(*FindMainWindowControl("BitBtn2"));
  EXPECT_EQ(mfButton.left, 6 + 550);
  EXPECT_EQ(mfButton.top, 86 + 22);
}

TEST(MainWindowTabOrder, ReadsModeDatesFilesDiscountThenTheButtons) {
  std::vector<std::string> names;
  for (const WindowControlRow* control : MainWindowTabOrder()) names.push_back(control->name);
  const std::vector<std::string> expected = {
      "rbSelecionaBin",     "rbAutomatico", "dtpDataIniMFD",    "dtpDataFinMFD",
      "txtCaminhoBinMF",    "BitBtn2",      "txtCaminhoBinMFD", "BitBtn3",
      "DescontoHabilitado", "BitBtn4",      "btnCancelar"};
  EXPECT_EQ(names, expected);
}

TEST(ControlEnabled, FollowsTheModeAndTheRun) {
  const struct {
    EnableRule rule;
    bool manualIdle, automaticIdle, manualRunning;
  } cases[] = {
      {EnableRule::kAlways, true, true, true},
      {EnableRule::kWhileIdle, true, true, false},
      {EnableRule::kManualWhileIdle, true, false, false},
      {EnableRule::kWhileRunning, false, false, true},
  };
  for (const auto& c : cases) {
    const int rule = static_cast<int>(c.rule);
    EXPECT_EQ(ControlEnabled(c.rule, true, false), c.manualIdle) << rule;
    EXPECT_EQ(ControlEnabled(c.rule, false, false), c.automaticIdle) << rule;
    EXPECT_EQ(ControlEnabled(c.rule, true, true), c.manualRunning) << rule;
  }
}

TEST(AccessKey, IsTheLetterAfterTheAmpersand) {
  EXPECT_EQ(AccessKey(FindMainWindowControl(kGenerateButtonName)->caption), 'G');
  EXPECT_EQ(AccessKey("Sai&r"), 'R');
  EXPECT_EQ(AccessKey("A && B"), 0);
  EXPECT_EQ(AccessKey("A && &B"), 'B');
  EXPECT_EQ(AccessKey("Fim&"), 0);
  EXPECT_EQ(AccessKey(nullptr), 0);
}

// Every group, field label, box and button of the window, and every menu of its bar, has an
// access key of its own.
TEST(AccessKey, EveryCaptionedControlAndMenuHasItsOwn) {
  std::map<char, std::string> owners;
  const auto take = [&](const char* caption, const std::string& owner) {
    const char key = AccessKey(caption);
    EXPECT_NE(key, 0) << owner;
    const auto [taken, fresh] = owners.emplace(key, owner);
    EXPECT_TRUE(fresh) << key << ": " << owner << " and " << taken->second;
  };
  for (const WindowControlRow& row : MainWindowControls()) {
    if (row.caption && *row.caption && std::string(row.caption) != kChooseFileCaption)
      take(row.caption, row.name);
  }
  for (const char* menu :
       {kProgramMenuCaption, kAboutMenuCaption, kHelpMenuCaption, kExitMenuCaption})
    take(menu, menu);
}

}  // namespace
}  // namespace vizod
