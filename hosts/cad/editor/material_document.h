// material_document.h - the material being edited: its parameter text as
// the user sees it (comments and all), the checked parameter lines that go
// to the host, and the file it came from and goes back to.
//
// Every change goes through the material reader (material_file.h), the one
// that "fogrender scene -m" reads files with: text it refuses is reported
// with the reader's reason and line and changes nothing. Files are written
// through the safe replacement (replace_file.h), whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "material_file.h"

namespace fogrender {

class MaterialDocument {
 public:
  // An untitled material holding `defaultLines` (the module's default
  // parameter list), unchanged.
  explicit MaterialDocument(const std::vector<std::string> &defaultLines);

  const std::string &text() const { return text_; }
  // The parameter lines of the text, comments left out: what the host keeps
  // with the material's map.
  const std::vector<std::string> &members() const { return members_; }
  // The members as one text, a line each: what the CAD application stores
  // with a map, and what "Copy parameter text" puts on the clipboard.
  std::string mapParameterText() const;

  // Takes `text` when the reader accepts it; else fills `error` (the reader's
  // line and reason, labelled with the document's name) and changes nothing.
  bool setText(const std::string &text, MaterialFileError &error);
  // The text with the line naming `name` given `value` (or added), through
  // setText.
  bool setValue(const std::string &name, const std::string &value, MaterialFileError &error);

  // Reads a material file. When it cannot be read or is refused, the
  // document becomes an untitled material of the defaults, `error` says why,
  // and the result is false.
  bool open(const std::string &path, MaterialFileError &error);
  // Writes the text to the document's file; false, with the reason in
  // `error`, when it has none or the write failed (the file is then left as
  // it was, and the document stays changed).
  bool save(std::string &error);
  // Writes to `path`, which becomes the document's file on success.
  bool saveAs(const std::string &path, std::string &error);

  // The file the document belongs to; empty while untitled.
  const std::string &path() const { return path_; }
  // The material's name for the host: the file's name without its
  // extension, "untitled" without one.
  std::string name() const;
  // Whether the text differs from what was last opened or saved.
  bool changed() const { return changed_; }
  // For the window's title: "name.txt" or "untitled", with " *" when changed.
  std::string title() const;
  // Counts the changes of the members, so that pictures know when they are
  // out of date.
  uint64_t generation() const { return generation_; }

 private:
  void take(std::string text, std::vector<std::string> members);

  std::vector<std::string> defaultLines_;
  std::string text_;
  std::vector<std::string> members_;
  std::string path_;
  bool changed_ = false;
  uint64_t generation_ = 0;
};

} // namespace fogrender
