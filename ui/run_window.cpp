/*
 * Decides whether a window can be tried, then starts Qt, builds the window from stored and given
 * choices and runs the event loop until it ends. A failing start of Qt does not come back as an
 * error but as a fatal message, so a temporary message handler turns it into an exit status.
 * Settings are read only after the application object exists.
 */
#include "ui/run_window.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/frm_tamo.h"
#include "ui/remembered_choices.h"
#include "ui/settings_store.h"

namespace tamo {
namespace {

constexpr const char* kUseHeadless = "run with --headless to go without a window";

// These are globals because a Qt message handler is a plain function and cannot carry state.
// runWindow must set the status before it installs the handler.
int noDisplayExitStatus = 2;
QtMessageHandler previousHandler = nullptr;

// A fatal message while the application object is made means no display platform could be
// started; say so plainly and end with the program's status instead of aborting.
void startUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (previousHandler != nullptr) {
      previousHandler(type, context, text);
    } else {
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    return;
  }
  // Qt's own text suggests reinstalling, which is not the problem; its warnings above say more.
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "tamo: the window cannot be opened on the display %s; %s\n",
               display != nullptr && *display != '\0' ? display : "(none named)", kUseHeadless);
  // _Exit runs no destructors or exit handlers and need not flush streams, so the message is
  // flushed by hand first.
  std::fflush(stderr);
  std::_Exit(noDisplayExitStatus);
}

// A variable that is set but empty counts as not set.
bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string windowUnavailableReason() {
  // One of the three is enough: a platform named in QT_QPA_PLATFORM may need no display at all.
  if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return {};
  return std::string("there is no display to open the window on (DISPLAY is not set); ") +
         kUseHeadless;
}

int runWindow(int& argc, char** argv, const RomImages& roms, const WindowOptions& options,
              const GivenOptions& given, int noDisplayStatus, drive::Drive& drive8,
              const std::optional<drive::AutostartPlan>& autostart) {
  noDisplayExitStatus = noDisplayStatus;
  previousHandler = qInstallMessageHandler(startUpMessages);
  QApplication application(argc, argv);
  // From here on a fatal message is no longer taken for a missing display.
  qInstallMessageHandler(previousHandler);
  // Declared before the window, so it is destroyed after it; the window's options keep a pointer
  // to this store.
  SettingsStore settings;
  WindowOptions chosen = withStoredChoices(options, given, settings);
  chosen.settings = &settings;
  RomImages images = roms;
  // A stored folder that fails to load is reported but does not stop the start: `images` still
  // holds the set passed in.
  if (const QString folder = storedRomFolder(given, settings); !folder.isEmpty()) {
    RomLoadResult stored = readRomFolder(folder.toStdString());
    if (stored.images) {
      images = std::move(*stored.images);
    } else {
      std::fprintf(
          stderr, "tamo: the ROM folder chosen before cannot be used (%s); the built-in set runs\n",
          stored.error.c_str());
    }
  }
  auto window = std::make_unique<frmTamo>(chosen);
  window->Form_Load(images);
  window->drive8().attachMedium(drive8.releaseMedium());
  if (autostart) window->startAtPrompt(*autostart);
  window->showCentred();
  window->startTimer1();
  QApplication::exec();
  return 0;
}

}  // namespace tamo
