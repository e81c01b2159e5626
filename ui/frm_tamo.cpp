#include "ui/frm_tamo.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "common/file_input.h"
#include "common/file_output.h"
#include "roms/builtin_roms.h"
#include "ui/border_box.h"
#include "ui/key_codes.h"
#include "ui/menu_keyboard.h"
#include "ui/remembered_choices.h"
#include "ui/repeat_key_filter.h"
#include "ui/settings_store.h"
#include "ui/vic_display.h"

namespace tamo {
namespace {

constexpr char kMessageTitle[] = "Tamo Emu";

// The files drive 8 can start: a disk image or a program file.
bool startable(const QString& path) {
  return path.endsWith(".d64", Qt::CaseInsensitive) || path.endsWith(".prg", Qt::CaseInsensitive);
}

QString droppedFile(const QMimeData* data) {
  if (data == nullptr) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && startable(url.toLocalFile())) return url.toLocalFile();
  }
  return {};
}

// Fixed single border: a title and a close button, nothing to minimise, maximise or resize.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The host key a press or release is of: its scan code where the platform gives one, so a
// release finds its press whatever the modifiers did to the key code meanwhile.
uint32_t hostKeyId(const QKeyEvent& event) {
  return event.nativeScanCode() != 0 ? event.nativeScanCode() : 0x80000000u | event.key();
}

}  // namespace

frmTamo::frmTamo(const WindowOptions& options)
    : QMainWindow(nullptr, kWindowFlags),
      options_(options),
      machine_(*this),
      fastBlit_([this](const std::string& text) { messageBox(text); }) {
  setObjectName("frmTamo");
  QFont windowFont("Commodore 64");  // no text is ever printed in it
  windowFont.setPointSizeF(8.25);
  setFont(windowFont);
  menuBar()->setFont(QApplication::font());

  inner_ = new QWidget(this);
  display_ = buildDisplayPart(*inner_);
  panel_ = std::make_unique<DebuggerPanel>(buildDebuggerPanel(*inner_), options_.debugger);
  debuggerPanel_ = inner_->findChild<QWidget*>("Frame2");
  setCentralWidget(inner_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  windowSize_ = std::clamp(options_.zoom, 1, static_cast<int>(kWindowSizes));
  placeControls();

  menu_ = buildMainMenu(*menuBar(), options_.debugger);
  machine_.processor = options_.processor;
  menu_.exactProcessor->setChecked(options_.processor == Processor::kExact);
  menu_.c64Hardware->setChecked(options_.machine == MachineKind::kC64);
  menu_.cia6526a->setChecked(options_.cia == c64::Cia::Model::k6526A);
  models_.setCiaModel(options_.cia);
  showProcessorOf(options_.machine);
  connectMenu();
  models_.setDrive8(&drive8_);
  setAcceptDrops(true);
  menu_.warpSpeed->setChecked(options_.warp);
  models_.setRealTime(!options_.warp);
  sidModel_ = options_.sid;
  menu_.sidModels[sidModel_ == SidModel::k6581 ? 0 : 1]->setChecked(true);
  menu_.sound->setChecked(options_.sound);
  soundWanted_ = options_.sound;
  // The step nearest the volume asked for.
  size_t volume = 0;
  for (size_t i = 0; i < kVolumeSteps.size(); ++i) {
    if (std::abs(kVolumeSteps[i] * 100 - options_.volume) <
        std::abs(kVolumeSteps[volume] * 100 - options_.volume)) {
      volume = i;
    }
  }
  menu_.volumes[volume]->setChecked(true);
  sound_.setVolume(kVolumeSteps[volume]);
  menu_.windowSizes[windowSize_ - 1]->setChecked(true);
  GamepadSource* pads = options_.gamepads;
  if (pads == nullptr) {
    sdlPads_ = makeSdlGamepads();
    pads = sdlPads_.get();
  }
  joysticks_ = std::make_unique<JoystickMenu>(*menu_.machine, pads);
  joysticks_->choose(1, options_.joysticks[0]);
  joysticks_->choose(2, options_.joysticks[1]);
  // Their shortcuts stay live with the menu bar hidden (full screen).
  addActions({menu_.fullScreen, menu_.warpSpeed, menu_.sound, joysticks_->swapAction()});
  leaveKeyboardToMachine(*menuBar(), *inner_);
  if (options_.settings != nullptr) {
    rememberChoices(menu_, *options_.settings);
    rememberJoystickChoices(*joysticks_, *options_.settings);
    showRecentFiles();
  }

  paceTimer_ = new QTimer(this);
  paceTimer_->setSingleShot(true);
  paceTimer_->setTimerType(Qt::PreciseTimer);

  Timer1_ = new QTimer(this);
  Timer1_->setObjectName("Timer1");
  Timer1_->setInterval(1);
  Timer1_->setSingleShot(true);
  connect(Timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });

  // Key preview: every key typed into the window passes here first, whatever has the focus.
  winId();
  windowHandle()->installEventFilter(this);
}

