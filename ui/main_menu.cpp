/*
 * Builds the menu bar from left to right and returns pointers to the items, so that the caller can
 * attach the behaviour. No signal is connected here: the check marks set below only show a
 * starting state and run no handler. Each item and menu gets an object name by which it can be
 * found, separate from the caption the user reads. Choices that exclude each other share a
 * QActionGroup.
 */
#include "ui/main_menu.h"

#include <QActionGroup>
#include <QMenuBar>
#include <string>

namespace tamo {
namespace {

// The parent owns the menu but does not show it: the caller still has to pass it to addMenu() of
// the bar or the outer menu, and the moment of that call decides its position. The menu and its
// action are separate objects, so both are named.
QMenu* addMenu(QWidget& parent, const char* name, const char* caption) {
  auto* menu = new QMenu(QString::fromLatin1(caption), &parent);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  return menu;
}

// The menu owns the action. Name and caption are copied into QStrings, so callers may pass c_str()
// of a temporary string.
QAction* addItem(QMenu& menu, const char* name, const char* caption, bool enabled = true) {
  QAction* action = menu.addAction(QString::fromLatin1(caption));
  action->setObjectName(name);
  action->setEnabled(enabled);
  return action;
}

}  // namespace

MenuActions buildMainMenu(QMenuBar& bar, bool debugItemsEnabled) {
  MenuActions actions;
  QMenu* file = addMenu(bar, "File", "File");
  actions.Load64 = addItem(*file, "Load64", "Load D64");
  actions.loadProgram = addItem(*file, "loadProgram", "Load Program...");
  actions.attachFolder = addItem(*file, "attachFolder", "Attach Folder as Drive 8...");
  actions.detachDrive = addItem(*file, "detachDrive", "Detach Drive 8");
  actions.saveState = addItem(*file, "saveState", "Save State...");
  actions.saveState->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  actions.loadState = addItem(*file, "loadState", "Load State...");
  actions.loadState->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
  file->addSeparator();
  actions.recentFiles = addMenu(*file, "recentFiles", "Recent Files");
  // The menu starts empty and disabled; whoever fills it must also enable it.
  actions.recentFiles->setEnabled(false);
  file->addMenu(actions.recentFiles);
  bar.addMenu(file);

  QMenu* debug = addMenu(bar, "Debug", "Debug");
  // Both items are added even when disabled, so their pointers are set in either case.
  actions.On = addItem(*debug, "On", "Debug Mode On", debugItemsEnabled);
  actions.Off = addItem(*debug, "Off", "Debug Mode Off", debugItemsEnabled);
  bar.addMenu(debug);

  QMenu* video = addMenu(bar, "videm", "Video Emulation");
  QMenu* frameskip = addMenu(*video, "fps", "Frameskip Level");
  actions.frameskipLevels = {addItem(*frameskip, "renall", "Render All Frames"),
                             addItem(*frameskip, "fs1", "Every other one"),
                             addItem(*frameskip, "fs2", "Skip 2 show 1"),
                             addItem(*frameskip, "fs3", "Skip 3 show 1")};
  // An action group is exclusive by default, so checking one level unchecks the one before. The
  // position in the array is the skip level, so the order of the items matters.
  auto* levels = new QActionGroup(frameskip);
  for (QAction* level : actions.frameskipLevels) {
    level->setCheckable(true);
    levels->addAction(level);
  }
  actions.frameskipLevels[3]->setChecked(true);  // the start-up's level
  video->addMenu(frameskip);
  QMenu* windowSize = addMenu(*video, "windowSize", "Window Size");
  auto* sizes = new QActionGroup(windowSize);
  for (size_t i = 0; i < actions.windowSizes.size(); ++i) {
    const std::string factor = std::to_string(i + 1);
    QAction* size = addItem(*windowSize, ("zoom" + factor).c_str(), (factor + "x").c_str());
    size->setCheckable(true);
    sizes->addAction(size);
    actions.windowSizes[i] = size;
  }
  actions.windowSizes[0]->setChecked(true);
  video->addMenu(windowSize);
  actions.fullScreen = addItem(*video, "fullScreen", "Full Screen");
  actions.fullScreen->setCheckable(true);
  actions.fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
  bar.addMenu(video);

  actions.machine = addMenu(bar, "Machine", "Machine");
  actions.reset = addItem(*actions.machine, "machineReset", "Reset");
  actions.warpSpeed = addItem(*actions.machine, "warpSpeed", "Warp Speed");
  actions.warpSpeed->setCheckable(true);
  // The window's shortcuts leave Alt to the Commodore key.
  actions.warpSpeed->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
  actions.machine->addSeparator();
  // These three toggles share no group and start unchecked. The menu allows every combination of
  // them, so any dependence between them is for the handlers to enforce.
  actions.exactProcessor = addItem(*actions.machine, "exact6510", "Exact 6510 Processor");
  actions.exactProcessor->setCheckable(true);
  actions.c64Hardware = addItem(*actions.machine, "c64Hardware", "C64 Hardware");
  actions.c64Hardware->setCheckable(true);
  actions.cia6526a = addItem(*actions.machine, "cia6526a", "CIA 6526A");
  actions.cia6526a->setCheckable(true);
  actions.machine->addSeparator();
  actions.romFolder = addItem(*actions.machine, "romFolder", "ROM Folder...");
  actions.builtInRoms = addItem(*actions.machine, "builtInRoms", "Built-in ROM Set");
  actions.machine->addSeparator();
  actions.sound = addItem(*actions.machine, "sound", "Sound");
  actions.sound->setCheckable(true);
  actions.sound->setChecked(true);
  actions.sound->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  QMenu* sidModel = addMenu(*actions.machine, "sidModel", "SID Model");
  auto* models = new QActionGroup(sidModel);
  // Each name serves as the caption and, after "sid", as the object name: "6581" gives "sid6581".
  // The list needs one name for each slot of sidModels.
  const char* modelNames[] = {"6581", "8580"};
  for (size_t i = 0; i < actions.sidModels.size(); ++i) {
    QAction* model =
        addItem(*sidModel, (std::string("sid") + modelNames[i]).c_str(), modelNames[i]);
    model->setCheckable(true);
    models->addAction(model);
    actions.sidModels[i] = model;
  }
  actions.sidModels[0]->setChecked(true);
  actions.machine->addMenu(sidModel);
  QMenu* volume = addMenu(*actions.machine, "volume", "Volume");
  auto* volumes = new QActionGroup(volume);
  for (size_t i = 0; i < actions.volumes.size(); ++i) {
    // The cast cuts off the fraction: 0.75 * 100 is exactly 75 and gives "volume75" and "75%". A
    // step with no exact binary form can come out one too low, as 0.29 would give 28, so round
    // here if such a step is added.
    const std::string percent = std::to_string(static_cast<int>(kVolumeSteps[i] * 100));
    QAction* step = addItem(*volume, ("volume" + percent).c_str(), (percent + "%").c_str());
    step->setCheckable(true);
    volumes->addAction(step);
    actions.volumes[i] = step;
  }
  actions.volumes[0]->setChecked(true);
  actions.machine->addMenu(volume);
  bar.addMenu(actions.machine);
  // The struct holds plain pointers; the objects belong to the bar's tree and die with it.
  return actions;
}

}  // namespace tamo
