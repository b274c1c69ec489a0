// Each built library's dynamic symbol table holds exactly the entry points
// its exports header declares: nothing missing for the host to find,
// nothing internal showing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The names `nm -D --defined-only` lists for the library's own functions
// and data. Version definitions (absolute symbols) are not the library's
// entries, and a version suffix is not part of a name.
std::set<std::string> definedDynamicSymbols(const std::string &path, std::string *failure) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    *failure = "cannot run nm";
    return names;
  }
  std::string output;
  char chunk[4096];
  while (std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) output += chunk;
  if (pclose(pipe.release()) != 0) {
    *failure = "nm failed: " + output;
    return names;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    if (type == "A") continue;
    name = name.substr(0, name.find('@'));
    names.insert(name);
  }
  return names;
}

// The names an exports header declares with FOG_EXPORT (the first line of a
// declaration names it), skipping the block the earlier build leaves out
// when `earlier` is set. Read from the source, as the build reads it for the
// linker's list.
std::set<std::string> declaredExports(const std::string &header, bool earlier) {
  std::set<std::string> names;
  std::ifstream in(header);
  EXPECT_TRUE(in) << header;
  const std::regex declaration(R"(^FOG_EXPORT [^(;]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *[(;])");
  bool skipping = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#if !defined(FOG_EARLIER_BUILD)", 0) == 0) {
      skipping = earlier;
    } else if (line.rfind("#endif", 0) == 0) {
      skipping = false;
    } else if (std::smatch match; !skipping && std::regex_search(line, match, declaration)) {
      names.insert(match[1]);
    }
  }
  return names;
}

TEST(ExportsTest, EachLibraryExportsExactlyWhatItsHeaderDeclares) {
  const std::string layerHeader = FOG_SOURCE_DIR "/layer/exports.h";
  const std::string textureHeader = FOG_SOURCE_DIR "/texture/exports.h";
  const struct {
    const char *what;
    const char *path;
    std::set<std::string> exports;
  } libraries[] = {
      {"viewer plug-in", FOG_VIEWER_PLUGIN, declaredExports(layerHeader, false)},
      {"earlier viewer plug-in", FOG_VIEWER_EARLIER_PLUGIN, declaredExports(layerHeader, true)},
      {"texture module", FOG_CAD_PLUGIN, declaredExports(textureHeader, false)},
  };
  for (const auto &library : libraries) {
    SCOPED_TRACE(std::string(library.what) + ": " + library.path);
    EXPECT_FALSE(library.exports.empty());
    std::string failure;
    const std::set<std::string> symbols = definedDynamicSymbols(library.path, &failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(symbols, library.exports);
  }
  // The earlier build lacks exactly the one export it is known for.
  std::set<std::string> missing;
  for (const std::string &name : libraries[0].exports)
    if (libraries[1].exports.count(name) == 0) missing.insert(name);
  EXPECT_EQ(missing, std::set<std::string>{"FOGShowFogProperties"});
}

} // namespace
