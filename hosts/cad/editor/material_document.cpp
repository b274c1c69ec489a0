// material_document.cpp - checked edits, and the material's file.
#include "material_document.h"

#include <filesystem>

#include "parameter_fields.h"
#include "replace_file.h"

namespace fogrender {
namespace {

// Every line gets a '\n', the last too: {"a 1", "b 2"} gives "a 1\nb 2\n"; an empty list gives
// empty text.
std::string joinLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

} // namespace

MaterialDocument::MaterialDocument(const std::vector<std::string> &defaultLines)
    : defaultLines_(defaultLines), text_(joinLines(defaultLines)), members_(defaultLines) {}

std::string MaterialDocument::mapParameterText() const {
  return joinLines(members_);
}

void MaterialDocument::take(std::string text, std::vector<std::string> members) {
  text_ = std::move(text);
  // Only a change of the checked lines counts, so edits to comments alone leave the generation as
  // it is.
  if (members != members_) ++generation_;
  members_ = std::move(members);
}

bool MaterialDocument::setText(const std::string &text, MaterialFileError &error) {
  std::vector<std::string> members;
  // The name the reader's error is labelled with, "untitled" while there is no file.
  const std::string label = path_.empty() ? std::string("untitled") : path_;
  if (!parseMaterialText(text, label, members, error)) return false;
  // Only ever set here, never cleared; open() and a successful saveAs() clear it.
  if (text != text_) changed_ = true;
  take(text, std::move(members));
  return true;
}

bool MaterialDocument::setValue(const std::string &name, const std::string &value,
                                MaterialFileError &error) {
  // Goes through setText, so the rewritten text meets the same check and a refusal leaves
  // everything unchanged.
  return setText(withValue(text_, name, value), error);
}

bool MaterialDocument::open(const std::string &path, MaterialFileError &error) {
  std::string text;
  std::vector<std::string> members;
  // A read failure and a parse refusal are handled alike; take() then bumps the generation only if
  // the defaults differ from the lines held before.
  if (!readMaterialFileText(path, text, error) || !parseMaterialText(text, path, members, error)) {
    path_.clear();
    changed_ = false;
    take(joinLines(defaultLines_), defaultLines_);
    return false;
  }
  path_ = path;
  changed_ = false;
  take(std::move(text), std::move(members));
  return true;
}

bool MaterialDocument::save(std::string &error) {
  if (path_.empty()) {
    error = "the material has no file yet; save it as a file first";
    return false;
  }
  return saveAs(path_, error);
}

bool MaterialDocument::saveAs(const std::string &path, std::string &error) {
  // The path and the changed flag move only after the write succeeds, so a failed write leaves
  // both as they were.
  if (!fogio::replaceFileWith(path, text_, error)) return false;
  path_ = path;
  changed_ = false;
  return true;
}

std::string MaterialDocument::name() const {
  if (path_.empty()) return "untitled";
  // The stem drops folders and extension: "/m/fog.txt" gives "fog", while title() keeps the
  // extension, "fog.txt".
  return std::filesystem::path(path_).stem().string();
}

std::string MaterialDocument::title() const {
  std::string title =
      path_.empty() ? std::string("untitled") : std::filesystem::path(path_).filename().string();
  if (changed_) title += " *";
  return title;
}

} // namespace fogrender
