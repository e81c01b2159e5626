#include "drive/autostart.h"

#include <system_error>

#include "drive/program_file.h"

namespace tamo::drive {
namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) {
    // Only A to Z change, so ".D64" matches ".d64" and other bytes pass through.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The name as typed: characters a keyboard types as themselves stay, others become '?'.
std::string typedPattern(const PetsciiName& name) {
  std::string typed;
  for (uint8_t c : name) {
    // A quote would end the name inside LOAD"...", so it becomes '?' too, which matches any one
    // character.
    const bool typeable = c >= 0x20 && c <= 0x5A && c != '"';
    typed += typeable ? static_cast<char>(c) : '?';
  }
  return typed;
}

std::string hex4(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Takes the top digit first and keeps leading zeros: 2049 gives "0801".
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

}  // namespace

bool namesDiskImage(const std::filesystem::path& file) {
  return lowerCase(file.extension().string()) == ".d64";
}

namespace {

// The lines that start the first program of `attached`; with `fromHost`, the program goes
// into memory by itself and only its start is typed.
bool planFirstProgram(Drive& attached, const std::filesystem::path& file, bool fromHost,
                      AutostartPlan& plan, std::string& error) {
  const auto first = attached.firstProgram();
  if (!first) {
    error = file.string() + " holds no program";
    return false;
  }
  // "*" loads the first file; a pattern of the name finds a program further down.
  const auto listed = attached.load(std::vector<uint8_t>{'*'});
  const bool firstIsProgram = listed.status.ok();
  const std::string pattern = firstIsProgram ? "*" : typedPattern(*first);
  const LoadReply program = attached.load(std::vector<uint8_t>(pattern.begin(), pattern.end()));
  const auto start = program.status.ok() ? inspectProgram(program.bytes) : std::nullopt;
  if (!start) {
    error = file.string() + ": its first program cannot be read (" + program.status.line() + ")";
    return false;
  }

  plan = AutostartPlan{};
  plan.programName = std::string(first->begin(), first->end());
  const std::string load = fromHost ? "" : "LOAD\"" + pattern + "\",8";
  const std::string loaded = fromHost ? "" : "\n";
  if (start->basic) {
    plan.atBasic = load + loaded + "RUN\n";
  } else {
    plan.atBasic =
        load + (fromHost ? "" : ",1\n") + "SYS" + std::to_string(start->loadAddress) + "\n";
  }
  if (!start->basic || start->sysAddress) {
    const uint16_t entry = start->sysAddress ? *start->sysAddress : start->loadAddress;
    plan.atMonitor = (fromHost ? "" : "L \"" + pattern + "\"\n") + "G " + hex4(entry) + "\n";
  } else {
    plan.monitorRefusal = plan.programName +
                          " is a BASIC program: it starts from BASIC's READY. prompt, not from "
                          "the monitor (the monitor's X goes back to BASIC)";
  }
  if (fromHost) plan.host = HostProgram{program.bytes, start->basic};
  return true;
}

}  // namespace

bool planAutostart(Drive& drive, const std::filesystem::path& file, AutostartPlan& plan,
                   std::string& error) {
  Drive attached;
  const bool image = namesDiskImage(file);
  // The image in the drive already: its lock is let go first, or the new copy would be
  // read-only as held by another; on failure it goes back in.
  std::error_code ec;
  const std::filesystem::path previous = drive.description();
  const bool same = image && !previous.empty() && std::filesystem::equivalent(previous, file, ec);
  if (same) drive.detach();
  const bool attachedIt =
      image ? attached.attach(file, error) : attached.attachProgram(file, error);
  if (!attachedIt || !planFirstProgram(attached, file, false, plan, error)) {
    if (same && attached.present()) {
      drive.attachMedium(attached.releaseMedium());  // the same image, read again
    } else if (same) {
      std::string ignored;
      drive.attach(previous, ignored);
    }
    return false;
  }
  drive.attachMedium(attached.releaseMedium());
  return true;
}

bool planHostProgram(const std::filesystem::path& file, AutostartPlan& plan, std::string& error) {
  Drive attached;
  if (!attached.attachProgram(file, error)) return false;
  return planFirstProgram(attached, file, true, plan, error);
}

}  // namespace tamo::drive
