// Error reports of failing host operations: a report the plug-in makes for
// itself is shown once and never left behind; the caller's report, when the
// host gives one, receives the error instead.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas_control.h"
#include "entry_points.h"
#include "fog_layer.h"
#include "script_function_lookup.h"
#include "script_functions.h"
#include "temp_dir.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_scene_fixture.h"

namespace {

// Looks the script function up by name and calls it with a null first argument, the given context,
// the string count and the strings; no null terminator is appended. When the lookup fails, the
// test failure is recorded and null is returned without calling anything.
HstrStringList *callScript(const char *name, void *context, std::vector<const char *> strings,
                           ErrorReport *error) {
  ScriptFunction function = scriptFunction(name);
  EXPECT_NE(function, nullptr) << name;
  if (function == nullptr) return nullptr;
  return function(nullptr, context, static_cast<int32_t>(strings.size()),
                  const_cast<char **>(strings.data()), error);
}

// Saves the resource search path before each test and restores it afterwards, then drops the
// parsed script so the next test parses again.
class ErrorReportsTest : public ViewerSceneTest {
 protected:
  void SetUp() override {
    ViewerSceneTest::SetUp();
    ASSERT_TRUE(dir.ok());
    savedSearchPath = viewerhost::resourceSearchPath();
  }
  void TearDown() override {
    viewerhost::setResourceSearchPath(savedSearchPath);
    fogLayer_resetScript(nullptr);
    ViewerSceneTest::TearDown();
  }

  // Each case: the shipped script parsed afresh, a new Mist layer on top of
  // the stack, nothing shown yet.
  void prepare() {
    // The search path is set before the reset and parse because the init export keeps its first
    // successful parse.
    viewerhost::setResourceSearchPath({FOG_LAYER_RESOURCES});
    fogLayer_resetScript(nullptr);
    ASSERT_NE(fogvlLayerInterfaceInit(), nullptr);
    layer = fogvlLayerCreate(hostLayer(), 0, 1, const_cast<char **>(kArguments));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(viewerhost::addLayer(scene, layer));
    fog = fogLayerOf(layer);
    // Cleared last, so only what a case's drive shows counts toward the one-message check.
    viewerhost::clearErrorLog();
  }
  void finish() {
    // Resets the heap failure setting a case may have left, so the removal and close below run
    // normally.
    viewerhost::heapFailAllocation(0);
    // Null here when a case has already closed the layer itself.
    if (layer != nullptr) {
      viewerhost::removeLayer(layer);
      layer->methods->close(layer);
      layer = nullptr;
    }
  }

  // The UI script parsed again from a file holding only the stack popup:
  // no frame and no menu to be found.
  void parsePopupOnlyScript() {
    dir.write("vlfog.uis",
              "popup vlfog_stacker_popup \"Mist\"\n"
              "  item \"Delete\" calls deletelayer\n"
              "end\n");
    viewerhost::setResourceSearchPath({dir.path().string()});
    // Without this reset the init export would return the script already parsed, and the
    // popup-only file would never be read.
    fogLayer_resetScript(nullptr);
    ASSERT_NE(fogvlLayerInterfaceInit(), nullptr);
  }

