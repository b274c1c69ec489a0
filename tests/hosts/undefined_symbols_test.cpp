// Each built plug-in leaves its host's operations undefined for the loading
// process to provide: every undefined symbol is an operation of its host
// contract or comes from a system library it names; it names no stand-in
// library and carries no search path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string commandOutput(const std::string &command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return "cannot run: " + command;
  char chunk[4096];
  while (std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) output += chunk;
  const int status = pclose(pipe.release());
  EXPECT_EQ(status, 0) << command << ":\n" << output;
  return output;
}

// The functions a contract header declares: the name before the first
// parenthesis on each line that starts with the header's API macro.
std::set<std::string> contractOperations(const std::string &header, const std::string &macro) {
  std::ifstream in(header);
  EXPECT_TRUE(in) << header;
  const std::regex declaration("^" + macro + R"(\s[^(]*?\b(\w+)\s*\()");
  std::set<std::string> names;
  std::string line;
  std::smatch match;
  while (std::getline(in, line))
    if (std::regex_search(line, match, declaration)) names.insert(match[1]);
  return names;
}

// Names of strong undefined dynamic symbols, without version suffix.
std::set<std::string> undefinedSymbols(const std::string &library) {
  std::istringstream lines(commandOutput("nm -D --undefined-only '" + library + "'"));
  std::set<std::string> names;
  std::string type, name;
  while (lines >> type >> name) {
    if (type != "U") continue; // weak references may stay unresolved
    names.insert(name.substr(0, name.find('@')));
  }
  return names;
}

struct DynamicSection {
  std::vector<std::string> needed;
  bool searchPath = false;
};

DynamicSection dynamicSection(const std::string &library) {
  DynamicSection section;
  std::istringstream lines(commandOutput("readelf -d '" + library + "'"));
  std::string line;
  const std::regex needed(R"(\(NEEDED\).*\[(.*)\])");
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, match, needed)) section.needed.push_back(match[1]);
    if (line.find("(RPATH)") != std::string::npos || line.find("(RUNPATH)") != std::string::npos)
      section.searchPath = true;
  }
  return section;
}

// A clang-sanitized library leaves the sanitizer runtime's entry points to
// the sanitized process that loads it, as this test's own process is.
bool fromTheSanitizerRuntime(const std::string &name) {
  const bool runtimeName = name.starts_with("__asan_") || name.starts_with("__ubsan_") ||
                           name.starts_with("__sanitizer_") || name.starts_with("__lsan_");
  return runtimeName && dlsym(RTLD_DEFAULT, name.c_str()) != nullptr;
}

struct Plugin {
  const char *path;
  const char *header;
  const char *macro;
  const char *someHostOperation; // one the plug-in surely calls
};

const Plugin kPlugins[] = {
    {FOG_VIEWER_PLUGIN, FOG_SOURCE_DIR "/interfaces/viewer_host.h", "VIEWER_HOST_API",
     "hmsc_HeapMalloc"},
    {FOG_VIEWER_EARLIER_PLUGIN, FOG_SOURCE_DIR "/interfaces/viewer_host.h", "VIEWER_HOST_API",
     "hmsc_HeapMalloc"},
    {FOG_CAD_PLUGIN, FOG_SOURCE_DIR "/interfaces/cad_host.h", "CAD_HOST_API",
     "xelStringList_create"},
};

TEST(UndefinedSymbolsTest, EveryUndefinedSymbolIsAHostOperationOrASystemLibrarys) {
  for (const Plugin &plugin : kPlugins) {
    SCOPED_TRACE(plugin.path);
    const std::set<std::string> contract = contractOperations(plugin.header, plugin.macro);
    ASSERT_TRUE(contract.count(plugin.someHostOperation)) << "contract parse of " << plugin.header;

    const DynamicSection section = dynamicSection(plugin.path);
    EXPECT_FALSE(section.searchPath);
    std::vector<void *> systemLibraries;
    for (const std::string &name : section.needed) {
      EXPECT_EQ(name.find("viewerhost"), std::string::npos);
      EXPECT_EQ(name.find("cadhost"), std::string::npos);
      EXPECT_EQ(name.find("cadrender"), std::string::npos);
      void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
      EXPECT_NE(handle, nullptr) << name << ": " << dlerror();
      if (handle != nullptr) systemLibraries.push_back(handle);
    }

    const std::set<std::string> undefined = undefinedSymbols(plugin.path);
    EXPECT_TRUE(undefined.count(plugin.someHostOperation)) << "host operations are not left open";
    std::vector<std::string> unexplained;
    for (const std::string &name : undefined) {
      if (contract.count(name) || fromTheSanitizerRuntime(name)) continue;
      bool found = false;
      for (void *handle : systemLibraries) found = found || dlsym(handle, name.c_str()) != nullptr;
      if (!found) unexplained.push_back(name);
    }
    EXPECT_EQ(unexplained, std::vector<std::string>{});
    for (void *handle : systemLibraries) dlclose(handle);
  }
}

// The texture module binds the rendering library itself at first use: none
// of its operations is left for the loader.
TEST(UndefinedSymbolsTest, TextureModuleLeavesNoRenderingOperationToTheLoader) {
  const std::set<std::string> undefined = undefinedSymbols(FOG_CAD_PLUGIN);
  ASSERT_TRUE(undefined.count("xelStringList_create"));
  for (const std::string &name : undefined) EXPECT_NE(name.rfind("xelMaterial_", 0), 0u) << name;
}

} // namespace
