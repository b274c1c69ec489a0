// The layer slots for the viewer's stack and scripts: the slot table, file
// name, command line, label, menu, popup, and what close releases.
#include "layer_methods.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attribute_tags.h"
#include "entry_points.h"
#include "fog_draw.h"
#include "fog_file.h"
#include "fog_layer.h"
#include "layer_create.h"
#include "script_function_lookup.h"
#include "script_functions.h"
#include "stack_icon.h"
#include "temp_dir.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_scene_fixture.h"

namespace {

// Points the resource search path at the plug-in's resources for each test and gives each test its
// own temporary directory for files.
class LayerMethodsTest : public ViewerSceneTest {
 protected:
  void SetUp() override {
    ViewerSceneTest::SetUp();
    // The old search path is saved so TearDown hands the next test what it had before.
    savedSearchPath = viewerhost::resourceSearchPath();
    viewerhost::setResourceSearchPath({FOG_LAYER_RESOURCES});
    // TempDir is checked here so each test can write into it without checking again.
    ASSERT_TRUE(dir.ok());
  }
  void TearDown() override {
    viewerhost::setResourceSearchPath(savedSearchPath);
    ViewerSceneTest::TearDown();
  }

  // A layer made with these argument strings; the first names its file.
  FeatureLayer *create(std::vector<const char *> strings) {
    if (strings.empty()) strings.push_back(nullptr);
    // The count is 0 for a lone null (create({}) or create({nullptr})), otherwise the number of
    // strings. {"a.fog", "b"} gives count 2, and a file name alone gives count 1, so the name is
    // also an argument string.
    const int32_t count =
        strings.size() == 1 && strings[0] == nullptr ? 0 : static_cast<int32_t>(strings.size());
    FeatureLayer *layer =
        fogvlLayerCreate(hostLayer(), 0, count, const_cast<char **>(strings.data()));
    // EXPECT rather than ASSERT because the helper returns a value; a failure is still reported.
    EXPECT_NE(layer, nullptr);
    return layer;
  }

  // Closes through the slot table, as the viewer does.
  static int32_t close(FeatureLayer *layer) { return layer->methods->close(layer); }

  std::vector<std::string> savedSearchPath;
  TempDir dir;
};

// The slots the other tests here and elsewhere do not reach through the
// table: each called as the viewer calls it, and the host's own slots left
// as the viewer filled them.
TEST_F(LayerMethodsTest, SlotsReachedThroughTheTableDoTheirJobs) {
  const std::string path = dir.file("valley.fog");
  FeatureLayer *layer = create({path.c_str()});
  // A plain host layer supplies the host's own slot functions to compare against.
  FeatureLayer *plain = scape_FeatureLayerCreate();
  ASSERT_NE(plain, nullptr);
  const FeatureLayerMethods &m = *layer->methods;
  const FeatureLayerMethods &host = *plain->methods;

  EXPECT_STREQ(m.typeNameGet(), "Mist");
  // Same pointer as the exported function: the type name is one constant.
  EXPECT_EQ(m.typeNameGet(), fogvlLayerGetTypeName());
  EXPECT_EQ(m.extListGetA(), nullptr);
  EXPECT_EQ(m.extListGetB(), nullptr);
  EXPECT_EQ(m.reserved14, nullptr);

  // What attributesSet stores, attributesGet and the save slot hand out.
  m.attributesSet(layer, nullptr, FOG_ATTRIBUTE_DENSITY, 0.25, FOG_ATTRIBUTE_PLANE_COUNT, 9,
                  FOG_ATTRIBUTE_END);
  // Attributes go in as tag/value pairs ended by FOG_ATTRIBUTE_END; attributesGet takes pointers
  // in place of values.
  double density = 0.0;
  int32_t planes = 0;
  EXPECT_EQ(m.attributesGet(layer, nullptr, FOG_ATTRIBUTE_DENSITY, &density,
                            FOG_ATTRIBUTE_PLANE_COUNT, &planes, FOG_ATTRIBUTE_END),
            0);
  EXPECT_EQ(density, 0.25);
  EXPECT_EQ(planes, 9);
  EXPECT_EQ(m.save(layer), 0);
  const std::string saved = TempDir::read(path);
  // Save writes to the layer's file, here path. Density and then plane count appear on consecutive
  // lines with six decimals, the plane count 9 as a real number.
  EXPECT_NE(saved.find("0.250000\n9.000000\n"), std::string::npos) << saved;

  // The Mist layer keeps the host's own slots for select, bounds, refresh, time step and pick.
  EXPECT_EQ(m.hostSelect, host.hostSelect);
  EXPECT_EQ(m.hostBoundsGet, host.hostBoundsGet);
  EXPECT_EQ(m.hostRefresh, host.hostRefresh);
  EXPECT_EQ(m.hostTimeStep, host.hostTimeStep);
  EXPECT_EQ(m.hostPick, host.hostPick);
  // The plain layer is freed so the final block count covers only what the Mist layer left.
  scape_FeatureLayerFree(plain);
  EXPECT_EQ(close(layer), 0);
  EXPECT_EQ(blocksLeft(), 0);
}

TEST_F(LayerMethodsTest, FileNameGetHandsOutAFreshCopy) {
  FeatureLayer *named = create({"/data/valley.fog"});
  // Each call hands out a new heap copy that the caller frees with hmsc_HeapFree.
  char *first = named->methods->fileNameGet(named);
  char *second = named->methods->fileNameGet(named);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "/data/valley.fog");
  EXPECT_NE(first, second);
  EXPECT_NE(first, fogLayerOf(named)->fileName);
  // Both frees succeed, so the two calls gave two distinct blocks.
  EXPECT_EQ(hmsc_HeapFree(first), 0);
  EXPECT_EQ(hmsc_HeapFree(second), 0);

