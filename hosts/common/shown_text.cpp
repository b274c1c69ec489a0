// shown_text.cpp - bounded, escaped quotations of the user's text.
#include "shown_text.h"

#include <climits>

namespace fogio {
namespace {

// Bytes of a name that shownName shows when it cannot show it whole; the quoted form can run to
// four times that, since each escaped byte takes four characters.
constexpr std::size_t kNamePrefixLimit = 200; // of a name too long or too odd to show whole

// Whether `text` is valid UTF-8 without control characters.
bool printableUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x20 || lead == 0x7F) return false;
    std::size_t length = 1;
    if (lead >= 0x80) {
      // The lead byte alone gives the sequence length; 0xC0 and 0xC1 could only begin overlong
      // forms, and 0xF5 and up would go past U+10FFFF, so they fail.
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
      } else {
        return false;
      }
      // A sequence cut off by the end of the text fails here rather than reading past it.
      if (i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

} // namespace

std::string quotedPrefix(std::string_view text, std::size_t limit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Quote and backslash are escaped too, so the closing quote is the only bare one; a tab shows
    // as \x09.
    if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  shown += "\"";
  // Only a cut text gets the mark: "abcd" with limit 3 gives "abc"....
  if (text.size() > limit) shown += "...";
  return shown;
}

std::string shownName(std::string_view name) {
  if (name.size() <= PATH_MAX && printableUtf8(name)) return std::string(name);
  return quotedPrefix(name, kNamePrefixLimit);
}

} // namespace fogio