  static constexpr const char *kArguments[] = {"valley.fog", nullptr};
  std::vector<std::string> savedSearchPath;
  TempDir dir;
  FeatureLayer *layer = nullptr;
  FogLayer *fog = nullptr;
};

TEST_F(ErrorReportsTest, AFailureWithoutTheCallersReportIsShownOnceAndNotKept) {
  // Its ops are copied from the layer's own scene further down; the viewer has never been given
  // this scene, so a redraw of it fails.
  Scene unknownScene{nullptr};
  const struct {
    const char *what;
    const char *shown; // part of the message the viewer shows
    std::function<void()> drive;
  } cases[] = {
      {"a new layer the heap cannot hold", "createModelLayer",
       [this] {
         viewerhost::heapFailAllocation(1);
         callScript("fogcreatemodellayer", viewerhost::sceneLayerContext(scene), {"new.fog"},
                    nullptr);
       }},
      {"the menu missing from the script", "vlfogmenu",
       [this] {
         parsePopupOnlyScript();
         EXPECT_EQ(layer->methods->menuGet(layer), nullptr);
       }},
      {"the properties frame missing from the script", "fogpropertiesframe",
       [this] {
         parsePopupOnlyScript();
         callScript("fogshowfogproperties", viewerhost::sceneLayerContext(scene), {}, nullptr);
         EXPECT_EQ(fog->propertiesShown, 0);
       }},
      {"hiding a part that is no frame", "uik_FrameRemove",
       [this] {
         // A scene part that is no frame makes the frame removal fail; the pointer is cleared
         // afterwards so the close in finish does not free it.
         fog->propertiesShown = 1;
         fog->propertiesFrame = viewerhost::scenePart(scene);
         callScript("foghidefogproperties", layer, {}, nullptr);
         fog->propertiesFrame = nullptr;
       }},
      {"a redraw of a scene the viewer does not know", "sceneRedraw",
       [this, &unknownScene] {
         unknownScene.ops = fog->scene->ops;
         Scene *own = fog->scene;
         fog->scene = &unknownScene;
         callScript("fogsetfogproperties", layer,
                    {"0.2", "15", "60", "10", "0.6", "0.6", "0.6", "1"}, nullptr);
         fog->scene = own;
         // The new density is kept even though the redraw failed.
         EXPECT_EQ(fog->density, 0.2);
       }},
      {"a getter's list the heap cannot hold", "hstr_",
       [this] {
         viewerhost::heapFailAllocation(1);
         EXPECT_EQ(callScript("foggetfogdensity", layer, {}, nullptr), nullptr);
       }},
      {"closing with a frame that is not the layer's copy", "uik_PartFree",
       [this] {
         // The layer is taken off the stack and closed here, and then nulled so finish neither
         // removes nor closes it again.
         ASSERT_TRUE(viewerhost::removeLayer(layer));
         fog->propertiesFrame = viewerhost::scenePart(scene);
         EXPECT_EQ(layer->methods->close(layer), 0);
         layer = nullptr;
       }},
      {"the stack icon's bitmap missing", "fog.bmp",
       [this] {
         viewerhost::setResourceSearchPath({dir.path().string()});
         UikDisplay *display = viewerhost::createDisplay();
         UikCanvas *canvas = viewerhost::createScreenCanvas(display, 200, 48);
         // The caller's report is passed but stays empty: the missing bitmap is shown instead, and
         // an icon is still returned.
         ErrorReport callers = nullptr;
         EXPECT_NE(layer->methods->stackIconGet(layer, canvas, 200, &callers), nullptr);
         EXPECT_EQ(callers, nullptr);
         viewerhost::destroyDisplay(display);
         // The canvas went with the destroyed display, so the layer must not keep it.
         fog->iconCanvas = nullptr;
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    // An unchanged pending count afterwards shows that the report was shown and released, not left
    // behind.
    const std::size_t pendingBefore = viewerhost::errorReportsPending();
    c.drive();
    const std::vector<std::string> shown = viewerhost::errorLog();
    // Exactly one message is shown for each failure, and it names the failing operation or
    // resource.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(c.shown), std::string::npos) << shown[0];
    EXPECT_EQ(viewerhost::errorReportsPending(), pendingBefore);
    finish();
  }
}

TEST_F(ErrorReportsTest, TheCallersReportReceivesTheFailureAndNothingIsShown) {
  const struct {
    const char *what;
    std::function<void(ErrorReport *)> drive;
  } cases[] = {
      {"a new layer the heap cannot hold",
       [this](ErrorReport *error) {
         viewerhost::heapFailAllocation(1);
         callScript("fogcreatemodellayer", viewerhost::sceneLayerContext(scene), {"new.fog"},
                    error);
       }},
      {"raising a layer that is in no stack",
       [this](ErrorReport *error) {
         // A layer outside any stack makes raisetotop fail. It is added back so that finish can
         // remove it again.
         ASSERT_TRUE(viewerhost::removeLayer(layer));
         callScript("raisetotop", layer, {}, error);
         ASSERT_TRUE(viewerhost::addLayer(scene, layer));
       }},
      {"the properties frame missing from the script",
       [this](ErrorReport *error) {
         parsePopupOnlyScript();
         callScript("fogshowfogproperties", viewerhost::sceneLayerContext(scene), {}, error);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    const std::size_t pendingBefore = viewerhost::errorReportsPending();
    // Starts empty so the check below proves that the failure filled it.
    ErrorReport error = nullptr;
    c.drive(&error);
    EXPECT_TRUE(viewerhost::errorLog().empty());
    ASSERT_NE(error, nullptr);
    // The caller shows it: the one report the failure made.
    hvis_ProcessErrorReport(&error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(viewerhost::errorLog().size(), 1u);
    EXPECT_EQ(viewerhost::errorReportsPending(), pendingBefore);
    finish();
  }
}

} // namespace