  // With no file name, fileNameGet gives null and allocates nothing.
  FeatureLayer *unnamed = create({});
  EXPECT_EQ(unnamed->methods->fileNameGet(unnamed), nullptr);
  EXPECT_EQ(close(named), 0);
  EXPECT_EQ(close(unnamed), 0);
  EXPECT_EQ(blocksLeft(), 0);
}

TEST_F(LayerMethodsTest, ScriptCommandLineListsEveryArgumentString) {
  const struct {
    const char *what;
    std::vector<const char *> strings;
    int32_t count; // -1: as many as strings
    const char *line;
  } cases[] = {
      {"no argument strings, a file name", {"valley.fog"}, 0, "\tADDFEATURELAYER \"Mist\" ;\n"},
      {"one", {"valley.fog"}, -1, "\tADDFEATURELAYER \"Mist\" \"valley.fog\" ;\n"},
      {"two",
       {"/data/valley.fog", "second"},
       -1,
       "\tADDFEATURELAYER \"Mist\" \"/data/valley.fog\" \"second\" ;\n"},
      {"a null entry", {"a.fog", nullptr}, -1, "\tADDFEATURELAYER \"Mist\" \"a.fog\" \"\" ;\n"},
      // Every name the line can carry is kept byte for byte.
      {"blanks, a tab, '#', ';' and UTF-8",
       {"my fog;\t#1 \xC3\xA9t\xC3\xA9.fog"},
       -1,
       "\tADDFEATURELAYER \"Mist\" \"my fog;\t#1 \xC3\xA9t\xC3\xA9.fog\" ;\n"},
      // A quote or a line break would let the name end the text or the
      // command and add commands of its own: no command is written.
      {"a double quote",
       {"a\" ; RENDER \"victim.txt"},
       -1,
       "\t# a Mist layer is left out: its file name holds a double quote or a control character, "
       "which a command line cannot carry\n"},
      {"a line break in a later argument",
       {"a.fog", "x\nRENDER \"victim.txt\" ;"},
       -1,
       "\t# a Mist layer is left out: its file name holds a double quote or a control character, "
       "which a command line cannot carry\n"},
  };
  // One file is reused for all cases; mode "w" empties it on each open.
  const std::string path = dir.file("session.cmd");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A count of -1 stands for the number of strings in the case.
    const int32_t count = c.count < 0 ? static_cast<int32_t>(c.strings.size()) : c.count;
    FeatureLayer *layer =
        fogvlLayerCreate(hostLayer(), 0, count, const_cast<char **>(c.strings.data()));
    ASSERT_NE(layer, nullptr);
    HfioFile *file = hfio_Open(path.c_str(), "w", nullptr);
    ASSERT_NE(file, nullptr);
    layer->methods->scriptCommandWrite(layer, file);
    // A null file is tolerated and adds nothing: the file holds exactly the one line from the call
    // above.
    layer->methods->scriptCommandWrite(layer, nullptr);
    ASSERT_EQ(hfio_Close(file, nullptr), 0);
    // The whole file is compared: a tab-indented command ending in " ;\n", with a null entry
    // written as "". When an argument holds a quote or a line break, a comment line is written
    // instead, and this applies to later arguments too.
    EXPECT_EQ(TempDir::read(path), c.line);
    EXPECT_EQ(close(layer), 0);
  }
  EXPECT_EQ(blocksLeft(), 0);
}

