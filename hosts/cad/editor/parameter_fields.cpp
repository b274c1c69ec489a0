// parameter_fields.cpp - fields from the default list, and line edits.
#include "parameter_fields.h"

#include <cctype>
#include <charconv>

namespace fogrender {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether `text` is one decimal number as the module writes them.
bool isDecimal(std::string_view text) {
  // Optional sign, digits, then an optional '.' and digits, with at least one digit in all: "-.5"
  // and "3." pass, "." and "1e3" do not.
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  return digits > 0 && i == text.size();
}

bool isWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!isDigit(c)) return false;
  return true;
}

FieldKind kindOf(std::string_view value) {
  // Checked first, so "1" is a whole number, not a plain Number.
  if (isWholeNumber(value)) return FieldKind::WholeNumber;
  if (isDecimal(value)) return FieldKind::Number;
  int numbers = 0;
  size_t start = 0;
  // Splits on single spaces, the last piece included; a doubled or trailing space makes an empty
  // piece, which is not decimal. "1.0 0.9 0.8" is a Colour, "1 2" a Name.
  while (start <= value.size()) {
    size_t stop = value.find(' ', start);
    if (stop == std::string_view::npos) stop = value.size();
    if (!isDecimal(value.substr(start, stop - start))) return FieldKind::Name;
    ++numbers;
    start = stop + 1;
  }
  return numbers == 3 ? FieldKind::Colour : FieldKind::Name;
}

bool isComment(std::string_view line) {
  // '#' counts only in the first column; empty lines and lines of only spaces, tabs and '\r' are
  // comments too.
  if (!line.empty() && line.front() == '#') return true;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r') return false;
  return true;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast keeps tolower defined for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The first word of a line: up to a space or a tab.
std::string_view firstWord(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  return line.substr(0, end);
}

struct Line {
  size_t start = 0;
  size_t length = 0; // without the '\n' and a '\r' before it
};

std::optional<Line> lineNaming(std::string_view text, std::string_view name) {
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    // The '\r' stays outside the span, so withValue keeps it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!isComment(line) && sameName(firstWord(line), name)) return Line{start, line.size()};
    start = stop + 1;
  }
  return std::nullopt;
}

} // namespace

std::vector<ParameterField> fieldsFromDefaults(const std::vector<std::string> &defaultLines) {
  std::vector<ParameterField> fields;
  for (const std::string &line : defaultLines) {
    ParameterField field;
    const size_t space = line.find(' ');
    field.name = line.substr(0, space);
    // Without a space the whole line is the name and the empty default makes a Name; "density
    // 0.300000" gives "density", a Number.
    if (space != std::string::npos) field.defaultValue = line.substr(space + 1);
    field.kind = kindOf(field.defaultValue);
    fields.push_back(std::move(field));
  }
  return fields;
}

std::optional<std::string> valueIn(std::string_view text, std::string_view name) {
  const std::optional<Line> line = lineNaming(text, name);
  if (!line) return std::nullopt;
  const std::string_view whole = text.substr(line->start, line->length);
  const size_t nameEnd = firstWord(whole).size();
  // A line of just the name gives an empty value, unlike no line at all, which gives none.
  if (nameEnd >= whole.size()) return std::string();
  return std::string(whole.substr(nameEnd + 1));
}

std::string withValue(std::string_view text, std::string_view name, std::string_view value) {
  std::string line(name);
  line += ' ';
  line += value;
  if (const std::optional<Line> found = lineNaming(text, name)) {
    std::string edited(text.substr(0, found->start));
    edited += line;
    // Only the span is replaced, so its line ending and all other lines stay; the new line spells
    // `name` as passed.
    edited += text.substr(found->start + found->length);
    return edited;
  }
  std::string edited(text);
  // A missing final newline is added first: "a 1" with b and 2 gives "a 1\nb 2\n".
  if (!edited.empty() && edited.back() != '\n') edited += '\n';
  edited += line;
  edited += '\n';
  return edited;
}

std::string numberText(float value) {
  char buffer[64];
  // to_chars with no format gives the shortest text that reads back to the same float: 0.3f gives
  // "0.3".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

} // namespace fogrender
