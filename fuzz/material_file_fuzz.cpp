// Fuzzes fogrender's material-file checker: the input is the file's text.
// A text it accepts gives one member per parameter line, each naming a
// parameter once and free of NUL bytes and line breaks; a refusal names a
// line of the text.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "material_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> members;
  fogrender::MaterialFileError error;
  if (fogrender::parseMaterialText(text, "fuzz.txt", members, error)) {
    std::set<std::string> names;
    for (const std::string &member : members) {
      if (member.find('\0') != std::string::npos || member.find('\n') != std::string::npos)
        std::abort();
      std::string name = member.substr(0, member.find(' '));
      for (char &c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (!names.insert(name).second) std::abort();
    }
  } else {
    if (error.line < 1 || !members.empty()) std::abort();
    // Messages quote a short, printable prefix of what was wrong.
    for (char c : error.describe())
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        std::abort();
  }
  return 0;
}