frmTamo::~frmTamo() = default;

void frmTamo::connectMenu() {
  connect(menu_.Load64, &QAction::triggered, this, [this] {
    startFile(askPath("Load D64", "D64 disk images (*.d64 *.D64);;All files (*)", false));
  });
  connect(menu_.loadProgram, &QAction::triggered, this, [this] {
    startFile(askPath("Load Program", "Program files (*.prg *.PRG);;All files (*)", false));
  });
  connect(menu_.attachFolder, &QAction::triggered, this, [this] { attachFolder(); });
  connect(menu_.romFolder, &QAction::triggered, this, [this] { chooseRomFolder(); });
  connect(menu_.builtInRoms, &QAction::triggered, this, [this] {
    if (options_.settings != nullptr) options_.settings->remove(setting::kRomFolder);
    models_.useRoms(builtinRoms());
  });
  connect(menu_.detachDrive, &QAction::triggered, this, [this] { drive8_.detach(); });
  connect(menu_.saveState, &QAction::triggered, this, [this] { saveState(); });
  connect(menu_.loadState, &QAction::triggered, this, [this] { loadState(); });
  connect(menu_.reset, &QAction::triggered, this, [this] { models_.current().reset(); });
  connect(menu_.warpSpeed, &QAction::toggled, this, [this](bool warp) {
    models_.setRealTime(!warp);
    applySound();  // muted at warp speed
  });
  connect(menu_.sound, &QAction::toggled, this, [this](bool on) {
    soundWanted_ = on;
    applySound();
  });
  for (size_t i = 0; i < menu_.sidModels.size(); ++i) {
    connect(menu_.sidModels[i], &QAction::triggered, this, [this, i] {
      sidModel_ = i == 0 ? SidModel::k6581 : SidModel::k8580;
      applySound();
    });
  }
  for (size_t i = 0; i < menu_.volumes.size(); ++i) {
    connect(menu_.volumes[i], &QAction::triggered, this,
            [this, i] { sound_.setVolume(kVolumeSteps[i]); });
  }
  for (size_t i = 0; i < menu_.windowSizes.size(); ++i) {
    connect(menu_.windowSizes[i], &QAction::triggered, this,
            [this, i] { setWindowSize(static_cast<int>(i) + 1); });
  }
  connect(menu_.fullScreen, &QAction::toggled, this, [this](bool on) { setFullScreen(on); });
  connect(menu_.On, &QAction::triggered, this, [this] { machine_.deb = kTrue; });
  connect(menu_.Off, &QAction::triggered, this, [this] { machine_.deb = kFalse; });
  for (size_t level = 0; level < menu_.frameskipLevels.size(); ++level) {
    connect(menu_.frameskipLevels[level], &QAction::triggered, this,
            [this, level] { models_.setSkipLevel(static_cast<uint8_t>(level)); });
  }
  // Takes effect from the next pass; registers, memory and settings stay as they are.
  connect(menu_.exactProcessor, &QAction::toggled, this, [this](bool exact) {
    machine_.processor = exact ? Processor::kExact : Processor::kTable;
  });
  // The CIAs' interrupt timing changes at once; the chips keep their state.
  connect(menu_.cia6526a, &QAction::toggled, this, [this](bool later) {
    models_.setCiaModel(later ? c64::Cia::Model::k6526A : c64::Cia::Model::k6526);
  });
  // The machine starts again in the other model, from power-on.
  connect(menu_.c64Hardware, &QAction::triggered, this, [this](bool c64) {
    const MachineKind model = c64 ? MachineKind::kC64 : MachineKind::kDesigned;
    showProcessorOf(model);
    models_.switchTo(model);
  });
}

