// animation_manifest.cpp - the manifest's lines written and read, and the
// digest of a frame file.
#include "animation_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fogrender {
namespace {

// Every setting a manifest must hold, once each, in the order they are
// written; `parameter` lines (the material's, any number) come after
// `material`.
constexpr std::array<const char *, 9> kRequiredSettings = {
    "program", "size", "pattern-scale", "points", "eye", "target", "fov", "start", "step"};
// The longest part of a line or value that an error message quotes.
constexpr size_t kQuotedBytes = 40;

bool isRequired(std::string_view key) {
  return std::find(kRequiredSettings.begin(), kRequiredSettings.end(), key) !=
         kRequiredSettings.end();
}

// At most kQuotedBytes of `text`, bytes that are not printable as \xNN.
std::string quoted(std::string_view text) {
  // "a\tb" becomes "a\x09b"; text longer than kQuotedBytes is cut and ends in "...".
  std::string out;
  for (size_t i = 0; i < text.size() && i < kQuotedBytes; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      // Four characters of "\xNN" and the terminating NUL.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  if (text.size() > kQuotedBytes) out += "...";
  return out;
}

bool parseIndex(std::string_view text, int32_t &value) {
  // from_chars takes no sign or space, so "+3", " 3" and "3a" fail, as do values beyond int32_t
  // (out of range); "-1" parses but fails the sign test.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0;
}

// A frame file named in a manifest must lie in the folder itself.
bool plainFileName(std::string_view name) {
  // The two-byte view holds '/' and NUL, so neither may appear in the name.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool parseDigest(std::string_view text, uint64_t &digest) {
  // Exactly 16 digits, which always fit in 64 bits; from_chars also accepts capitals, so the set
  // check restricts the digest to lowercase as manifestText writes it.
  if (text.size() != 16) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), digest, 16);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A `frame` line's value: "<index> <file> <digest>".
bool parseFrame(std::string_view value, ManifestFrame &frame) {
  // The index ends at the first space and the digest starts after the last, so the name may hold
  // spaces: "4 my frame.png 3f5c0d9a41e27b16" gives "my frame.png".
  const size_t first = value.find(' ');
  const size_t last = value.rfind(' ');
  // One space only means there is no room for a name; two spaces in a row leave an empty name,
  // which plainFileName rejects.
  if (first == std::string_view::npos || last == first) return false;
  return parseIndex(value.substr(0, first), frame.index) &&
         plainFileName(frame.file = std::string(value.substr(first + 1, last - first - 1))) &&
         parseDigest(value.substr(last + 1), frame.digest);
}

// The settings assemble reads besides comparing them: the frames' size and
// the clock's step.
bool sizeValue(std::string_view text, int32_t &width, int32_t &height) {
  // Splits at the first 'x': "160x120" gives 160 and 120; each side must be from 1 to
  // kMaxManifestSide.
  const size_t x = text.find('x');
  return x != std::string_view::npos && parseIndex(text.substr(0, x), width) &&
         parseIndex(text.substr(x + 1), height) && width >= 1 && height >= 1 &&
         width <= kMaxManifestSide && height <= kMaxManifestSide;
}

bool finiteValue(std::string_view text, double &value) {
  // strtod needs a NUL-terminated string, hence the copy; the whole text must be used, and
  // overflow to infinity, "inf" and "nan" fail the finiteness test.
  const std::string copy(text);
  char *end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(value);
}

// The parameter lines joined in file order, so two manifests with the same lines in another order
// count as different.
std::string parameters(const AnimationManifest &manifest) {
  std::string all;
  for (const auto &[key, value] : manifest.settings)
    if (key == "parameter") all += value + "\n";
  return all;
}

} // namespace

std::string manifestSetting(const AnimationManifest &manifest, std::string_view key) {
  // Linear and first match only; a parsed manifest never holds an empty value, so an empty result
  // means the setting is absent.
  for (const auto &[name, value] : manifest.settings)
    if (name == key) return value;
  return {};
}

std::string manifestText(const AnimationManifest &manifest) {
  std::string text = "# fogrender animate: frames " + std::to_string(manifest.first) + " to " +
                     std::to_string(manifest.last) + " of one animation (read by assemble)\n";
  const auto line = [&](const std::string &key, const std::string &value) {
    text += key + " " + value + "\n";
  };
  for (const auto &[key, value] : manifest.settings) {
    line(key, value);
    // The material line is written just after `program`, and only when a `program` setting is
    // present.
    if (key == "program") line("material", manifest.materialName);
  }
  line("frames", std::to_string(manifest.first) + " " + std::to_string(manifest.last));
  for (const ManifestFrame &frame : manifest.frames) {
    char digest[17];
    // Sixteen lowercase digits padded with zeros, the only form parseDigest reads back.
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(frame.digest));
    line("frame", std::to_string(frame.index) + " " + frame.file + " " + digest);
  }
  return text;
}

bool manifestFrameSize(const AnimationManifest &manifest, int32_t &width, int32_t &height) {
  return sizeValue(manifestSetting(manifest, "size"), width, height);
}

double manifestStep(const AnimationManifest &manifest) {
  double step = 0.0;
  // 0.0 when the step is missing or not a finite number.
  return finiteValue(manifestSetting(manifest, "step"), step) ? step : 0.0;
}

