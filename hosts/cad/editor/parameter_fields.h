// parameter_fields.h - the fog parameters as the editor offers them, learnt
// from the module itself: the names, in order, and the starting values from
// the default parameter list the module publishes (dlmTextureParameters),
// the kind of each field from the form of its default value. And the one
// edit a field makes to a material's text: the line that names the
// parameter gets the new value, the rest of the text stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fogrender {

enum class FieldKind {
  WholeNumber, // "1"
  Number,      // "0.300000"
  Colour,      // "1.000000 0.900000 0.800000", each from 0 to 1
  Name,        // any other text
};

struct ParameterField {
  std::string name;
  FieldKind kind = FieldKind::Name;
  std::string defaultValue; // the value text of the module's default line
};

// One field per member of the module's default list ("name value"); a
// member without a space gives a field with an empty default.
std::vector<ParameterField> fieldsFromDefaults(const std::vector<std::string> &defaultLines);

// The value text of the line of `text` that names `name` (without regard to
// case), the first such line; none when no line names it. Comment lines
// (empty, blank, or starting with '#') are passed over.
std::optional<std::string> valueIn(std::string_view text, std::string_view name);

// `text` with the line that names `name` made "name value" (a "\r" ending
// kept), or with that line added at the end when none names it.
std::string withValue(std::string_view text, std::string_view name, std::string_view value);

// A number as a parameter's value text: the shortest decimal form that
// reads back to the same float (the module holds these parameters as
// floats), as the material reader accepts it.
std::string numberText(float value);

} // namespace fogrender
