#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "common/autostart.h"
#include "common/toolkit.h"
#include "common/window_title.h"
#include "core/machine.h"
#include "drive/autostart.h"
#include "drive/drive.h"
#include "ui/debugger_panel.h"
#include "ui/form_layout.h"
#include "ui/gamepads.h"
#include "ui/joystick_menu.h"
#include "ui/main_menu.h"
#include "ui/model_switch.h"
#include "ui/run_window.h"
#include "ui/sound_output.h"
#include "video/fastblit.h"

class QTimer;

namespace tamo {

// The main window: it owns the machine for the life of the program and is the toolkit the
// machine runs on. Window events reach the machine only inside the event pump, which the
// run loop calls between passes.
class frmTamo final : public QMainWindow, public Toolkit {
 public:
  explicit frmTamo(const WindowOptions& options = {});
  ~frmTamo() override;

  // The load handler: the first stage of start-up, before the window is shown.
  void Form_Load(const RomImages& roms);
  // Shows the window in the middle of the screen.
  void showCentred();
  // Starts `Timer1`, whose one tick runs the second stage and the run loop.
  void startTimer1();

  // Copies registers, flags, program counter, raster line and next opcode into the panel;
  // the controls show them at the next refresh of the screen.
  void Debugger();

  Machine& machine() { return machine_; }
  // The picture and border box at `factor` (1 to 3) times their size.
  void setWindowSize(int factor);
  int windowSize() const { return windowSize_; }
  // The border box filling the screen, its aspect kept; off, the window as before.
  void setFullScreen(bool on);
  bool isFullScreenShown() const { return fullScreen_; }
  drive::Drive& drive8() { return drive8_; }
  // Types the lines that start the planned program once the machine shows its prompt.
  void startAtPrompt(const drive::AutostartPlan& plan);
  bool autostartPending() const { return autostart_ && !autostart_->finished(); }
  // Attaches a .d64 or .prg file as drive 8 and starts its first program; errors are shown.
  void startFile(const QString& path);
  ModelSwitch& models() { return models_; }
  JoystickMenu& joysticks() { return *joysticks_; }
  bool programEnded() const { return programEnded_; }
  uint64_t eventWaits() const { return eventWaits_; }
  uint64_t paceWaits() const { return paceWaits_; }
  uint64_t eventsWithinFrames() const { return eventsWithinFrames_; }
  uint64_t panelRefreshes() const { return panel_->refreshes(); }

  // Toolkit
  void pumpEvents() override;
  void waitForEvents() override;
  void waitForEventsFor(int64_t nanoseconds) override;
  void pumpEventsWithinFrame() override;
  void messageBox(const std::string& text) override;
  bool messageBoxOfferingStop(const std::string& text) override;
  void endProgram() override;
  void setCaption(const std::string& caption) override;
  void setDisplayForeColour(ToolkitColour colour) override;
  void setBorderColour(ToolkitColour colour) override;
  void setBorderLines(const int32_t* pixels, int32_t lines, int32_t firstPictureLine,
                      int32_t pictureLines) override;
  void presentFrame(const int32_t* pixels, int32_t width, int32_t height) override;
  void presentChangedFrame(const int32_t* pixels, int32_t width, int32_t height,
                           std::span<const uint8_t> changedRows) override;
  void presentWholeDisplay(const WholeDisplay& display) override;
  // The designed machine asks before every pass in debug mode, the hardware model at every
  // frame end: the panel follows while debug mode is on.
  void refreshDebugger() override {
    if (machine_.deb != kFalse) Debugger();
  }
  // The steady clock; while the hardware model's sound plays, nudged so that the pace
  // follows the audio device (see feedSound).
  int64_t hostNanoseconds() override;

  // Sound: heard while the hardware model runs at real speed with "Sound" on and a device.
  bool soundPlaying() const { return sound_.playing(); }
  int64_t soundQueuedNanoseconds() const { return sound_.queuedNanoseconds(); }
  uint64_t soundDroppedSamples() const { return sound_.droppedSamples(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showWholeDisplay(bool whole);
  void saveState();
  void loadState();
  void Timer1_Timer();
  void KeyPress(const QKeyEvent& event);
  void KeyRelease(const QKeyEvent& event);
  void connectMenu();
  void placeControls();
  bool showMessage(const std::string& text, bool offerStop);
  // A file or folder picked in the drive dialog, or empty when it was cancelled.
  QString askPath(const QString& title, const QString& filter, bool folder);
  void attachFolder();
  void chooseRomFolder();
  void showProcessorOf(MachineKind model);
  void showRunState();
  void showRecentFiles();
  bool keysGoToDebuggerPanel() const;
  // Brings the hardware model's SID and the audio device in line with the menu.
  void applySound();
  void feedSound();
  // The ports' lines to the machine, at once.
  void holdJoysticks(const std::array<uint8_t, 2>& lines);

  const WindowOptions options_;
  Machine machine_;
  drive::Drive drive8_;
  std::optional<Autostart> autostart_;
  ModelSwitch models_{machine_};
  FastBlit fastBlit_;
  static constexpr size_t kWindowSizes = 3;
  QWidget* inner_ = nullptr;
  QWidget* debuggerPanel_ = nullptr;  // Frame2
  int windowSize_ = 1;
  bool fullScreen_ = false;
  QPoint normalPosition_;  // where the window was before full screen
  DisplayControls display_;
  std::unique_ptr<DebuggerPanel> panel_;
  MenuActions menu_;
  std::unique_ptr<GamepadSource> sdlPads_;  // when the options bring no source of their own
  std::unique_ptr<JoystickMenu> joysticks_;
  WindowTitle title_;
  QTimer* Timer1_ = nullptr;
  bool programEnded_ = false;
  uint64_t eventWaits_ = 0;
  QTimer* paceTimer_ = nullptr;  // wakes the pacer's wait for events
  uint64_t paceWaits_ = 0;
  uint64_t eventsWithinFrames_ = 0;
  SoundOutput sound_;
  bool soundWanted_ = true;
  bool soundUnavailable_ = false;  // no device: said once on stderr, the machine runs silent
  SidModel sidModel_ = SidModel::k6581;
  MachineModel* soundModel_ = nullptr;  // the model sound was set up for
  std::vector<int16_t> soundFrame_;
  int64_t playedBefore_ = -1;  // what the device had taken when last looked at
  int64_t stalledSinceNs_ = 0;
  SoundPace pace_{SoundOutput::kLeadNs};
};

}  // namespace tamo