bool parseManifestText(std::string_view text, AnimationManifest &manifest, std::string &error) {
  // Cleared first so nothing from an earlier manifest is left in it; on failure it can still hold
  // the lines read before the bad one.
  manifest = AnimationManifest();
  bool haveMaterial = false;
  bool haveFrames = false;
  int lineNumber = 0;
  const auto bad = [&](const std::string &what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    // Every line, the last one included, must end in a newline.
    if (end == std::string_view::npos) return bad("the file ends inside a line");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Blank and comment lines are skipped but still counted, so error line numbers match the file.
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    // Split at the first space, so a value may contain spaces but neither the name nor the value
    // may be empty.
    if (space == std::string_view::npos || space == 0 || space + 1 == line.size())
      return bad("\"" + quoted(line) + "\" is not a name and a value");
    const std::string key(line.substr(0, space));
    const std::string_view value = line.substr(space + 1);
    if (value.find('\0') != std::string_view::npos) return bad("a NUL byte");
    // A second `material` line matches no branch and reaches the "not expected" error.
    if (key == "material" && !haveMaterial) {
      manifest.materialName = std::string(value);
      haveMaterial = true;
    } else if (key == "parameter" || (isRequired(key) && manifestSetting(manifest, key).empty())) {
      int32_t width = 0;
      int32_t height = 0;
      double number = 0.0;
      // Only the size and the step are checked here; the other settings are stored as text and
      // only compared.
      if (key == "size" && !sizeValue(value, width, height))
        return bad("\"" + quoted(value) + "\" is not a picture size");
      if (key == "step" && !finiteValue(value, number))
        return bad("\"" + quoted(value) + "\" is not a finite number");
      manifest.settings.emplace_back(key, std::string(value));
    } else if (key == "frames" && !haveFrames) {
      const size_t gap = value.find(' ');
      if (gap == std::string_view::npos || !parseIndex(value.substr(0, gap), manifest.first) ||
          !parseIndex(value.substr(gap + 1), manifest.last) || manifest.last < manifest.first)
        return bad("\"" + quoted(value) + "\" is not a first and a last frame");
      haveFrames = true;
    } else if (key == "frame" && haveFrames) {
      ManifestFrame frame;
      if (!parseFrame(value, frame))
        return bad("\"" + quoted(value) + "\" is not a frame number, file name and digest");
      // Indices must run on from `first` without gaps: with "frames 4 7" the third frame line must
      // be frame 6.
      if (frame.index != manifest.first + int32_t(manifest.frames.size()) ||
          frame.index > manifest.last)
        return bad("frame " + std::to_string(frame.index) + " is out of order");
      manifest.frames.push_back(frame);
    } else {
      return bad("\"" + quoted(key) + "\" is not expected here");
    }
  }
  // What the whole file lacks.
  const auto lacks = [&](const std::string &what) {
    error = what;
    return false;
  };
  // Checked in kRequiredSettings order, so the first missing setting in that order is the one
  // reported.
  for (const char *key : kRequiredSettings) {
    if (manifestSetting(manifest, key).empty())
      return lacks(std::string("no \"") + key + "\" line");
  }
  if (!haveMaterial) return lacks("no \"material\" line");
  if (!haveFrames) return lacks("no \"frames\" line");
  // With "frames 4 7" and three frame lines the message reads "the frames stop at 6 instead of 7".
  if (manifest.frames.size() != size_t(manifest.last - manifest.first) + 1) {
    return lacks("the frames stop at " +
                 std::to_string(manifest.first + int32_t(manifest.frames.size()) - 1) +
                 " instead of " + std::to_string(manifest.last));
  }
  return true;
}

bool readManifestFile(const std::string &path, AnimationManifest &manifest, std::string &error) {
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (stat(path.c_str(), &status) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // The type and size are checked before anything is read, so a larger file is never loaded into
  // memory.
  if (!S_ISREG(status.st_mode) || status.st_size > off_t(kMaxManifestBytes)) {
    error = path + ": not a regular file of at most 1 MiB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    error = path + ": cannot be read";
    return false;
  }
  if (!parseManifestText(text, manifest, error)) {
    // Parse errors get the path in front: "<path>: line N: what".
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::string manifestMismatch(const AnimationManifest &a, const AnimationManifest &b) {
  // The parameters are compared as a whole first, then each required setting in a fixed order; the
  // material's name is never compared.
  if (parameters(a) != parameters(b)) return "their material parameters differ";
  for (const char *key : kRequiredSettings) {
    const std::string first = manifestSetting(a, key);
    const std::string second = manifestSetting(b, key);
    if (first != second) {
      return std::string("their ") + key + " differs (" + quoted(first) + " and " + quoted(second) +
             ")";
    }
  }
  return {};
}

bool fileDigest(const std::string &path, uint64_t &digest, std::string &error) {
  // The 64-bit FNV-1a offset basis and prime.
  constexpr uint64_t kOffsetBasis = 14695981039346656037ULL;
  constexpr uint64_t kPrime = 1099511628211ULL;
  // Not blocking on a FIFO planted at the name; only a regular file is a
  // frame.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    error = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  // fdopen runs only for a regular file; once it succeeds the stream owns the descriptor, and
  // fclose below closes both.
  std::FILE *file = S_ISREG(status.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    error = path + ": not a regular file";
    close(fd);
    return false;
  }
  uint64_t hash = kOffsetBasis;
  // Reads 64 KiB at a time, with the buffer on the stack.
  unsigned char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    for (size_t i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * kPrime;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = path + ": cannot be read";
    return false;
  }
  // The digest is written only when the whole file was read without error.
  digest = hash;
  return true;
}

} // namespace fogrender
