// The material editor's speed, without the window: from a changed value to
// the new swatch, and one frame of the swatch while time runs. The window
// adds one texture upload and a buffer swap to either.
#include <benchmark/benchmark.h>

#include <string>

#include "editor_session.h"

namespace {

fogrender::TextureModule &textureModule() {
  static fogrender::TextureModule *module = [] {
    std::string error;
    std::string dir = FOG_CAD_PLUGIN;
    dir.erase(dir.rfind('/'));
    return fogrender::TextureModule::load(dir, error).release();
  }();
  return *module;
}

// A typed density: checked, handed to the host, the cache emptied, the
// swatch rendered anew.
void ChangedValueToSwatch(benchmark::State &state) {
  fogrender::EditorSession session(textureModule(), "");
  session.updateSwatch();
  bool flip = false;
  for (auto _ : state) {
    fogrender::MaterialFileError refused;
    flip = !flip;
    session.setValue("fog_minimum_density", flip ? "0.3" : "0.2", refused);
    benchmark::DoNotOptimize(session.updateSwatch());
  }
}
BENCHMARK(ChangedValueToSwatch)->Unit(benchmark::kMillisecond);

// One frame while the clock runs, for an animated material.
void SwatchFrameWhileTimeRuns(benchmark::State &state) {
  fogrender::EditorSession session(textureModule(), "");
  fogrender::MaterialFileError refused;
  session.setValue("fog_drift_speed", "1", refused);
  session.time().setPlaying(true);
  session.updateSwatch();
  for (auto _ : state) {
    session.advanceTime(1.0 / 30.0);
    benchmark::DoNotOptimize(session.updateSwatch());
  }
}
BENCHMARK(SwatchFrameWhileTimeRuns)->Unit(benchmark::kMillisecond);

// The module's own preview, drawn whole.
void PreviewPicture(benchmark::State &state) {
  fogrender::EditorSession session(textureModule(), "");
  const std::function<bool()> never = [] { return false; };
  for (auto _ : state) {
    session.preview().request();
    benchmark::DoNotOptimize(session.preview().draw(never));
  }
}
BENCHMARK(PreviewPicture)->Unit(benchmark::kMillisecond);

} // namespace