TEST_F(LayerMethodsTest, LabelIsTheNamePartOfTheFileCutToItsBuffer) {
  // A name of 10000 characters yields a label cut to 255 characters, without the directory and
  // extension.
  const std::string longPath = "/data/" + std::string(10000, 'n') + ".fog";
  const struct {
    const char *what;
    const char *path;
    std::string label;
  } cases[] = {
      {"path", "/data/valley.fog", "valley"},
      {"bare name", "valley.fog", "valley"},
      {"no file name", nullptr, "Mist"},
      {"10000-character name", longPath.c_str(), std::string(255, 'n')},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FeatureLayer *layer = create({c.path});
    // The label drops the directory and extension: "/data/valley.fog" gives "valley". With no file
    // name the label is "Mist".
    char *label = layer->methods->labelGet(layer);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label), c.label);
    // The label is a heap block the caller frees.
    EXPECT_EQ(hmsc_HeapFree(label), 0);
    EXPECT_EQ(close(layer), 0);
  }
  EXPECT_EQ(blocksLeft(), 0);
}

TEST_F(LayerMethodsTest, MenuAndPopupComeFromThePluginScript) {
  FeatureLayer *layer = create({"valley.fog"});
  // Resetting to null drops the parsed script; with none, menuGet gives null.
  fogLayer_resetScript(nullptr);
  EXPECT_EQ(layer->methods->menuGet(layer), nullptr);

  ASSERT_NE(fogvlLayerInterfaceInit(), nullptr);
  // Once the script is parsed, menuGet works even with a null layer.
  UikPart *menu = layer->methods->menuGet(nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(viewerhost::itemLabels(menu),
            (std::vector<std::string>{"New Mist Layer...", "Properties..."}));

  // The viewer's current scene decides, not the layer's.
  viewerhost::setCurrentScene(nullptr);
  EXPECT_EQ(layer->methods->menuGet(layer), nullptr);
  viewerhost::setCurrentScene(scene);

  const char *name = nullptr;
  UikScript *script = nullptr;
  // popupGet fills the name and script through out-pointers; a null out-pointer is skipped, as the
  // calls below check.
  layer->methods->popupGet(layer, &name, &script);
  EXPECT_STREQ(name, "vlfog_stacker_popup");
  EXPECT_EQ(script, fogLayer_script());
  const char *again = nullptr;
  layer->methods->popupGet(layer, &again, nullptr);
  // Pointer equality shows popupGet hands out one constant name, not a copy.
  EXPECT_EQ(again, name); // one constant, not a copy
  layer->methods->popupGet(layer, nullptr, nullptr);
  EXPECT_EQ(close(layer), 0);
  // None of the calls above logged an error.
  EXPECT_TRUE(viewerhost::errorLog().empty());
}

// Close frees the layer's frame copy whether it is on display or hidden, and
// leaves nothing of the layer on the heap.
TEST_F(LayerMethodsTest, CloseReleasesTheFrameCopyTheHostLayerAndTheRecord) {
  // The interface is initialised first so the show and hide functions can be looked up by name.
  ASSERT_NE(fogvlLayerInterfaceInit(), nullptr);
  ScriptFunction show = scriptFunction("fogshowfogproperties");
  ScriptFunction hide = scriptFunction("foghidefogproperties");
  ASSERT_NE(show, nullptr);
  ASSERT_NE(hide, nullptr);

  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden frame" : "frame on display");
    // Counters are reset each pass so frees == 1 counts only this layer's frame copy.
    viewerhost::resetPartCounts();
    const int copiesBefore = viewerhost::liveCopies();
    FeatureLayer *layer = create({"valley.fog", "second"});
    // The layer must be on the stack for show to find it through the scene's layer context.
    ASSERT_TRUE(viewerhost::addLayer(scene, layer));
    show(nullptr, viewerhost::sceneLayerContext(scene), 0, nullptr, nullptr);
    ASSERT_NE(viewerhost::findDisplayedFrame("fogpropertiesframe", layer), nullptr);
    // Hide takes the layer itself as its context; show took the scene's context.
    if (hidden) hide(nullptr, layer, 0, nullptr, nullptr);

    EXPECT_EQ(close(layer), 0);
    // Exactly one free happens whether the copy was displayed or hidden at close.
    EXPECT_EQ(viewerhost::partCounts("fogpropertiesframe").frees, 1);
    EXPECT_EQ(viewerhost::liveCopies(), copiesBefore);
    EXPECT_EQ(viewerhost::findDisplayedFrame("fogpropertiesframe"), nullptr);
    // Close also takes the layer off the scene's stack.
    EXPECT_TRUE(viewerhost::layerStack(scene).empty());
  }
  // No question was asked, since these layers were never modified.
  EXPECT_TRUE(viewerhost::questionsAsked().empty());
  EXPECT_EQ(viewerhost::heapInvalidFrees(), 0u);
  EXPECT_EQ(blocksLeft(), 0);
}

} // namespace
