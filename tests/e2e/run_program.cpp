/*
 * Runs the program under test through the shell and hands back its exit code and both output
 * streams. Each word is quoted, the streams go to files in a temporary folder, and both are read
 * back while that folder object is still alive.
 */
#include "tests/e2e/run_program.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tamo::e2e {
namespace {

// Inside single quotes the shell leaves each character alone, so a quote in the word has to close,
// escape and reopen them: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string text(1, '\'');
  for (char c : word) {
    if (c == '\'') {
      text.append("'\\''");
    } else {
      text.push_back(c);
    }
  }
  text.push_back('\'');
  return text;
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProgramRun runTamo(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment) {
  TempFolder outputs;
  std::string command;
  if (!environment.empty()) {
    command = "env";
    for (const auto& word : environment) command.append(" ").append(quoted(word));
    command.append(" ");
  }
  command.append(quoted(TAMO_BINARY));
  for (const auto& argument : arguments) command.append(" ").append(quoted(argument));
  command.append(" >").append(quoted((outputs.path() / "out").string()));
  command.append(" 2>").append(quoted((outputs.path() / "err").string()));
  command.append(" </dev/null");
  ProgramRun run;
  const int raw = std::system(command.c_str());
  // With no normal exit there is no exit code to take; -1 cannot be mistaken for one.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readText(outputs.path() / "out");
  run.err = readText(outputs.path() / "err");
  return run;
}

}  // namespace tamo::e2e
