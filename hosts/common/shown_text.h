// shown_text.h - the user's own text (a word of a script, a value of a
// material file, a file name) as a message shows it: never more than a
// bounded prefix, and never a byte that would garble the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fogio {

// `text` in double quotes: at most `limit` bytes of it, with "..." after a
// longer one, and every byte that is not printable ASCII (or is a quote or
// backslash) written as \xNN.
std::string quotedPrefix(std::string_view text, std::size_t limit);

// A file name for a message: as it is when it is at most PATH_MAX bytes of
// printable, valid UTF-8, else its quoted prefix.
std::string shownName(std::string_view name);

} // namespace fogio
