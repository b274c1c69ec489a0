// Fuzzes fogviewer's command-script parser: the input is the script. Every
// command read back must have an upper-case name, a line within the script,
// and arguments free of the characters that end them.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "command_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<fogviewer::Command> commands;
  fogviewer::ScriptError error;
  const bool parsed = fogviewer::parseScript(text, commands, error);
  int lastLine = 0;
  for (const fogviewer::Command &command : commands) {
    if (command.line <= lastLine || command.name.empty()) std::abort();
    lastLine = command.line;
    for (char c : command.name)
      if (c >= 'a' && c <= 'z') std::abort();
    for (const fogviewer::Token &token : command.arguments) {
      if (token.text.find('\n') != std::string::npos) std::abort();
      if (token.quoted && token.text.find('"') != std::string::npos) std::abort();
    }
  }
  if (!parsed && (error.line < 1 || error.message.empty())) std::abort();
  return 0;
}
