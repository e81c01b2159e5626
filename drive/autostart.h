#pragma once

#include <filesystem>
#include <string>

#include "drive/drive.h"

namespace tamo::drive {

// How a user starts a program: the lines typed at BASIC's prompt, or at the built-in
// monitor's. A BASIC program cannot start from the monitor: `monitorRefusal` says so.
struct AutostartPlan {
  std::string programName;  // as the user reads it, for messages
  std::string atBasic;
  std::string atMonitor;  // empty when the program needs BASIC
  std::string monitorRefusal;
};

// Attaches `file` to drive 8 (a .d64 image, or else a .prg file as a read-only disk) and plans
// the start of its first program. On failure drive 8 is unchanged and `error` says why.
bool planAutostart(Drive& drive, const std::filesystem::path& file, AutostartPlan& plan,
                   std::string& error);

}  // namespace tamo::drive