QString frmTamo::askPath(const QString& title, const QString& filter, bool folder) {
  QFileDialog dialog(this, title);
  dialog.setObjectName("driveDialog");
  // Each dialog opens where it was last used.
  SettingsStore* store = options_.settings;
  if (store != nullptr && !store->lastFolder(title).isEmpty()) {
    dialog.setDirectory(store->lastFolder(title));
  }
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString picked = dialog.selectedFiles().first();
  if (store != nullptr) store->setLastFolder(title, folder ? picked : QFileInfo(picked).path());
  return picked;
}

// Snapshots: written through the project's file writer; a refused file leaves the machine as
// it was, with the reason shown.
void frmTamo::saveState() {
  QFileDialog dialog(this, "Save State");
  dialog.setObjectName("stateDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter("Snapshots (*.tss);;All files (*)");
  dialog.setDefaultSuffix("tss");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = dialog.selectedFiles().first().toStdString();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!models_.current().saveState(bytes, error) ||
      !writeBytesAtomically(path, bytes.data(), bytes.size(), error)) {
    messageBox("The state was not saved: " + error);
  }
}

void frmTamo::loadState() {
  const QString path = askPath("Load State", "Snapshots (*.tss);;All files (*)", false);
  if (path.isEmpty()) return;
  constexpr uint64_t kLargestSnapshot = 1 << 20;
  const FileRead read = readFileLimited(path.toStdString(), kLargestSnapshot);
  std::string error = read.error;
  if (!read.bytes || !models_.current().loadState(*read.bytes, error)) {
    messageBox("The state was not loaded: " + error);
  }
}

void frmTamo::startFile(const QString& path) {
  if (path.isEmpty()) return;
  drive::AutostartPlan plan;
  std::string error;
  if (!drive::planAutostart(drive8_, path.toStdString(), plan, error)) {
    messageBox(error);
    return;
  }
  if (const std::string notice = drive8_.notice(); !notice.empty()) messageBox(notice);
  // The machine in use starts again, its settings kept, and the program once it is ready.
  models_.current().reset();
  Autostart::forgetScreen(models_.current());
  startAtPrompt(plan);
  if (options_.settings != nullptr) {
    options_.settings->addRecentFile(QFileInfo(path).absoluteFilePath());
    showRecentFiles();
  }
}

void frmTamo::showRecentFiles() {
  tamo::showRecentFiles(*menu_.recentFiles, options_.settings->recentFiles(),
                        [this](const QString& file) { startFile(file); });
}

void frmTamo::startAtPrompt(const drive::AutostartPlan& plan) {
  autostart_.emplace(drive::startAtPrompt(plan, models_.current().framesPerSecond()));
}

// The machine starts again from power-on on the folder's images, which later runs use too.
void frmTamo::chooseRomFolder() {
  const QString folder = askPath("ROM Folder", {}, true);
  if (folder.isEmpty()) return;
  RomLoadResult loaded = readRomFolder(folder.toStdString());
  if (!loaded.images) {
    messageBox(loaded.error);
    return;
  }
  if (options_.settings != nullptr) options_.settings->setText(setting::kRomFolder, folder);
  models_.useRoms(*loaded.images);
}

