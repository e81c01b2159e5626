// The user's choices kept between runs: the store's values, the Recent Files list, the last
// folder of each dialog, what the menus store, and the command line overriding for a run.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "tests/support/temp_folder.h"
#include "ui/frm_tamo.h"
#include "ui/main_menu.h"
#include "ui/remembered_choices.h"
#include "ui/settings_store.h"

namespace tamo::test {
namespace {

// The file lies in the test's own folder, so the user's settings stay out of it, and two stores
// made for the same folder share one file.
QString settingsFile(const TempFolder& folder) {
  return QString::fromStdString((folder.path() / "tamo.ini").string());
}

TEST(SettingsStoreTest, KeepsValuesAcrossStoresAndForgetsWhatItCannotRead) {
  TempFolder folder;
  {
    // This store is destroyed at the end of the block, before the second one opens the same file;
    // what the second reads has therefore been through the file.
    SettingsStore store(settingsFile(folder));
    store.setInteger(setting::kWindowSize, 2);
    store.setFlag(setting::kWarp, true);
    store.setText(setting::kMachine, "c64");
    // Text that is neither a number nor a flag: reading it as either gives no value instead of 0
    // or false.
    store.setText("future/key", "spoilt");
    store.setLastFolder("Load D64", "/disks");
  }
  SettingsStore store(settingsFile(folder));
  EXPECT_EQ(store.integer(setting::kWindowSize), 2);
  EXPECT_EQ(store.flag(setting::kWarp), true);
  EXPECT_EQ(store.text(setting::kMachine), QString("c64"));
  EXPECT_EQ(store.lastFolder("Load D64"), "/disks");
  // Folders are kept per dialog, so the one stored for Load D64 does not show up here.
  EXPECT_EQ(store.lastFolder("Load Program"), "");
  EXPECT_EQ(store.integer("future/key"), std::nullopt);
  EXPECT_EQ(store.flag("future/key"), std::nullopt);
  // A setting that was never stored reads the same way as one that cannot be read.
  EXPECT_EQ(store.integer(setting::kFrameskip), std::nullopt);
}

TEST(SettingsStoreTest, RecentFilesAreTheLastEightNewestFirstEachOnce) {
  TempFolder folder;
  SettingsStore store(settingsFile(folder));
  // Ten files leave 10 down to 3 in the list. Adding 5 again moves it to the front and drops
  // nothing: its old entry goes first, so there are still eight and 3 stays.
  for (int i = 1; i <= 10; ++i) store.addRecentFile(QString("/games/%1.prg").arg(i));
  store.addRecentFile("/games/5.prg");
  const QStringList expected = {"/games/5.prg", "/games/10.prg", "/games/9.prg", "/games/8.prg",
                                "/games/7.prg", "/games/6.prg",  "/games/4.prg", "/games/3.prg"};
  EXPECT_EQ(store.recentFiles(), expected);
}

TEST(SettingsStoreTest, TheCommandLineOverridesTheStoredChoicesForTheRun) {
  TempFolder folder;
  SettingsStore store(settingsFile(folder));
  store.setText(setting::kMachine, "c64");
  store.setText(setting::kProcessor, "exact");
  store.setText(setting::kRomFolder, "/roms");
  store.setInteger(setting::kWindowSize, 3);
  store.setFlag(setting::kWarp, true);
  store.setFlag(setting::kFullScreen, true);
  store.setInteger(setting::kFrameskip, 1);
  store.setText(setting::kSidModel, "8580");
  store.setFlag(setting::kSound, false);
  store.setInteger(setting::kVolume, 50);
  store.setText(setting::kCia, "6526a");

  // Nothing is marked as given, so each choice comes from the store.
  const WindowOptions stored = withStoredChoices({}, {}, store);
  EXPECT_EQ(stored.cia, c64::Cia::Model::k6526A);
  EXPECT_EQ(stored.machine, MachineKind::kC64);
  EXPECT_EQ(stored.processor, Processor::kExact);
  EXPECT_EQ(stored.zoom, 3);
  EXPECT_TRUE(stored.warp);
  EXPECT_TRUE(stored.fullScreen);
  EXPECT_EQ(stored.skiplevel, std::optional<uint8_t>(1));
  EXPECT_EQ(storedRomFolder({}, store), "/roms");
  EXPECT_EQ(stored.sid, SidModel::k8580);
  EXPECT_FALSE(stored.sound);
  EXPECT_EQ(stored.volume, 50);
  // The decision is made for each option on its own: the SID model marked as given wins over the
  // stored 8580.
  EXPECT_EQ(withStoredChoices({.sid = SidModel::k6581}, {.sid = true}, store).sid, SidModel::k6581);

  // The values given here equal the defaults, so they alone could not be told from options left
  // out. GivenOptions carries that difference; the CIA is marked without a value, and its default,
  // the 6526, still beats the stored 6526A.
  const WindowOptions given = withStoredChoices(
      WindowOptions{.zoom = 1, .processor = Processor::kTable, .machine = MachineKind::kDesigned},
      GivenOptions{
          .machine = true, .processor = true, .romFolder = true, .zoom = true, .cia = true},
      store);
  EXPECT_EQ(given.machine, MachineKind::kDesigned);
  EXPECT_EQ(given.cia, c64::Cia::Model::k6526);
  EXPECT_EQ(given.processor, Processor::kTable);
  EXPECT_EQ(given.zoom, 1);
  // Marked as given, the ROM folder is no longer taken from the store, although "/roms" is still
  // there.
  EXPECT_EQ(storedRomFolder({.romFolder = true}, store), "");

  store.setInteger(setting::kWindowSize, 7);  // out of range: not a choice
  store.setText(setting::kMachine, "vic20");
  // Values that cannot be used leave the passed options as they are: the 7 is not cut down to the
  // largest size but gives 1.
  const WindowOptions odd = withStoredChoices({}, {}, store);
  EXPECT_EQ(odd.zoom, 1);
  EXPECT_EQ(odd.machine, MachineKind::kDesigned);
}

// The menus store each choice as it is made; frameskip levels and window sizes show the one
// chosen; the Recent Files entries start their file.
TEST(SettingsStoreTest, MenuChoicesAreStoredAndShown) {
  // The order of these three matters: the window uses the store through a plain pointer and the
  // store's file lies in the folder, so they have to be destroyed in reverse.
  TempFolder folder;
  SettingsStore store(settingsFile(folder));
  frmTamo window(WindowOptions{.settings = &store});
  // Finds items by object name and gives null for an unknown one, so the names below must match
  // the menu's.
  auto action = [&](const char* name) { return window.findChild<QAction*>(name); };
  action("fs1")->trigger();
  action("zoom2")->trigger();
  action("warpSpeed")->trigger();
  action("exact6510")->trigger();
  action("sid8580")->trigger();
  // A toggle that starts out checked, so one trigger stores false.
  action("sound")->trigger();
  action("volume25")->trigger();
  EXPECT_EQ(store.text(setting::kSidModel), QString("8580"));
  EXPECT_EQ(store.flag(setting::kSound), false);
  EXPECT_EQ(store.integer(setting::kVolume), 25);
  action("cia6526a")->trigger();
  EXPECT_EQ(store.text(setting::kCia), QString("6526a"));
  EXPECT_EQ(store.integer(setting::kFrameskip), 1);
  EXPECT_EQ(store.integer(setting::kWindowSize), 2);
  EXPECT_EQ(store.flag(setting::kWarp), true);
  EXPECT_EQ(store.text(setting::kProcessor), QString("exact"));
  // The four levels exclude each other; fs1, triggered above, is the one that shows.
  for (const char* level : {"renall", "fs1", "fs2", "fs3"}) {
    EXPECT_TRUE(action(level)->isCheckable()) << level;
    EXPECT_EQ(action(level)->isChecked(), std::string(level) == "fs1") << level;
  }
  action("fs3")->trigger();
  EXPECT_FALSE(action("fs1")->isChecked());
  // Put straight into the store, to give the item below something to remove.
  store.setText(setting::kRomFolder, "/roms");
  action("builtInRoms")->trigger();
  EXPECT_EQ(store.text(setting::kRomFolder), std::nullopt) << "the built-in set from now on";

  // Looked up as a menu this time. Its action in the menu bar tree carries the same object name,
  // so the type decides which of the two is found.
  auto* recent = window.findChild<QMenu*>("recentFiles");
  ASSERT_NE(recent, nullptr);
  EXPECT_FALSE(recent->isEnabled()) << "no file started yet";
  EXPECT_EQ(recent->menuAction()->text(), "Recent Files");
  folder.write("hi.prg", {0x00, 0xC0, 0x60});
  const QString program = QString::fromStdString((folder.path() / "hi.prg").string());
  // Starting a file adds it to the store and to the open window's menu at once, without a restart.
  window.startFile(program);
  ASSERT_TRUE(recent->isEnabled());
  // Ends the test if the count is wrong, since the entry is read by index next.
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions()[0]->text(), program);
  EXPECT_EQ(store.recentFiles(), QStringList{program});
}

}  // namespace
}  // namespace tamo::test
