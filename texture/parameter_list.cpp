// parameter_list.cpp - parameter lines matched, read and written over a
// parameter table.
#include "parameter_list.h"

#include <string>

#include "ascii_text.h"
#include "entry_guard.h"
#include "parameter_values.h"

char *matchParameterName(char *memberText, const char *name) noexcept {
  if (memberText == nullptr || name == nullptr) {
    return nullptr;
  }
  size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    char &c = memberText[i];
    if (c == '\0') {
      return nullptr;
    }
    c = asciiLower(c);
    if (c != name[i]) {
      return nullptr;
    }
  }
  // The name must end here: fog_primary_color is not fog_primary_color_name.
  if (!isAsciiSpace(memberText[i])) {
    return nullptr;
  }
  return memberText + i + 1;
}

void parseParameterList(XelStringList list, const ParameterDescriptor *table) noexcept {
  if (list == nullptr || table == nullptr) {
    return;
  }
  for (const ParameterDescriptor *row = table; row->name != nullptr; ++row) {
    const int32_t size = xelStringList_size(list);
    // From the back, so that the member nearest the front is read last and wins.
    for (int32_t index = size - 1; index >= 0; --index) {
      char *text = nullptr;
      if (xelStringList_getMember(&text, nullptr, list, index) != 0 || text == nullptr) {
        continue;
      }
      if (const char *value = matchParameterName(text, row->name)) {
        readParameterValue(*row, value);
      }
    }
  }
}

bool appendParameterLines(XelStringList list, const ParameterDescriptor *table) noexcept {
  if (list == nullptr || table == nullptr) {
    return true;
  }
  // A line that cannot grow ends the build.
  return guardEntry(false, [&] {
    std::string line; // reused: its room only grows
    for (const ParameterDescriptor *row = table; row->name != nullptr; ++row) {
      line.clear();
      appendParameterLine(line, *row);
      int32_t index = -1;
      if (xelStringList_insertMember(&index, list, -1, 1) == 0) {
        xelStringList_setMember(list, index, line.c_str(), nullptr);
      }
    }
    return true;
  });
}
