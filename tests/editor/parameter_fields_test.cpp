// The editor's fields come from the module's default list, and a field's
// edit changes only the line that names its parameter.
#include "parameter_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fogrender {
namespace {

// A whole number gives WholeNumber, a decimal gives Number and exactly three numbers give Colour.
// Any other text, or no value at all, gives Name.
TEST(ParameterFields, KindsComeFromTheFormOfEachDefaultValue) {
  const std::vector<std::string> defaults = {"fog_relative_coords 1",
                                             "fog_pattern_scale_z 1.000000",
                                             "fog_primary_color_name Fog Color",
                                             "fog_primary_color 1.000000 0.900000 0.800000",
                                             "fog_other 1.0 2.0",
                                             "fog_bare"};
  const std::vector<ParameterField> fields = fieldsFromDefaults(defaults);
  ASSERT_EQ(fields.size(), defaults.size());
  const std::pair<const char *, FieldKind> expected[] = {
      {"fog_relative_coords", FieldKind::WholeNumber},
      {"fog_pattern_scale_z", FieldKind::Number},
      {"fog_primary_color_name", FieldKind::Name},
      {"fog_primary_color", FieldKind::Colour},
      {"fog_other", FieldKind::Name}, // two numbers are no colour
      {"fog_bare", FieldKind::Name},
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].name, expected[i].first);
    EXPECT_EQ(fields[i].kind, expected[i].second) << fields[i].name;
  }
  // The default value is everything after the name, inner spaces kept; a bare name gets an empty
  // one.
  EXPECT_EQ(fields[2].defaultValue, "Fog Color");
  EXPECT_EQ(fields[5].defaultValue, "");
}

TEST(ParameterFields, AValueIsReadFromAndWrittenToTheLineNamingIt) {
  const std::string text =
      "# fog_contrast 9 in a comment\r\n"
      "FOG_Contrast 2.5\r\n"
      "fog_thickness 1.2\n";
  // Lookup ignores the case of the name and skips comment lines, so the commented "9" is never
  // read. A parameter no line names gives nullopt.
  EXPECT_EQ(valueIn(text, "fog_contrast"), "2.5");
  EXPECT_EQ(valueIn(text, "fog_thickness"), "1.2");
  EXPECT_EQ(valueIn(text, "fog_level_of_detail"), std::nullopt);

  struct Case {
    const char *name;
    const char *value;
    const char *result;
  };
  const Case cases[] = {
      // The line keeps its place and its "\r"; the comment stays as it was.
      {"fog_contrast", "3",
       "# fog_contrast 9 in a comment\r\nfog_contrast 3\r\nfog_thickness 1.2\n"},
      {"fog_thickness", "0.5",
       "# fog_contrast 9 in a comment\r\nFOG_Contrast 2.5\r\nfog_thickness 0.5\n"},
      // A parameter no line names is added at the end.
      {"fog_level_of_detail", "4",
       "# fog_contrast 9 in a comment\r\nFOG_Contrast 2.5\r\nfog_thickness 1.2\n"
       "fog_level_of_detail 4\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(withValue(text, c.name, c.value), c.result) << c.name;
  // A text without a final newline gets one before the added line, and the added line ends in
  // "\n".
  EXPECT_EQ(withValue("fog_contrast 1", "fog_thickness", "2"), "fog_contrast 1\nfog_thickness 2\n");
}

TEST(ParameterFields, NumbersAreWrittenShortestAndReadBackToTheSameFloat) {
  // Each value, 3.4e38 near the float maximum among them, must survive numberText then strtof
  // unchanged.
  for (float value : {0.3f, 0.1f, 90.0f, 1e-5f, -0.0f, 123456.789f, 3.4e38f}) {
    const std::string text = numberText(value);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
  }
  EXPECT_EQ(numberText(0.3f), "0.3");
}

} // namespace
} // namespace fogrender
