// Creating a Mist layer: the default slab from the scene, the new layer's
// fields, the argument copies, and what creation leaves on the host heap,
// also when the heap runs out part-way.
#include "layer_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "default_slab_cases.h"
#include "fog_layer.h"
#include "viewer_scene_fixture.h"

namespace {

// Builds on ViewerSceneTest, from which the tests use scene, hostLayer() and blocksLeft(). The
// helper create() is the one path by which these tests make layers.
class LayerCreateTest : public ViewerSceneTest {
 protected:
  // The vector's storage becomes the argv-style array. The count travels separately so it can
  // differ from the vector's size: count 0 with one file name still names the file.
  FeatureLayer *create(std::vector<const char *> arguments, int32_t count,
                       int32_t hostArgument = 0) {
    // An empty vector's data() may be null. Padding with nullptr always hands creation an array
    // whose first entry exists and is null, which is the no-file-name case.
    if (arguments.empty()) arguments.push_back(nullptr);
    // const_cast is needed only because the entry point takes char **.
    // FileNameAndArgumentStringsAreCopied checks that creation keeps copies rather than these
    // literal pointers.
    return fogvlLayerCreate(hostLayer(), hostArgument, count,
                            const_cast<char **>(arguments.data()));
  }
};

TEST_F(LayerCreateTest, DefaultSlabFollowsTheSceneElevationRange) {
  // Each shared case sets the scene's elevation range and expects a given bottom and top for the
  // layer's default slab.
  for (const DefaultSlabCase &c : kDefaultSlabCases) {
    SCOPED_TRACE(c.what);
    // The range is set before create() because creation reads the slab from the scene.
    viewerhost::setElevationRange(scene, c.lower, c.upper);
    FeatureLayer *layer = create({"slab.fog"}, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(fogLayerOf(layer)->bottomElevation, c.bottom);
    EXPECT_EQ(fogLayerOf(layer)->topElevation, c.top);
    // Releasing inside the loop means each case starts from a heap holding no layer.
    EXPECT_EQ(fogLayer_release(layer), 0);
  }
}

TEST_F(LayerCreateTest, NewLayerHasTheDefaultsAndTheSceneRectangle) {
  // The order is xMin, xMax, yMin, yMax. The asserts below map -5 to xMin, 250 to xMax, 10 to yMin
  // and 300 to yMax.
  viewerhost::setGroundExtents(scene, -5.0, 250.0, 10.0, 300.0);
  // hostArgument 42 must come back unchanged in fog.hostArgument.
  FeatureLayer *layer = create({"valley.fog"}, 0, 42);
  ASSERT_NE(layer, nullptr);
  const FogLayer &fog = *fogLayerOf(layer);

  EXPECT_EQ(fog.scene, scene);
  EXPECT_EQ(fog.hostLayer, hostLayer());
  EXPECT_EQ(fog.hostArgument, 42);
  EXPECT_EQ(fog.uiRoot, uik_GetTheRoot());
  EXPECT_EQ(fog.xMin, -5.0);
  EXPECT_EQ(fog.xMax, 250.0);
  EXPECT_EQ(fog.yMin, 10.0);
  EXPECT_EQ(fog.yMax, 300.0);
  // Exact double equality holds because the defaults are compared against the very same literals.
  EXPECT_EQ(fog.density, 0.1);
  EXPECT_EQ(fog.red, 0.6);
  EXPECT_EQ(fog.green, 0.6);
  EXPECT_EQ(fog.blue, 0.6);
  EXPECT_EQ(fog.planeCount, 15.0);
  EXPECT_EQ(fog.visible, 1);
  // A fresh layer is unmodified and has no properties frame and no icon canvas yet.
  EXPECT_EQ(fog.modified, 0);
  EXPECT_EQ(fog.propertiesFrame, nullptr);
  EXPECT_EQ(fog.propertiesShown, 0);
  EXPECT_EQ(fog.iconCanvas, nullptr);
  EXPECT_EQ(fogLayer_release(layer), 0);
}

TEST_F(LayerCreateTest, FileNameAndArgumentStringsAreCopied) {
  struct Case {
    const char *what;
    std::vector<const char *> arguments;
    int32_t count;
    int32_t copiesKept;
  };
  // copiesKept is the expected argumentCount. A count of 0 or below keeps no argument copies, but
  // arguments[0] still gives the file name.
  const Case cases[] = {
      {"count 0 still names the file", {"valley.fog"}, 0, 0},
      {"count 2: path and a second string", {"/data/valley.fog", "second"}, 2, 2},
      {"no file name", {nullptr}, 0, 0},
      {"a null entry stays null", {"a.fog", nullptr, "c"}, 3, 3},
      {"a negative count makes no copies", {"a.fog"}, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FeatureLayer *layer = create(c.arguments, c.count);
    ASSERT_NE(layer, nullptr);
    const FogLayer &fog = *fogLayerOf(layer);

    // The file name comes from arguments[0] whatever the count is, even for count 0 or -1.
    if (c.arguments[0] == nullptr) {
      EXPECT_EQ(fog.fileName, nullptr);
    } else {
      ASSERT_NE(fog.fileName, nullptr);
      EXPECT_STREQ(fog.fileName, c.arguments[0]);
      // Pointer inequality proves the layer holds its own copy, not the caller's string.
      EXPECT_NE(fog.fileName, c.arguments[0]);
    }
    ASSERT_EQ(fog.argumentCount, c.copiesKept);
    // The arguments array is null exactly when no copies were kept.
    EXPECT_EQ(fog.arguments == nullptr, c.copiesKept == 0);
    for (int32_t i = 0; i < c.copiesKept; ++i) {
      // A null entry is kept as null in its slot rather than skipped, so indices stay aligned:
      // {"a.fog", nullptr, "c"} keeps 3 entries.
      if (c.arguments[i] == nullptr) {
        EXPECT_EQ(fog.arguments[i], nullptr) << i;
        continue;
      }
      ASSERT_NE(fog.arguments[i], nullptr) << i;
      EXPECT_STREQ(fog.arguments[i], c.arguments[i]) << i;
      EXPECT_NE(fog.arguments[i], c.arguments[i]) << i;
    }
    EXPECT_EQ(fogLayer_release(layer), 0);
    // Zero blocks after release shows that every copy made above was freed.
    EXPECT_EQ(blocksLeft(), 0);
  }
}

TEST_F(LayerCreateTest, ReleasingTheLayerFreesEverythingCreationMade) {
  FeatureLayer *layer = create({"/data/valley.fog", "second"}, 2);
  ASSERT_NE(layer, nullptr);
  // A live layer must show up in the block count, so the 0 after release is meaningful.
  EXPECT_GT(blocksLeft(), 0);
  EXPECT_EQ(fogLayer_release(layer), 0);
  EXPECT_EQ(blocksLeft(), 0);
  // Release freed nothing twice and nothing that did not come from the heap.
  EXPECT_EQ(viewerhost::heapInvalidFrees(), 0u);
}

// The heap's failure comes as a null block or, from a host whose allocator
// is C++, as an exception out of the host call.
TEST_F(LayerCreateTest, HeapFailureAtAnyStepGivesNullAndLeavesNothing) {
  // A reference run measures how many heap blocks one complete layer holds.
  FeatureLayer *reference = create({"/data/valley.fog", "second"}, 2);
  ASSERT_NE(reference, nullptr);
  // blocksOfALayer is a lower bound on the number of allocation steps, since each live block took
  // at least one allocation.
  const long blocksOfALayer = blocksLeft();
  ASSERT_EQ(fogLayer_release(reference), 0);

  // Invalid frees are counted from here on, so the reference run does not matter.
  const std::size_t invalidFreesBefore = viewerhost::heapInvalidFrees();
  for (const bool throwing : {false, true}) {
    SCOPED_TRACE(throwing ? "thrown" : "null");
    viewerhost::heapFailByThrowing(throwing);
    long failuresSeen = 0;
    // Step n makes the nth allocation fail. Steps grow until creation completes before reaching
    // the armed allocation.
    for (std::size_t step = 1;; ++step) {
      SCOPED_TRACE(step);
      viewerhost::heapFailAllocation(step);
      FeatureLayer *layer = create({"/data/valley.fog", "second"}, 2);
      // A failure still pending means creation never reached allocation number step.
      if (viewerhost::heapFailurePending()) {
        // Creation needed fewer allocations than `step`: every step is done.
        viewerhost::heapFailAllocation(0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(fogLayer_release(layer), 0);
        break;
      }
      ++failuresSeen;
      EXPECT_EQ(layer, nullptr);
      // Whatever creation allocated before the failing step must be freed again: nothing is left.
      EXPECT_EQ(blocksLeft(), 0);
      // This releases a layer that came back despite the failure, so its blocks do not skew the
      // next step's count.
      if (layer != nullptr) fogLayer_release(layer);
      // This bounds the loop if the armed failure is never left pending.
      ASSERT_LT(step, 100u);
    }
    // For example, if a layer holds 4 blocks, steps 1 to 4 must each have failed.
    EXPECT_GE(failuresSeen, blocksOfALayer);
  }
  EXPECT_EQ(viewerhost::heapInvalidFrees(), invalidFreesBefore);
}

TEST_F(LayerCreateTest, HostLayerWithoutASceneGivesNoLayer) {
  // This points at a fixture counter, not at a host layer that has a scene, so creation must
  // refuse it just as it refuses null.
  HostLayer *foreign = reinterpret_cast<HostLayer *>(&liveBlocksAtStart);
  char *arguments[] = {const_cast<char *>("valley.fog")};
  for (HostLayer *hostLayer : {static_cast<HostLayer *>(nullptr), foreign}) {
    EXPECT_EQ(fogvlLayerCreate(hostLayer, 0, 1, arguments), nullptr);
    // A refused creation leaves no block behind.
    EXPECT_EQ(blocksLeft(), 0);
  }
}

} // namespace
