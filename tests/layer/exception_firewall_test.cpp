// No exception leaves the layer plug-in: a host callback that runs out of
// memory part-way through an export, a slot or a script function gives that
// entry's failure result, and the viewer goes on working with the layer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "entry_points.h"
#include "fog_layer.h"
#include "script_function_lookup.h"
#include "script_functions.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_scene_fixture.h"

namespace {

// A scene and a script-call context whose every operation throws, as a host
// callback does when an allocation inside it fails.
[[noreturn]] void outOfMemory() {
  throw std::bad_alloc();
}

const SceneOps kThrowingSceneOps = {
    [](Scene *, void *, void *, ErrorReport *) { outOfMemory(); },
    [](Scene *) -> UikPart * { outOfMemory(); },
    [](Scene *, double *, double *, int32_t *, void *, void *) { outOfMemory(); },
    [](Scene *, int32_t *, int32_t *) { outOfMemory(); },
    [](Scene *, int32_t, double *, double *, double *) { outOfMemory(); },
    [](Scene *, double *, double *, double *, double *, double *, double *) { outOfMemory(); },
};

const LayerContextOps kThrowingContextOps = {
    [](LayerContext *, const char *) -> FeatureLayer * { outOfMemory(); },
    [](LayerContext *, int32_t, char **, FeatureLayerConstructor, ErrorReport *) -> FeatureLayer * {
      outOfMemory();
    },
};

class ExceptionFirewallTest : public ViewerSceneTest {
 protected:
  void SetUp() override {
    ViewerSceneTest::SetUp();
    savedSearchPath = viewerhost::resourceSearchPath();
    viewerhost::setResourceSearchPath({FOG_LAYER_RESOURCES});
    fogLayer_resetScript(nullptr);
    ASSERT_NE(fogvlLayerInterfaceInit(), nullptr);
  }
  void TearDown() override {
    viewerhost::setCurrentScene(scene);
    viewerhost::setResourceSearchPath(savedSearchPath);
    fogLayer_resetScript(nullptr);
    ViewerSceneTest::TearDown();
  }

  std::vector<std::string> savedSearchPath;
  Scene throwingScene{&kThrowingSceneOps};
  LayerContext throwingContext{&kThrowingContextOps};
};

TEST_F(ExceptionFirewallTest, AThrowingHostCallbackGivesTheEntrysFailureResult) {
  char *arguments[] = {const_cast<char *>("valley.fog"), nullptr};
  const struct {
    const char *what;
    // Runs the entry against the throwing host; true when it gave the
    // failure result its contract names.
    std::function<bool(FeatureLayer *)> failsAsDocumented;
  } cases[] = {
      {"draw",
       [this](FeatureLayer *layer) {
         return layer->methods->draw(layer, 0, 0, 0, nullptr, 0, 0, nullptr) == 0;
       }},
      {"secondDraw",
       [this](FeatureLayer *layer) {
         return layer->methods->secondDraw(layer, 0, 0, 0, nullptr, 0, 0, nullptr) == 0;
       }},
      {"menuGet",
       [this](FeatureLayer *layer) {
         viewerhost::setCurrentScene(&throwingScene);
         return layer->methods->menuGet(layer) == nullptr;
       }},
      {"fogsetfogproperties",
       [this](FeatureLayer *layer) {
         const char *strings[] = {"0.2", "9", "60", "10", "0.5", "0.5", "0.5", "1"};
         return scriptFunction("fogsetfogproperties")(
                    nullptr, layer, 8, const_cast<char **>(strings), nullptr) == nullptr;
       }},
      {"fogshowfogproperties",
       [this](FeatureLayer *) {
         return scriptFunction("fogshowfogproperties")(nullptr, &throwingContext, 0, nullptr,
                                                       nullptr) == nullptr;
       }},
      {"FOGShowFogProperties",
       [this](FeatureLayer *) {
         return FOGShowFogProperties(nullptr, &throwingContext, 0, nullptr, nullptr) == nullptr;
       }},
      {"fogcreatemodellayer",
       [this](FeatureLayer *) {
         char *strings[] = {const_cast<char *>("new.fog"), nullptr};
         return scriptFunction("fogcreatemodellayer")(nullptr, &throwingContext, 1, strings,
                                                      nullptr) == nullptr;
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FeatureLayer *layer = fogvlLayerCreate(hostLayer(), 0, 1, arguments);
    ASSERT_NE(layer, nullptr);
    Scene *ownScene = fogLayerOf(layer)->scene;
    fogLayerOf(layer)->scene = &throwingScene;
    EXPECT_TRUE(c.failsAsDocumented(layer));

    // The viewer goes on: the layer works on its own scene again, and a new
    // layer is made, listed and closed.
    fogLayerOf(layer)->scene = ownScene;
    viewerhost::setCurrentScene(scene);
    EXPECT_NE(layer->methods->menuGet(layer), nullptr);
    char *label = layer->methods->labelGet(layer);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label, "valley");
    hmsc_HeapFree(label);
    EXPECT_EQ(layer->methods->close(layer), 0);
    FeatureLayer *next = fogvlLayerCreate(hostLayer(), 0, 1, arguments);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->methods->close(next), 0);
  }
  EXPECT_EQ(blocksLeft(), 0);
  EXPECT_TRUE(viewerhost::errorLog().empty());
}

} // namespace
