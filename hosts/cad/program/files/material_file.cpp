// material_file.cpp - checking parameter-text files line by line.
#include "material_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "shown_text.h"

namespace fogrender {
namespace {

// The kind picks the checker in checkValue: Float and Double both go through checkReal, but only
// Float adds the single-precision bound.
enum class ValueKind { Integer, Float, Double, DoubleTriple, ColourName };

// findParameter returns a pointer into the static kParameters table, so the pointer stays valid
// for the whole run.
struct ParameterKind {
  const char *name;
  ValueKind kind;
};

// The fog texture's parameters and the kind of value each holds.
constexpr ParameterKind kParameters[] = {
    {"fog_relative_coords", ValueKind::Integer},
    {"fog_pattern_scale_z", ValueKind::Double},
    {"fog_pattern_offset_z", ValueKind::Double},
    {"fog_primary_color_name", ValueKind::ColourName},
    {"fog_primary_color", ValueKind::DoubleTriple},
    {"fog_minimum_density", ValueKind::Float},
    {"fog_maximum_density", ValueKind::Float},
    {"fog_drift_speed", ValueKind::Float},
    {"fog_swirl_speed", ValueKind::Float},
    {"fog_thickness", ValueKind::Float},
    {"fog_contrast", ValueKind::Float},
    {"fog_level_of_detail", ValueKind::Float},
};

// The message in checkValue spells out "19", so this limit and that text must change together.
constexpr size_t kColourNameLimit = 19;
// The most of a name or value a message quotes.
constexpr size_t kQuotedLimit = 40;

std::string quoted(std::string_view text) {
  return fogio::quotedPrefix(text, kQuotedLimit);
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Lower-cases the word and then searches the table in order. "FOG_Thickness" finds
// "fog_thickness"; an empty word finds nothing.
const ParameterKind *findParameter(std::string_view name) {
  const std::string lower = lowerCase(name);
  for (const ParameterKind &p : kParameters)
    if (lower == p.name) return &p;
  return nullptr;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the decimal number at the start of `text` (sign, digits, an
// optional fraction and exponent), or 0 when there is none.
size_t decimalLength(std::string_view text) {
  // Example: "1.5e" gives 3, because an 'e' with no exponent digits is not taken. For "-" or "."
  // it gives 0, since no digit was seen.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // Integer and fraction digits are counted together, so "5." and ".5" are numbers but a lone "."
  // is not.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exponentDigits = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++exponentDigits;
    if (exponentDigits > 0) i = j;
  }
  return i;
}

// Empty when `text` is one finite decimal number that fits `kind`, else why not.
std::string checkReal(std::string_view text, ValueKind kind) {
  // The number must cover the whole text. This refuses surrounding spaces, and also "inf", "nan"
  // and hex forms that strtod alone would accept.
  if (decimalLength(text) != text.size()) return "is not a decimal number";
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  // On overflow strtod returns an infinity, so "1e999" ends here. An underflow such as "1e-999"
  // passes as zero.
  if (!std::isfinite(value)) return "is out of range";
  // "1e39" is finite as a double but above FLT_MAX (about 3.4e38), so it is refused only for float
  // parameters.
  if (kind == ValueKind::Float && std::fabs(value) > FLT_MAX) return "is out of range for a float";
  return {};
}

std::string checkInteger(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // A lone sign has no digits and is refused here, before strtoll could read it as 0.
  if (i == text.size()) return "is not a whole number";
  for (size_t j = i; j < text.size(); ++j)
    if (!isDigit(text[j])) return "is not a whole number";
  const std::string copy(text);
  errno = 0;
  const long long value = std::strtoll(copy.c_str(), nullptr, 10);
  // ERANGE covers values beyond long long. The 32-bit bounds catch smaller overflows such as
  // "2147483648".
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
    return "is out of range for a 32-bit integer";
  return {};
}

// The colour's components are fractions of full intensity.
std::string checkComponent(std::string_view text) {
  if (std::string why = checkReal(text, ValueKind::Double); !why.empty()) return why;
  // The text is parsed again because checkReal returns only a reason, not the value.
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  if (value < 0.0 || value > 1.0) return "has a component outside 0..1";
  return {};
}

std::string checkTriple(std::string_view text) {
  // Tokens must be separated by at least one space, and any number of spaces is accepted. "0.85
  // 0.88  0.95" passes. A tab, a comma or a trailing space leaves a non-space character in rest
  // and fails.
  std::string_view rest = text;
  for (int component = 0; component < 3; ++component) {
    if (component > 0) {
      if (rest.empty() || rest.front() != ' ') return "needs three numbers separated by spaces";
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    // rest still holds the later components, so the number's own length marks where this component
    // ends.
    const size_t length = decimalLength(rest);
    if (length == 0) return "needs three numbers separated by spaces";
    if (std::string why = checkComponent(rest.substr(0, length)); !why.empty()) return why;
    rest.remove_prefix(length);
  }
  if (!rest.empty()) return "needs three numbers separated by spaces";
  return {};
}

std::string checkValue(std::string_view value, ValueKind kind) {
  switch (kind) {
    case ValueKind::Integer:
      return checkInteger(value);
    case ValueKind::Float:
    case ValueKind::Double:
      return checkReal(value, kind);
    case ValueKind::DoubleTriple:
      return checkTriple(value);
    case ValueKind::ColourName:
      // The length is counted in bytes, not characters.
      if (value.size() > kColourNameLimit) return "is longer than 19 bytes";
      return {};
  }
  // This is reached only for a value outside the enumerators.
  return {};
}

// '#' counts only as the very first byte. "  # note" is not a comment: its word is empty, and
// checkLine reports an unknown parameter.
bool isComment(std::string_view line) {
  if (!line.empty() && line.front() == '#') return true;
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// Empty when the line is a good parameter line, else why not; `name` gets
// the parameter's own (lower-case) name.
std::string checkLine(std::string_view line, std::string &name) {
  // The NUL test comes first, so such a line is never looked up or quoted.
  if (line.find('\0') != std::string_view::npos) return "the line holds a NUL byte";
  size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  const std::string_view word = line.substr(0, end);
  const ParameterKind *parameter = findParameter(word);
  if (parameter == nullptr) return "unknown parameter " + quoted(word);
  // The table's lower-case spelling is used, so "FOG_THICKNESS" and "fog_thickness" on two lines
  // count as a duplicate in parseMaterialText.
  name = parameter->name;
  if (end == line.size())
    return std::string(word) + ": no value (expected the name, one space and the value)";
  // A tab separator or a second space is refused. Spaces inside the value are left for the value's
  // own check.
  if (line[end] != ' ' ||
      (end + 1 < line.size() && (line[end + 1] == ' ' || line[end + 1] == '\t')))
    return std::string(word) + ": name and value must be separated by exactly one space";
  const std::string_view value = line.substr(end + 1);
  if (value.empty()) return std::string(word) + ": no value after the space";
  if (std::string why = checkValue(value, parameter->kind); !why.empty())
    return std::string(word) + ": the value " + quoted(value) + " " + why;
  return {};
}

} // namespace

std::string MaterialFileError::describe() const {
  // A line of 0 marks a failure of the whole file, as readMaterialFileText reports it.
  if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
  return file + ": " + message;
}

bool parseMaterialText(std::string_view text, const std::string &fileName,
                       std::vector<std::string> &members, MaterialFileError &error) {
  // members is emptied here and again on failure, so a false return never leaves part of a list
  // behind.
  members.clear();
  std::map<std::string, int> firstLine;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    // After the last line, start passes the end and the loop stops. A final "\n" therefore adds no
    // empty line.
    start = stop + 1;
    ++lineNumber;
    // Only one '\r' is removed, so "\r\r\n" leaves a '\r' at the end of the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isComment(line)) continue;

    std::string name;
    std::string why = checkLine(line, name);
    if (why.empty()) {
      // emplace keeps the first line number, so the error names where the parameter was first set.
      const auto [earlier, fresh] = firstLine.emplace(name, lineNumber);
      if (!fresh) why = name + " is already set on line " + std::to_string(earlier->second);
    }
    if (!why.empty()) {
      error = MaterialFileError{fileName, lineNumber, why};
      members.clear();
      return false;
    }
    // The line is stored as written, with the name in its original case and only the '\r' removed.
    members.emplace_back(line);
  }
  return true;
}

bool readMaterialFileText(const std::string &path, std::string &text, MaterialFileError &error) {
  text.clear();
  const auto failed = [&](const std::string &why) {
    error = MaterialFileError{path, 0, why};
    return false;
  };
  // Opened first and then looked at, so that what is checked is what is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // With O_NONBLOCK, opening a FIFO does not wait for a writer; the S_ISREG test below then
  // refuses it.
  if (fd < 0) return failed(std::string("cannot open the material file: ") + std::strerror(errno));
  struct stat status {};
  std::string why;
  if (fstat(fd, &status) != 0) {
    why = std::string("cannot read the material file: ") + std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    why = "is a folder, not a material file";
  } else if (!S_ISREG(status.st_mode)) {
    why = "is not a regular file, not a material file";
  } else if (static_cast<size_t>(status.st_size) > kMaxMaterialFileBytes) {
    why = "is larger than " + std::to_string(kMaxMaterialFileBytes) + " bytes";
  }
  char buffer[65536];
  while (why.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read cut short by a signal, such as the SIGINT handler returning, is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::string("cannot read the material file: ") + std::strerror(errno);
    // A result of 0 is the end of the file and ends the loop without an error.
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The file may have grown since it was looked at.
    if (text.size() > kMaxMaterialFileBytes) {
      why = "is larger than " + std::to_string(kMaxMaterialFileBytes) + " bytes";
    }
  }
  ::close(fd);
  // The text is cleared on failure, so the caller never gets part of a file.
  if (!why.empty()) {
    text.clear();
    return failed(why);
  }
  return true;
}

bool readMaterialFile(const std::string &path, std::vector<std::string> &members,
                      MaterialFileError &error) {
  std::string text;
  members.clear();
  // Parsing runs only after a successful read, and either step fills `error`.
  return readMaterialFileText(path, text, error) && parseMaterialText(text, path, members, error);
}

} // namespace fogrender