void frmTamo::attachFolder() {
  const QString folder = askPath("Attach Folder as Drive 8", {}, true);
  if (folder.isEmpty()) return;
  std::string error;
  if (!drive8_.attach(folder.toStdString(), error)) messageBox(error);
}

void frmTamo::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmTamo::dropEvent(QDropEvent* event) {
  const QString file = droppedFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  startFile(file);
}

void frmTamo::setWindowSize(int factor) {
  windowSize_ = factor;
  menu_.windowSizes[factor - 1]->setChecked(true);
  if (!fullScreen_) placeControls();
}

void frmTamo::setFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  menu_.fullScreen->setChecked(on);
  if (on) normalPosition_ = pos();
  placeControls();
  // Placed as well as asked for: without a window manager nothing else would move it.
  if (on) {
    showFullScreen();
    setGeometry(screen()->geometry());
  } else {
    showNormal();
    move(normalPosition_);
  }
}

// Full screen shows the border box alone, on black; otherwise the layout at its size.
void frmTamo::placeControls() {
  auto* frame1 = static_cast<QGroupBox*>(display_.Boder->parentWidget());
  menuBar()->setVisible(!fullScreen_);
  debuggerPanel_->setVisible(!fullScreen_);
  frame1->setStyleSheet(fullScreen_ ? "QGroupBox#Frame1 { border: none; background: black; }" : "");
  if (fullScreen_) {
    const QSize area = screen()->geometry().size();
    inner_->setFixedSize(area);
    placeFillingScreen(display_, area);
  } else {
    inner_->setFixedSize(innerSizeFor(windowSize_, options_.debugger));
    placeAtSize(display_, *debuggerPanel_, windowSize_);
  }
}

// The hardware model always runs on the exact processor: its item shows so and cannot be
// changed meanwhile; the designed machine's choice comes back with it.
void frmTamo::showProcessorOf(MachineKind model) {
  const QSignalBlocker quiet(menu_.exactProcessor);
  const bool c64 = model == MachineKind::kC64;
  menu_.exactProcessor->setEnabled(!c64);
  menu_.saveState->setEnabled(c64);  // snapshots are the hardware model's
  menu_.loadState->setEnabled(c64);
  menu_.exactProcessor->setChecked(c64 || machine_.processor == Processor::kExact);
}

void frmTamo::Form_Load(const RomImages& roms) {
  models_.load(roms, options_.machine);
}

void frmTamo::showCentred() {
  layout()->activate();
  const QRect area = screen()->availableGeometry();
  move(area.center() - rect().center());
  show();
  // Once shown, the frame the window system adds is known and is centred as well.
  move(pos() + area.center() - frameGeometry().center());
  if (options_.fullScreen) setFullScreen(true);
}

void frmTamo::startTimer1() {
  Timer1_->start();
}

void frmTamo::Timer1_Timer() {
  models_.start();
  if (options_.skiplevel) models_.setSkipLevel(*options_.skiplevel);
  const uint8_t level = models_.skipLevel().value_or(machine_.skiplevel);
  if (level < menu_.frameskipLevels.size()) menu_.frameskipLevels[level]->setChecked(true);
  // With the panel in view, debug mode is on from the first pass, so the panel is live.
  if (options_.debugger) machine_.deb = kTrue;
  Timer1_->stop();
  Timer1_->setInterval(0);
  models_.run();
  QCoreApplication::quit();
}

void frmTamo::Debugger() {
  panel_->show(models_.current().debuggerView());
}

