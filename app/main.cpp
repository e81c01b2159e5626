/*
 * Turns the command line into a run. Help and ROM export finish at once; otherwise the ROM set,
 * drive 8 and the autostart plan are prepared in that order, and control passes to the headless
 * runner or the window. A failure on the way prints one message to standard error and returns an
 * exit status.
 */
#include <iostream>

#include "app/headless.h"
#include "app/options.h"
#include "common/rom_images.h"
#include "drive/autostart.h"
#include "drive/drive.h"
#include "roms/builtin_roms.h"
#include "ui/run_window.h"

int main(int argc, char** argv) {
  using namespace tamo;
  const ParseResult parsed = parseOptions(argc, argv);
  if (!parsed.options) {
    std::cerr << "tamo: " << parsed.error << '\n';
    return kExitBadInput;
  }
  const Options& options = *parsed.options;
  if (options.help) {
    std::cout << usageText();
    return kExitDone;
  }
  if (!options.exportRomsTo.empty()) {
    std::string error;
    if (!exportRoms(options.exportRomsTo, error)) {
      std::cerr << "tamo: " << error << '\n';
      return kExitOutputFailed;
    }
    return kExitDone;
  }

  // A given folder replaces the built-in set as a whole.
  RomImages roms = builtinRoms();
  if (!options.romFolder.empty()) {
    RomLoadResult loaded = readRomFolder(options.romFolder);
    if (!loaded.images) {
      std::cerr << "tamo: " << loaded.error << '\n';
      return kExitBadInput;
    }
    roms = std::move(*loaded.images);
  }

  drive::Drive drive8;
  std::optional<drive::AutostartPlan> autostart;
  std::string error;
  if (!options.drive8.empty() && !drive8.attach(options.drive8, error)) {
    std::cerr << "tamo: " << error << '\n';
    return kExitBadInput;
  }
  if (!options.autostart.empty()) {
    drive::AutostartPlan plan;
    // With --drive8 the drive keeps its disk, so the plan is made from the host file without the
    // drive; parseOptions has already refused a .d64 here.
    const bool planned = options.drive8.empty()
                             ? drive::planAutostart(drive8, options.autostart, plan, error)
                             : drive::planHostProgram(options.autostart, plan, error);
    if (!planned) {
      std::cerr << "tamo: " << error << '\n';
      return kExitBadInput;
    }
    autostart = plan;
  }
  if (const std::string notice = drive8.notice(); !notice.empty()) {
    std::cerr << "tamo: " << notice << '\n';
  }

  // Headless runs leave before the window check, so a missing display does not stop them.
  if (options.headless) return runHeadless(options, roms, drive8, autostart);
  if (const std::string reason = windowUnavailableReason(); !reason.empty()) {
    std::cerr << "tamo: " << reason << '\n';
    return kExitBadInput;
  }
  WindowOptions window{options.debugger, options.warp, options.zoom,
                       options.processor.value_or(Processor::kTable), options.machine};
  window.cia = options.cia;
  // options.sid stays unset without --sid, so the default is filled in here while GivenOptions can
  // still report whether the user chose a model.
  window.sid = options.sid.value_or(SidModel::k6581);
  return runWindow(
      argc, argv, roms, window,
      GivenOptions{options.machineGiven, options.processor.has_value(), !options.romFolder.empty(),
                   options.zoomGiven, options.warp, options.ciaGiven, options.sid.has_value()},
      kExitBadInput, drive8, autostart);
}
