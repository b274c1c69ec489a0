// The material being edited: only text the material reader accepts is
// taken, files are read and written whole, and the title tells changes.
#include "material_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_dir.h"

namespace fogrender {
namespace {

// The default member list every document here starts from; text() writes each member followed by
// "\n", so these two give the text expected below, and "untitled" is the title while no path is
// set.
const std::vector<std::string> kDefaults = {"fog_relative_coords 1", "fog_contrast 1.000000"};

TEST(MaterialDocument, TextTheReaderRefusesChangesNothing) {
  MaterialDocument document(kDefaults);
  EXPECT_EQ(document.text(), "fog_relative_coords 1\nfog_contrast 1.000000\n");
  EXPECT_EQ(document.title(), "untitled");
  // Kept to show that none of the refused texts below counts as an edit: the generation must be
  // the same after all of them.
  const uint64_t generation = document.generation();

  struct Case {
    std::string text;
    int line;
    const char *reason;
  };
  // Each case gives the 1-based line the error points at and a fragment of its message. The NUL
  // case is built with an explicit length of 15, because a plain literal would end at the embedded
  // '\0' and the reader would never see it.
  const Case cases[] = {
      {"fog_contrast 2\nfog_thickness 2x\n", 2, "is not a decimal number"},
      {"fog_contrast 1e308\n", 1, "out of range"},
      {"fog_contrast nan\n", 1, "is not a decimal number"},
      {"# ok\nfog_fog 1\n", 2, "unknown parameter"},
      {std::string("fog_contrast 1\0", 15), 1, "NUL"},
      {"fog_contrast 1\nfog_contrast 2\n", 2, "already set on line 1"},
      {"fog_primary_color_name " + std::string(300, 'x'), 1, "longer than 19"},
  };
  for (const Case &c : cases) {
    MaterialFileError error;
    EXPECT_FALSE(document.setText(c.text, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
    // The error names the document's title because it has no file yet.
    EXPECT_EQ(error.file, "untitled");
  }
  // After every refusal the members, the text and the unchanged state are exactly those of the
  // defaults.
  EXPECT_EQ(document.members(), kDefaults);
  EXPECT_EQ(document.text(), "fog_relative_coords 1\nfog_contrast 1.000000\n");
  EXPECT_EQ(document.generation(), generation);
  EXPECT_FALSE(document.changed());

  MaterialFileError error;
  // "-0" is taken as written and kept so in the members and in the text the host gets; it is not
  // rewritten as "0".
  ASSERT_TRUE(document.setValue("fog_contrast", "-0", error));
  EXPECT_EQ(document.members(),
            (std::vector<std::string>{"fog_relative_coords 1", "fog_contrast -0"}));
  EXPECT_EQ(document.mapParameterText(), "fog_relative_coords 1\nfog_contrast -0\n");
  EXPECT_NE(document.generation(), generation);
  EXPECT_EQ(document.title(), "untitled *");
  // A comment changes the text but not what the host gets.
  const uint64_t before = document.generation();
  ASSERT_TRUE(document.setText("# note\n" + document.text(), error));
  EXPECT_EQ(document.generation(), before);
}

TEST(MaterialDocument, FilesAreOpenedAndSavedWhole) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // The mixed "\r\n" and "\n" line ends and the comment check that opening keeps the file's bytes
  // while members() holds only the parameter lines.
  const std::string text = "# mine\r\nfog_contrast 2\n";
  const std::string path = dir.write("mist.txt", text);
  MaterialDocument document(kDefaults);
  MaterialFileError refused;
  ASSERT_TRUE(document.open(path, refused));
  EXPECT_EQ(document.text(), text); // comments and line ends as they were
  EXPECT_EQ(document.members(), std::vector<std::string>{"fog_contrast 2"});
  EXPECT_EQ(document.title(), "mist.txt");
  EXPECT_EQ(document.name(), "mist");

  ASSERT_TRUE(document.setValue("fog_contrast", "3", refused));
  EXPECT_EQ(document.title(), "mist.txt *");
  ::chmod(path.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(document.save(error)) << error;
  EXPECT_EQ(TempDir::read(path), "# mine\r\nfog_contrast 3\n");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_FALSE(document.changed());

  // A failed write leaves the document changed and the old file whole.
  ASSERT_TRUE(document.setValue("fog_contrast", "4", refused));
  // A folder cannot be written as a file. The failure must leave the path, the changed flag and
  // the file saved before (still holding 3) untouched.
  EXPECT_FALSE(document.saveAs(dir.path().string(), error));
  EXPECT_NE(error.find(dir.path().string()), std::string::npos) << error;
  EXPECT_TRUE(document.changed());
  EXPECT_EQ(document.path(), path);
  const std::string other = dir.file("other.txt");
  ASSERT_TRUE(document.saveAs(other, error)) << error;
  EXPECT_EQ(document.path(), other);
  EXPECT_EQ(TempDir::read(other), "# mine\r\nfog_contrast 4\n");
  EXPECT_EQ(TempDir::read(path), "# mine\r\nfog_contrast 3\n");
}

TEST(MaterialDocument, AFileThatCannotBeUsedLeavesTheDefaultsAndSaysWhy) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string bad = dir.write("bad.txt", "fog_contrast 1\nfog_contrast x\n");
  struct Case {
    std::string path;
    int line;
    const char *reason;
  };
  const Case cases[] = {
      {dir.file("missing.txt"), 0, "cannot open"},
      {dir.path().string(), 0, "folder"},
      {bad, 2, "fog_contrast"},
  };
  for (const Case &c : cases) {
    MaterialDocument document(kDefaults);
    MaterialFileError error;
    ASSERT_TRUE(document.setValue("fog_contrast", "5", error));
    EXPECT_FALSE(document.open(c.path, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.describe().find(c.reason), std::string::npos) << error.describe();
    EXPECT_EQ(document.members(), kDefaults);
    EXPECT_EQ(document.path(), "");
    EXPECT_FALSE(document.changed());
    std::string why;
    EXPECT_FALSE(document.save(why)); // untitled: Save needs a name first
    EXPECT_FALSE(why.empty());
  }
}

} // namespace
} // namespace fogrender