void frmTamo::applySound() {
  MachineModel& machine = models_.current();
  soundModel_ = &machine;
  machine.setSidModel(sidModel_);
  bool on = soundWanted_ && !menu_.warpSpeed->isChecked();
  if (on && machine.kind() == MachineKind::kC64 && !sound_.isOpen() && !soundUnavailable_) {
    std::string error;
    if (!sound_.open(error)) {
      soundUnavailable_ = true;
      std::cerr << "tamo: " << error << ": the machine runs silent\n";
    }
  }
  on = on && sound_.isOpen();
  machine.setSoundOn(on);
  on = machine.soundOn();  // a machine without a sound chip stays silent
  if (on == sound_.playing()) return;
  if (on) {
    sound_.start();
    soundFrame_.clear();
    machine.takeAudio(soundFrame_);  // anything from before is dropped
    soundFrame_.clear();
  } else {
    sound_.stop();
  }
  playedBefore_ = -1;
  pace_.restart();
}

// At each frame end the frame's sound goes to the device and the pace follows it (SoundPace).
void frmTamo::feedSound() {
  if (&models_.current() != soundModel_) applySound();  // the model was switched
  if (!sound_.playing()) return;
  soundModel_->takeAudio(soundFrame_);
  sound_.play(soundFrame_);
  soundFrame_.clear();
  pace_.frameFed(sound_.queuedNanoseconds());
}

// The nudge stays when sound stops, so the clock never jumps.
int64_t frmTamo::hostNanoseconds() {
  const int64_t steady = Toolkit::hostNanoseconds() + pace_.skewNs();
  if (!sound_.playing()) return steady;
  const int64_t played = sound_.playedNanoseconds();
  if (played != playedBefore_) {
    playedBefore_ = played;
    stalledSinceNs_ = steady;
  } else if (steady - stalledSinceNs_ > 3'000'000'000) {
    // The device has taken nothing for three seconds: sound is given up, the pace goes back
    // to the host's clock alone.
    std::cerr << "tamo: the audio device stopped taking sound: the machine runs silent\n";
    soundWanted_ = false;
    menu_.sound->setChecked(false);
    applySound();
  }
  return steady;
}

void frmTamo::showRunState() {
  if (const auto title = title_.update(models_.current().outcome() == RunOutcome::kHalted)) {
    setWindowTitle(QString::fromStdString(*title));
  }
}

void frmTamo::pumpEvents() {
  showRunState();
  feedSound();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // The pads are read at every pump, and a model just switched to gets the ports too.
  holdJoysticks(joysticks_->poll());
  if (autostart_) autostart_->onFrameEnd(models_.current(), *this);
}

