#pragma once

#include <filesystem>
#include <string>

#include "common/autostart.h"
#include "drive/drive.h"

namespace tamo::drive {

// How a user starts a program: the lines typed at BASIC's prompt, or at the built-in
// monitor's. A BASIC program cannot start from the monitor: `monitorRefusal` says so.
struct AutostartPlan {
  std::string programName;  // as the user reads it, for messages
  std::string atBasic;
  std::string atMonitor;  // empty when the program needs BASIC
  std::string monitorRefusal;
  HostProgram host;  // a program put into memory instead of loaded from drive 8
};

// Attaches `file` to drive 8 (a .d64 image, or else a .prg file as a read-only disk) and plans
// the start of its first program. On failure drive 8 is unchanged and `error` says why.
bool planAutostart(Drive& drive, const std::filesystem::path& file, AutostartPlan& plan,
                   std::string& error);

// A program file started from the host file itself, so drive 8 keeps the disk it holds (test
// programs read their data from it): it goes into memory at the prompt, and only RUN, SYS
// or the monitor's G is typed.
bool planHostProgram(const std::filesystem::path& file, AutostartPlan& plan, std::string& error);

// The start of the planned program on a machine with `framesPerSecond` frames a second.
inline Autostart startAtPrompt(const AutostartPlan& plan, double framesPerSecond) {
  return Autostart(plan.atBasic, plan.atMonitor, plan.monitorRefusal, framesPerSecond, plan.host);
}

// Whether `file` names a disk image by its suffix.
bool namesDiskImage(const std::filesystem::path& file);

}  // namespace tamo::drive
