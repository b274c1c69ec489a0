// ascii_text.h - the character classes the plug-ins' texts are read with.
// Host texts are matched in ASCII whatever the process locale says, so
// these never consult <cctype>.
#pragma once

inline bool isAsciiSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A-Z lowered; every other byte, UTF-8 included, as it is.
inline char asciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