void frmTamo::waitForEvents() {
  ++eventWaits_;
  showRunState();
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void frmTamo::waitForEventsFor(int64_t nanoseconds) {
  ++paceWaits_;
  constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;
  paceTimer_->start(static_cast<int>((nanoseconds + kNanosecondsPerMillisecond - 1) /
                                     kNanosecondsPerMillisecond));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void frmTamo::pumpEventsWithinFrame() {
  ++eventsWithinFrames_;
  pumpEvents();
}

void frmTamo::messageBox(const std::string& text) {
  showMessage(text, false);
}

bool frmTamo::messageBoxOfferingStop(const std::string& text) {
  return showMessage(text, true);
}

// Return answers OK; Esc, which is RUN/STOP in the window, answers Stop where it is offered.
bool frmTamo::showMessage(const std::string& text, bool offerStop) {
  showRunState();
  QMessageBox box(QMessageBox::NoIcon, kMessageTitle, QString::fromStdString(text), QMessageBox::Ok,
                  this);
  QPushButton* stop = nullptr;
  if (offerStop) {
    stop = box.addButton(QStringLiteral("Stop"), QMessageBox::RejectRole);
    stop->setObjectName("Stop");
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(stop);
  }
  RepeatKeyFilter repeats;
  box.winId();
  box.windowHandle()->installEventFilter(&repeats);
  box.exec();
  return stop != nullptr && box.clickedButton() == stop;
}

void frmTamo::endProgram() {
  programEnded_ = true;
  QCoreApplication::quit();
}

void frmTamo::setCaption(const std::string& caption) {
  title_.setCaption(caption);
  showRunState();
}

void frmTamo::setDisplayForeColour(ToolkitColour colour) {
  display_.vicDisplay->setForeColour(colour);
}

void frmTamo::setBorderColour(ToolkitColour colour) {
  display_.Boder->setBackColour(colour);
}

void frmTamo::setBorderLines(const int32_t* pixels, int32_t lines, int32_t firstPictureLine,
                             int32_t pictureLines) {
  display_.Boder->setBackLines(pixels, lines, firstPictureLine, pictureLines, *display_.vicDisplay);
}

void frmTamo::presentFrame(const int32_t* pixels, int32_t width, int32_t height) {
  showWholeDisplay(false);
  fastBlit_.Blit32(pixels, *display_.vicDisplay, width, height);
}

void frmTamo::presentChangedFrame(const int32_t* pixels, int32_t width, int32_t height,
                                  std::span<const uint8_t> changedRows) {
  showWholeDisplay(false);
  fastBlit_.Blit32(pixels, *display_.vicDisplay, width, height, changedRows);
}

void frmTamo::presentWholeDisplay(const WholeDisplay& display) {
  showWholeDisplay(true);
  fastBlit_.Blit32(display.pixels, *display_.vicDisplay, display.width, display.height,
                   display.changedRows);
}

// The picture box takes its place for the kind of picture presented, on a change only.
void frmTamo::showWholeDisplay(bool whole) {
  if (display_.wholeDisplay == whole) return;
  display_.wholeDisplay = whole;
  if (whole) display_.Boder->setBackColour(0);  // the display draws its own border
  placeControls();
}

void frmTamo::closeEvent(QCloseEvent* event) {
  models_.close();
  event->accept();
}

bool frmTamo::eventFilter(QObject* watched, QEvent* event) {
  if (watched != windowHandle()) return false;
  if (event->type() == QEvent::KeyPress) {
    KeyPress(static_cast<const QKeyEvent&>(*event));
    return !keysGoToDebuggerPanel();
  } else if (event->type() == QEvent::KeyRelease) {
    KeyRelease(static_cast<const QKeyEvent&>(*event));
    return !keysGoToDebuggerPanel();
  } else if (event->type() == QEvent::FocusOut) {
    models_.current().releaseHeldKeys();  // the releases go to another window
    joysticks_->releaseAll();
    holdJoysticks(joysticks_->lines());
  }
  return false;
}

// Every key is the machine's; only a control of the debugger panel with the focus gets the
// key as well.
bool frmTamo::keysGoToDebuggerPanel() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && debuggerPanel_->isAncestorOf(focus);
}

void frmTamo::holdJoysticks(const std::array<uint8_t, 2>& lines) {
  models_.current().setJoystickPorts(lines[0], lines[1]);
}

void frmTamo::KeyPress(const QKeyEvent& event) {
  // A joystick's key goes to its port at once, past the typing rules for held keys: a
  // game reads the port every frame.
  if (joysticks_->keyPress(event)) {
    holdJoysticks(joysticks_->lines());
    return;
  }
  if (isPasteKey(event)) {
    models_.current().typeText(QGuiApplication::clipboard()->text().toStdString());
    return;
  }
  // A key held: the hardware model keeps it in its matrix until the host lets go of it (its
  // KERNAL repeats a held key itself, so it takes no repeats); the designed machine takes
  // each press, repeats included, as a typed key.
  for (const C64Key& key : keysOf(event)) models_.current().holdKey(hostKeyId(event), key);
}

void frmTamo::KeyRelease(const QKeyEvent& event) {
  if (joysticks_->keyRelease(event)) holdJoysticks(joysticks_->lines());
  if (event.isAutoRepeat()) return;
  // Also to the keyboard: the key may have gone down there before a joystick took its set.
  models_.current().releaseKey(hostKeyId(event));
}

}  // namespace tamo
