// A plane count typed into the properties frame reaches the drawing as its
// integer part: "7.5" is stored and shown as 7.5 and draws seven planes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "entry_points.h"
#include "fog_layer.h"
#include "recording_gl/recording_gl.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_scene_fixture.h"

namespace {

class PropertiesPlanesTest : public ViewerSceneTest {
 protected:
  // The search path is emptied after the base teardown, so the fog layer's resource directory set
  // at the start of the test does not carry over into later tests.
  void TearDown() override {
    ViewerSceneTest::TearDown();
    viewerhost::setResourceSearchPath({});
  }
};

TEST_F(PropertiesPlanesTest, FractionalPlaneCountFromTheFrameDrawsItsIntegerPart) {
  viewerhost::setResourceSearchPath({FOG_LAYER_RESOURCES});
  fogLayer_resetScript(nullptr);
  ASSERT_NE(fogvlLayerInterfaceInit(), nullptr);
  // The slab checked below runs from 0 to 60, so its planes lie inside this 0..120 range.
  viewerhost::setElevationRange(scene, 0.0, 120.0);
  LayerContext *context = viewerhost::sceneLayerContext(scene);
  ErrorReport error = nullptr;
  UikPart *menu = uik_FindMenu(fogLayer_script(), "vlfogmenu", &error);
  ASSERT_TRUE(viewerhost::chooseItem(menu, "New Mist Layer...", context, {"valley.fog"}));
  // The layer just made through the menu is the first entry of the stack.
  FeatureLayer *layer = viewerhost::layerStack(scene).at(0).layer;
  ASSERT_TRUE(viewerhost::chooseItem(menu, "Properties...", context));
  UikPart *frame = viewerhost::findDisplayedFrame("fogpropertiesframe", layer);
  ASSERT_NE(frame, nullptr);

  ASSERT_TRUE(viewerhost::typeIntoField(frame, "planes", "7.5"));
  ASSERT_TRUE(viewerhost::pressButton(frame, "apply"));
  // Opening Properties again makes the frame show the stored value, so the field text and
  // planeCount both keep the fraction.
  ASSERT_TRUE(viewerhost::chooseItem(menu, "Properties...", context));
  EXPECT_EQ(viewerhost::fieldText(frame, "planes"), "7.5");
  EXPECT_EQ(fogLayerOf(layer)->planeCount, 7.5);

  // The eye above the slab (0..60): planes only, no tint.
  recordinggl::clear();
  const ViewPoint eye{0.0, 0.0, 500.0};
  layer->methods->draw(layer, 0.0, 0.0, 0.0, &eye, 0.0, 0.0, nullptr);
  std::vector<double> elevations;
  for (const recordinggl::Call &call : recordinggl::calls())
    if (call.name == "glVertex3d") elevations.push_back(call.args.at(2));
  // Each plane gives four glVertex3d calls, so 7.5 planes give 7 x 4 = 28 vertices: the count is
  // truncated to 7, not rounded to 8.
  ASSERT_EQ(elevations.size(), 7u * 4u);
  // Each plane is flat, so 28 vertices share seven heights.
  EXPECT_EQ(std::set<double>(elevations.begin(), elevations.end()).size(), 7u);
  // The first plane is drawn at the slab's top (60) and the last at its base (0).
  EXPECT_EQ(elevations.front(), 60.0);
  EXPECT_EQ(elevations.back(), 0.0);
}

} // namespace
