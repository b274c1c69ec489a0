// The shared window layer under a virtual X server: the context it gives,
// the panels leaving the GL state as they found it, real key input reaching
// the program, the picture read back, and no display told as such.
#include "app_window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "temp_dir.h"
#include "virtual_display.h"

namespace {

// The GL state a frame's own drawing may rely on.
struct GlState {
  std::array<GLboolean, 6> enabled{};
  GLint matrixMode = 0;
  std::array<GLfloat, 16> projection{};
  GLint texture = 0;
  GLint blendSource = 0;
  GLint stencilFunction = 0;
  GLint unpackAlignment = 0;
  bool operator==(const GlState &) const = default;
};

GlState glState() {
  GlState s;
  const GLenum caps[] = {GL_BLEND,        GL_SCISSOR_TEST, GL_TEXTURE_2D,
                         GL_STENCIL_TEST, GL_DEPTH_TEST,   GL_CULL_FACE};
  for (std::size_t i = 0; i < std::size(caps); ++i) s.enabled[i] = glIsEnabled(caps[i]);
  glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
  glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
  glGetIntegerv(GL_STENCIL_FUNC, &s.stencilFunction);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
  return s;
}

// Clears to a colour, leaves an unusual state behind and shows one panel in
// the top left corner; remembers what it saw.
class Client : public fogwindow::FrameClient {
 public:
  void event(const SDL_Event &e, bool panelsWantIt) override {
    if (e.type == SDL_KEYDOWN && !panelsWantIt) keys.push_back(e.key.keysym.sym);
  }
  void frame(fogwindow::AppWindow &, double, int, int) override {
    atStart.push_back(glState());
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 7, 0, 5, -1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    left.push_back(glState());
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(120, 80));
    ImGui::Begin("panel");
    ImGui::Text("a panel");
    ImGui::End();
    glDisable(GL_STENCIL_TEST);
  }
  void drawn(fogwindow::AppWindow &window) override {
    if (wantPicture) picture = window.readBack();
  }

  std::vector<GlState> atStart, left;
  std::vector<SDL_Keycode> keys;
  bool wantPicture = false;
  fogwindow::RgbPicture picture;
};

// One server for the whole program: the window layer keeps its connection
// to the display until the process ends.
class AppWindowTest : public ::testing::Test {
 protected:
  VirtualDisplay &display = sharedVirtualDisplay();
};

TEST_F(AppWindowTest, GivesAStencilledContextAndPanelsThatRestoreTheState) {
  ASSERT_TRUE(display.ok());
  fogwindow::OpenFailure failure;
  auto window = fogwindow::AppWindow::open({"window layer test", 320, 200, false}, failure);
  ASSERT_NE(window, nullptr) << failure.reason;
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_EQ(stencil, 8);
  EXPECT_EQ(window->width(), 320);
  EXPECT_EQ(window->height(), 200);

  Client client;
  for (int i = 0; i < 3; ++i) window->runFrame(client);
  client.wantPicture = true;
  window->runFrame(client);

  // What the frame left (but the stencil test it turned off itself) is what
  // the next frame finds: the panels drawn in between changed nothing.
  ASSERT_EQ(client.atStart.size(), 4u);
  for (std::size_t i = 1; i < client.atStart.size(); ++i) {
    GlState expected = client.left[i - 1];
    expected.enabled[3] = GL_FALSE;
    EXPECT_TRUE(client.atStart[i] == expected) << "frame " << i;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const fogwindow::RgbPicture &p = client.picture;
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  const auto at = [&](int x, int y) { return p.pixels.data() + (y * p.width + x) * 3; };
  // Outside the panel: the clear colour; the panel's own pixels differ.
  EXPECT_EQ(at(300, 190)[0], 51);
  EXPECT_EQ(at(300, 190)[1], 102);
  EXPECT_EQ(at(300, 190)[2], 153);
  EXPECT_NE(at(60, 40)[2], 153);
}

TEST_F(AppWindowTest, RealKeyPressesReachTheProgram) {
  ASSERT_TRUE(display.ok());
  fogwindow::OpenFailure failure;
  auto window = fogwindow::AppWindow::open({"window key test", 200, 150, false}, failure);
  ASSERT_NE(window, nullptr) << failure.reason;
  Client client;
  window->runFrame(client);
  const std::string id = waitForWindow("window key test");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", id}));
  ASSERT_TRUE(xdotool({"key", "--delay", "20", "F12", "w"}));
  for (int i = 0; i < 50 && client.keys.size() < 2; ++i) window->runFrame(client);
  EXPECT_EQ(client.keys, (std::vector<SDL_Keycode>{SDLK_F12, SDLK_w}));
}

TEST(AppWindowWithoutDisplay, SaysThereIsNoDisplay) {
  const char *old = std::getenv("DISPLAY");
  const std::string kept = old != nullptr ? old : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  fogwindow::OpenFailure failure;
  auto window = fogwindow::AppWindow::open({"nowhere", 100, 100, false}, failure);
  if (old != nullptr) setenv("DISPLAY", kept.c_str(), 1);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(failure.kind, fogwindow::OpenFailure::Kind::NoDisplay);
  EXPECT_FALSE(failure.reason.empty());
}

TEST(PictureFiles, NumberedNamesSkipTakenOnesAndPicturesAreWrittenWhole) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string folder = dir.path().string();
  EXPECT_EQ(fogwindow::freeNumberedName(folder, "shot", ".png"), dir.file("shot_001.png"));
  dir.write("shot_001.png", "taken");
  std::filesystem::create_symlink("nowhere", dir.file("shot_002.png"));
  EXPECT_EQ(fogwindow::freeNumberedName(folder, "shot", ".png"), dir.file("shot_003.png"));

  fogwindow::RgbPicture picture{2, 1, {255, 0, 0, 0, 0, 255}};
  std::string error;
  ASSERT_TRUE(fogwindow::writePicturePng(dir.file("p.png"), picture, error)) << error;
  EXPECT_EQ(TempDir::read(dir.file("p.png")).substr(1, 3), "PNG");
  // A folder in the way is refused with the name, and nothing is left.
  std::filesystem::create_directory(dir.file("in_the_way.png"));
  EXPECT_FALSE(fogwindow::writePicturePng(dir.file("in_the_way.png"), picture, error));
  EXPECT_NE(error.find("in_the_way.png"), std::string::npos) << error;
}

} // namespace
