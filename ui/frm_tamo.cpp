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
  panel_ =
      std::make_unique<DebuggerPanel>(buildDebuggerPanel(*inner_), machine_, options_.debugger);
  debuggerPanel_ = inner_->findChild<QWidget*>("Frame2");
  setCentralWidget(inner_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  windowSize_ = std::clamp(options_.zoom, 1, static_cast<int>(kWindowSizes));
  placeControls();

  menu_ = buildMainMenu(*menuBar(), options_.debugger);
  machine_.processor = options_.processor;
  menu_.exactProcessor->setChecked(options_.processor == Processor::kExact);
  menu_.c64Hardware->setChecked(options_.machine == MachineModel::kC64);
  showProcessorOf(options_.machine);
  connectMenu();
  machine_.drive8 = &drive8_;
  setAcceptDrops(true);
  menu_.warpSpeed->setChecked(options_.warp);
  machine_.setRealTime(!options_.warp);
  sidModel_ = options_.sid;
  menu_.sidModels[sidModel_ == c64::SidModel::k6581 ? 0 : 1]->setChecked(true);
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
  // Their shortcuts stay live with the menu bar hidden (full screen).
  addActions({menu_.fullScreen, menu_.warpSpeed, menu_.sound});
  leaveKeyboardToMachine(*menuBar(), *inner_);
  if (options_.settings != nullptr) {
    rememberChoices(menu_, *options_.settings);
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
  connect(menu_.reset, &QAction::triggered, this, [this] { models_.reset(); });
  connect(menu_.warpSpeed, &QAction::toggled, this, [this](bool warp) {
    machine_.setRealTime(!warp);
    applySound();  // muted at warp speed
  });
  connect(menu_.sound, &QAction::toggled, this, [this](bool on) {
    soundWanted_ = on;
    applySound();
  });
  for (size_t i = 0; i < menu_.sidModels.size(); ++i) {
    connect(menu_.sidModels[i], &QAction::triggered, this, [this, i] {
      sidModel_ = i == 0 ? c64::SidModel::k6581 : c64::SidModel::k8580;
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
            [this, level] { machine_.setSkipLevel(static_cast<uint8_t>(level)); });
  }
  // Takes effect from the next pass; registers, memory and settings stay as they are.
  connect(menu_.exactProcessor, &QAction::toggled, this, [this](bool exact) {
    machine_.processor = exact ? Processor::kExact : Processor::kTable;
  });
  // The machine starts again in the other model, from power-on.
  connect(menu_.c64Hardware, &QAction::triggered, this, [this](bool c64) {
    const MachineModel model = c64 ? MachineModel::kC64 : MachineModel::kDesigned;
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
  models_.reset();
  Autostart::forgetScreen(machine_);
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
  autostart_.emplace(drive::startAtPrompt(plan, models_.model() == MachineModel::kC64
                                                    ? c64::kFramesPerSecond
                                                    : Autostart::kDesignedFramesPerSecond));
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
void frmTamo::showProcessorOf(MachineModel model) {
  const QSignalBlocker quiet(menu_.exactProcessor);
  const bool c64 = model == MachineModel::kC64;
  menu_.exactProcessor->setEnabled(!c64);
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
  if (options_.skiplevel) machine_.setSkipLevel(*options_.skiplevel);
  if (machine_.skiplevel < menu_.frameskipLevels.size()) {
    menu_.frameskipLevels[machine_.skiplevel]->setChecked(true);
  }
  // With the panel in view, debug mode is on from the first pass, so the panel is live.
  if (options_.debugger) machine_.deb = kTrue;
  Timer1_->stop();
  Timer1_->setInterval(0);
  models_.run();
  QCoreApplication::quit();
}

void frmTamo::Debugger() {
  machine_.packstatus();
  if (c64::HardwareModel* hardware = models_.hardware()) {
    for (uint32_t address = 0; address < c64::kRamSize; ++address) {
      processorView_[address] = hardware->bus().peek(static_cast<uint16_t>(address));
    }
    panel_->show(static_cast<uint8_t>(hardware->vic().rasterLine()), processorView_);
    return;
  }
  panel_->show();
}

void frmTamo::applySound() {
  c64::HardwareModel* hardware = models_.hardware();
  soundModel_ = hardware;
  if (hardware == nullptr) {
    sound_.stop();
    return;
  }
  hardware->setSidModel(sidModel_);
  bool on = soundWanted_ && machine_.realTime();
  if (on && !sound_.isOpen() && !soundUnavailable_) {
    std::string error;
    if (!sound_.open(error)) {
      soundUnavailable_ = true;
      std::cerr << "tamo: " << error << ": the machine runs silent\n";
    }
  }
  on = on && sound_.isOpen();
  if (on == sound_.playing()) return;
  hardware->setSoundOn(on);
  if (on) {
    sound_.start();
    soundFrame_.clear();
    hardware->takeSound(soundFrame_);  // anything from before is dropped
    soundFrame_.clear();
  } else {
    sound_.stop();
  }
  playedBefore_ = -1;
  paceSkewNs_ = 0;
  averageQueuedNs_ = SoundOutput::kLeadNs;
  machine_.pacer.restart();  // the pace changes clocks
}

// At each frame end the frame's sound goes to the device, and the pace is nudged by how
// much stands queued, averaged over about a second (devices take their sound in chunks, so
// the queue seen at one frame end says little): the window's clock runs slow while more
// than the lead is queued and fast while less is, by up to 5 %, an integrating loop that
// settles in a few seconds. So over a run the machine keeps to the device's rate, whatever
// the host clock does, and after a stall the queue fills up again in a second or two. The
// pitch never changes (the sound is made per emulated second); only the machine's pace
// moves, by too little to notice.
void frmTamo::feedSound() {
  if (models_.hardware() != soundModel_) applySound();  // the model was switched
  if (!sound_.playing() || soundModel_ == nullptr) return;
  soundModel_->takeSound(soundFrame_);
  sound_.play(soundFrame_);
  soundFrame_.clear();
  averageQueuedNs_ += (sound_.queuedNanoseconds() - averageQueuedNs_) / 50;
  constexpr int64_t kMostNudgeNs = 1'000'000;  // 5 % of a frame
  paceSkewNs_ -=
      std::clamp((averageQueuedNs_ - SoundOutput::kLeadNs) / 100, -kMostNudgeNs, kMostNudgeNs);
}

int64_t frmTamo::hostNanoseconds() {
  const int64_t steady = Toolkit::hostNanoseconds();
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
    return steady;
  }
  return steady + paceSkewNs_;
}

void frmTamo::showRunState() {
  if (const auto title = title_.update(machine_.runState == RunState::kHalted)) {
    setWindowTitle(QString::fromStdString(*title));
  }
}

void frmTamo::pumpEvents() {
  showRunState();
  feedSound();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (autostart_) {
    autostart_->onFrameEnd(machine_, [this](const std::string& text) { models_.typeText(text); });
  }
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
  fastBlit_.Blit32(pixels, *display_.vicDisplay, width, height);
}

void frmTamo::presentChangedFrame(const int32_t* pixels, int32_t width, int32_t height,
                                  std::span<const uint8_t> changedRows) {
  fastBlit_.Blit32(pixels, *display_.vicDisplay, width, height, changedRows);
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
    models_.releaseHeldKeys();  // the releases go to another window
    stopKeyDown_ = false;
  }
  return false;
}

// Every key is the machine's; only a control of the debugger panel with the focus gets the
// key as well.
bool frmTamo::keysGoToDebuggerPanel() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && debuggerPanel_->isAncestorOf(focus);
}

void frmTamo::KeyPress(const QKeyEvent& event) {
  if (isPasteKey(event)) {
    models_.typeText(QGuiApplication::clipboard()->text().toStdString());
    return;
  }
  const std::vector<C64Key> keys = keysOf(event);
  // The hardware model holds the key in its matrix until the host lets go of it; the
  // KERNAL repeats a held key itself.
  if (models_.model() == MachineModel::kC64) {
    if (!event.isAutoRepeat() && !keys.empty()) models_.holdKey(hostKeyId(event), keys.front());
    return;
  }
  for (const C64Key& key : keys) {
    // RESTORE while RUN/STOP is still down: the STOP test must find it held.
    if (key.kind == C64Key::Kind::kRestore && stopKeyDown_) {
      models_.pressKey({C64Key::Kind::kStop, kStopCode});
    }
    if (key.kind == C64Key::Kind::kStop) stopKeyDown_ = true;
    models_.pressKey(key);
  }
}

void frmTamo::KeyRelease(const QKeyEvent& event) {
  if (event.isAutoRepeat()) return;
  if (event.key() == Qt::Key_Escape) stopKeyDown_ = false;
  models_.releaseKey(hostKeyId(event));
}

}  // namespace tamo
