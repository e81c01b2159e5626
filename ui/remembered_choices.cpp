/*
 * Merges stored settings into the options a run starts with, and connects the menus so that later
 * choices go back to the store. The two directions meet only in the setting keys and the texts
 * kept under them: a text that the writing side stores must be one that the reading side compares
 * with, or the choice is lost at the next start. Reading comes first, while the options are still
 * plain data; the connections need menu objects that already exist. The recent files menu is
 * rebuilt from a list handed in and does not touch the store.
 */
#include "ui/remembered_choices.h"

#include <QAction>
#include <QMenu>

#include "ui/joystick_menu.h"
#include "ui/main_menu.h"
#include "ui/settings_store.h"

namespace tamo {
namespace {

// Maps one of two stored texts to its value. A missing key gives an empty optional, which equals
// neither text, so it ends as nullopt just like an unknown word; the caller then keeps the option
// it had.
template <typename T>
std::optional<T> storedChoice(const SettingsStore& store, const char* key, const char* first,
                              T firstValue, const char* second, T secondValue) {
  const std::optional<QString> name = store.text(key);
  if (name == first) return firstValue;
  if (name == second) return secondValue;
  return std::nullopt;
}

std::optional<MachineKind> storedMachine(const SettingsStore& store) {
  return storedChoice(store, setting::kMachine, "designed", MachineKind::kDesigned, "c64",
                      MachineKind::kC64);
}

std::optional<Processor> storedProcessor(const SettingsStore& store) {
  return storedChoice(store, setting::kProcessor, "table", Processor::kTable, "exact",
                      Processor::kExact);
}

std::optional<c64::Cia::Model> storedCia(const SettingsStore& store) {
  return storedChoice(store, setting::kCia, "6526", c64::Cia::Model::k6526, "6526a",
                      c64::Cia::Model::k6526A);
}

// Both bounds are included. With 1 to 3, a stored 3 is returned, while 0, 4 or a text that is no
// number gives nullopt instead of being clamped.
std::optional<int> storedInRange(const SettingsStore& store, const char* key, int low, int high) {
  const std::optional<int> value = store.integer(key);
  return value && *value >= low && *value <= high ? value : std::nullopt;
}

constexpr std::array<const char*, 2> kJoystickKeys{setting::kJoystickPort1,
                                                   setting::kJoystickPort2};

}  // namespace

// `options` is a copy that arrives with the command line's values or defaults. A field is replaced
// only if its given flag is unset and a usable value is stored. Full screen, frameskip, sound,
// volume and joysticks have no such flag, so there a stored value wins over the one passed in.
WindowOptions withStoredChoices(WindowOptions options, const GivenOptions& given,
                                const SettingsStore& store) {
  if (!given.machine) options.machine = storedMachine(store).value_or(options.machine);
  if (!given.processor) options.processor = storedProcessor(store).value_or(options.processor);
  if (!given.zoom)
    options.zoom = storedInRange(store, setting::kWindowSize, 1, 3).value_or(options.zoom);
  if (!given.warp) options.warp = store.flag(setting::kWarp).value_or(options.warp);
  if (!given.cia) options.cia = storedCia(store).value_or(options.cia);
  options.fullScreen = store.flag(setting::kFullScreen).value_or(options.fullScreen);
  // Level 0 is a real choice, so the test is on the optional and not on the number. With nothing
  // usable stored, skiplevel stays as passed in, possibly none.
  if (const auto level = storedInRange(store, setting::kFrameskip, 0, 3)) {
    options.skiplevel = static_cast<uint8_t>(*level);
  }
  if (!given.sid) {
    options.sid =
        storedChoice(store, setting::kSidModel, "6581", SidModel::k6581, "8580", SidModel::k8580)
            .value_or(options.sid);
  }
  options.sound = store.flag(setting::kSound).value_or(options.sound);
  options.volume = storedInRange(store, setting::kVolume, 0, 100).value_or(options.volume);
  // Index 0 is control port 1, in the keys as in the options. A text that joystickChoiceOf rejects
  // leaves that port's choice alone without affecting the other port.
  for (size_t port = 0; port < kJoystickKeys.size(); ++port) {
    if (const std::optional<QString> text = store.text(kJoystickKeys[port])) {
      options.joysticks[port] =
          joystickChoiceOf(text->toStdString()).value_or(options.joysticks[port]);
    }
  }
  return options;
}

QString storedRomFolder(const GivenOptions& given, const SettingsStore& store) {
  if (given.romFolder) return {};
  return store.text(setting::kRomFolder).value_or(QString());
}

// The handlers hang on `triggered`, which Qt emits when the user picks an entry but not for a mere
// setChecked, so showing a state in the menu does not store it. They hold the store by reference,
// so it must outlive the actions.
void rememberChoices(const MenuActions& menu, SettingsStore& store) {
  QObject::connect(menu.c64Hardware, &QAction::triggered, menu.c64Hardware, [&store](bool c64) {
    store.setText(setting::kMachine, c64 ? "c64" : "designed");
  });
  QObject::connect(
      menu.exactProcessor, &QAction::triggered, menu.exactProcessor,
      [&store](bool exact) { store.setText(setting::kProcessor, exact ? "exact" : "table"); });
  QObject::connect(menu.cia6526a, &QAction::triggered, menu.cia6526a, [&store](bool later) {
    store.setText(setting::kCia, later ? "6526a" : "6526");
  });
  QObject::connect(menu.warpSpeed, &QAction::triggered, menu.warpSpeed,
                   [&store](bool warp) { store.setFlag(setting::kWarp, warp); });
  QObject::connect(menu.fullScreen, &QAction::triggered, menu.fullScreen,
                   [&store](bool on) { store.setFlag(setting::kFullScreen, on); });
  for (size_t i = 0; i < menu.windowSizes.size(); ++i) {
    // The index is captured by value because the handler runs long after the loop. Entry 0 is
    // stored as size 1 and entry 2 as size 3, the range accepted on reading.
    QObject::connect(menu.windowSizes[i], &QAction::triggered, menu.windowSizes[i], [&store, i] {
      store.setInteger(setting::kWindowSize, static_cast<int>(i) + 1);
    });
  }
  QObject::connect(menu.sound, &QAction::triggered, menu.sound,
                   [&store](bool on) { store.setFlag(setting::kSound, on); });
  for (size_t i = 0; i < menu.sidModels.size(); ++i) {
    QObject::connect(menu.sidModels[i], &QAction::triggered, menu.sidModels[i],
                     [&store, i] { store.setText(setting::kSidModel, i == 0 ? "6581" : "8580"); });
  }
  for (size_t i = 0; i < menu.volumes.size(); ++i) {
    QObject::connect(menu.volumes[i], &QAction::triggered, menu.volumes[i], [&store, i] {
      // The steps are fractions while the store holds percent: 0.5 becomes 50.
      store.setInteger(setting::kVolume, static_cast<int>(kVolumeSteps[i] * 100));
    });
  }
  for (size_t level = 0; level < menu.frameskipLevels.size(); ++level) {
    QObject::connect(
        menu.frameskipLevels[level], &QAction::triggered, menu.frameskipLevels[level],
        [&store, level] { store.setInteger(setting::kFrameskip, static_cast<int>(level)); });
  }
}

// Both ports are written on every call, since swapping changes two choices at once. The callback
// keeps references to the menu and the store, and takes the place of any set before.
void rememberJoystickChoices(JoystickMenu& joysticks, SettingsStore& store) {
  joysticks.chosen = [&joysticks, &store] {
    for (size_t port = 0; port < kJoystickKeys.size(); ++port) {
      const std::string text = joystickChoiceText(joysticks.choice(static_cast<int>(port) + 1));
      store.setText(kJoystickKeys[port], QString::fromStdString(text));
    }
  };
}

}  // namespace tamo

namespace tamo {

void showRecentFiles(QMenu& menu, const QStringList& files,
                     const std::function<void(const QString&)>& open) {
  menu.clear();
  for (const QString& file : files) {
    QAction* entry = menu.addAction(file);
    // The callback and the path are copied into the handler, as the caller's references may be
    // gone when the entry is picked.
    QObject::connect(entry, &QAction::triggered, &menu, [open, file] { open(file); });
  }
  menu.setEnabled(!files.isEmpty());
}

}  // namespace tamo
