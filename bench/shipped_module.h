// shipped_module.h - a texture module loaded from a built fog.so, as a host
// loads it, for timing the module as shipped beside the copy the benchmark
// links.
//
// The module picks its instruction-set level once, at its first use, from
// FOG_SIMD_LEVEL; to time it at several levels, each level gets a copy of
// the library of its own (a loader hands out one instance per file), loaded
// and first used with the variable set to that level.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cad_host.h"
#include "simd_level.h"

class ShippedModule {
 public:
  using Procedure = TextureColor *(*)(TextureColor *, const TextureSample *) noexcept;
  using Display = int32_t (*)(uint8_t *, int32_t *, int32_t (*)(void)) noexcept;

  // The module at `path` running at `level`; null (with `error` set) when it
  // cannot be loaded.
  static std::unique_ptr<ShippedModule> load(const std::string &path, SimdLevel level,
                                             std::string &error) {
    namespace fs = std::filesystem;
    std::unique_ptr<ShippedModule> module(new ShippedModule);
    module->copy_ = (fs::temp_directory_path() /
                     ("fog_bench_" + std::to_string(getpid()) + "_" + simdLevelName(level) + ".so"))
                        .string();
    std::error_code failed;
    fs::copy_file(path, module->copy_, fs::copy_options::overwrite_existing, failed);
    if (failed) {
      error = "cannot copy " + path + ": " + failed.message();
      return nullptr;
    }
    module->library_ = dlopen(module->copy_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->library_ == nullptr) {
      error = std::string("cannot load ") + path + ": " + dlerror();
      return nullptr;
    }
    using Initialize = int32_t (*)(int32_t, int32_t, int32_t) noexcept;
    using Cleanup = void (*)(int32_t) noexcept;
    const auto initialize = reinterpret_cast<Initialize>(dlsym(module->library_, "initialize"));
    module->cleanup_ = reinterpret_cast<Cleanup>(dlsym(module->library_, "dlmTextureCleanup"));
    module->procedure = reinterpret_cast<Procedure>(dlsym(module->library_, "dlmTextureProcedure"));
    module->display = reinterpret_cast<Display>(dlsym(module->library_, "dlmTextureDisplay"));
    if (!initialize || !module->cleanup_ || !module->procedure || !module->display) {
      error = path + " lacks an export";
      return nullptr;
    }
    // The level is read at the first use, which the set-up does not make:
    // one sample with the variable set does.
    const char *before = std::getenv(kSimdLevelVariable);
    const std::string saved = before ? before : "";
    setenv(kSimdLevelVariable, simdLevelName(level), 1);
    initialize(0, 0, 2);
    module->cleanup_(0);
    TextureSample sample{};
    sample.flags = SAMPLE_UV;
    sample.materialId = -2;
    TextureColor color{};
    module->procedure(&color, &sample);
    if (before) {
      setenv(kSimdLevelVariable, saved.c_str(), 1);
    } else {
      unsetenv(kSimdLevelVariable);
    }
    return module;
  }

  ~ShippedModule() {
    if (cleanup_) cleanup_(0);
    if (library_) dlclose(library_);
    if (!copy_.empty()) std::remove(copy_.c_str());
  }

  Procedure procedure = nullptr;
  Display display = nullptr;

 private:
  ShippedModule() = default;
  std::string copy_;
  void *library_ = nullptr;
  void (*cleanup_)(int32_t) noexcept = nullptr;
};
