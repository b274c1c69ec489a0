// fogrender's material editor window under a virtual X server, driven with
// real X input: the swatch and the module's preview on screen are the
// pictures the headless commands write, a typed value changes the swatch to
// exactly the headless swatch of the new material, refused text changes
// nothing, Save writes what "scene -m" reads back, and closing with changes
// asks first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

#include "editor_layout.h"
#include "png_read.h"
#include "subprocess.h"
#include "temp_dir.h"
#include "virtual_display.h"

namespace {

using namespace fogrender::layout;
using std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);

// Where `picture` lies in `screen`, pixel for pixel; none when nowhere.
std::optional<std::pair<int, int>> findIn(const PngRgb &screen, const PngRgb &picture) {
  if (!screen.ok() || !picture.ok()) return std::nullopt;
  for (int y = 0; y + picture.height <= screen.height; ++y) {
    for (int x = 0; x + picture.width <= screen.width; ++x) {
      bool same = true;
      for (int row = 0; row < picture.height && same; ++row) {
        const uint8_t *a = &screen.pixels[(size_t(y + row) * screen.width + x) * 3];
        const uint8_t *b = &picture.pixels[size_t(row) * picture.width * 3];
        same = std::equal(b, b + size_t(picture.width) * 3, a);
      }
      if (same) return std::make_pair(x, y);
    }
  }
  return std::nullopt;
}

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok());
    ASSERT_TRUE(dir_.ok());
  }

  // Runs fogrender to its end in the test's folder; the picture it wrote.
  PngRgb headless(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), FOG_RENDER_PROGRAM);
    arguments.push_back("-o");
    arguments.push_back("headless.png");
    const ProcessResult result = runProcess(arguments, dir_.path().string());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return readPngRgb(dir_.file("headless.png"));
  }

  // Starts the editor and waits for its window.
  void startEditor(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), {FOG_RENDER_PROGRAM, "edit"});
    editor_ = std::make_unique<Subprocess>(arguments, dir_.path().string());
    window_ = waitForWindow("fogrender edit");
    ASSERT_FALSE(window_.empty());
    // Keys go where the X server's focus is, as a user's keys do.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window_}));
  }

  PngRgb screenshot() {
    const std::string path = dir_.file("screen.png");
    const std::string command = "import -window " + window_ + " " + path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return readPngRgb(path);
  }

  // Waits until `picture` shows in the window; its place.
  std::optional<std::pair<int, int>> waitToSee(const PngRgb &picture) {
    const auto until = steady_clock::now() + kPatience;
    while (steady_clock::now() < until) {
      if (auto at = findIn(screenshot(), picture)) return at;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
  }

  bool running() {
    siginfo_t info{};
    return waitid(P_PID, editor_->pid(), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // Waits for the editor to end by itself; false when it does not.
  bool waitForEnd() {
    const auto until = steady_clock::now() + kPatience;
    while (running() && steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !running();
  }

  // The pointer moved onto the spot first, then a click, each given time
  // for a frame to see it.
  void click(float x, float y) {
    ASSERT_TRUE(xdotool(
        {"mousemove", "--window", window_, std::to_string(int(x)), std::to_string(int(y))}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(xdotool({"click", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  // Each key (or chord) held for a while: the panels see keys by their
  // state once a frame, so a press and release within one frame would be
  // lost, as a real key is never that short.
  void keys(const std::vector<std::string> &names) {
    for (const std::string &name : names) {
      ASSERT_TRUE(xdotool({"keydown", name}));
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      ASSERT_TRUE(xdotool({"keyup", name}));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  void type(const std::string &text) {
    ASSERT_TRUE(xdotool({"type", "--delay", "80", text}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  // Replaces the text of the typed entry of parameter row `row`.
  void typeIntoRow(int row, const std::string &text) {
    click(kParametersPanelX + kInset + kEntryX + 30.0f,
          kParametersPanelY + kInset + float(row) * kRowHeight + 10.0f);
    keys({"ctrl+a"});
    type(text);
    keys({"Return"});
  }

  VirtualDisplay display_;
  TempDir dir_;
  std::unique_ptr<Subprocess> editor_;
  std::string window_;
};

// Row of fog_minimum_density in the module's default list.
constexpr int kMinimumDensityRow = 5;

TEST_F(EditorWindowTest, ShowsTheHeadlessPicturesAndFollowsATypedValueToASavedFile) {
  const PngRgb swatch = headless({"swatch"});
  const PngRgb preview = headless({"preview"});
  ASSERT_NO_FATAL_FAILURE(startEditor());
  const auto swatchAt = waitToSee(swatch);
  ASSERT_TRUE(swatchAt.has_value());
  EXPECT_EQ(swatchAt->first, int(kSwatchPanelX + kInset));
  EXPECT_EQ(swatchAt->second, int(kSwatchPanelY + kInset));
  EXPECT_TRUE(waitToSee(preview).has_value());

  // The material with the typed density, as a file the headless swatch reads.
  const ProcessResult defaults = runProcess({FOG_RENDER_PROGRAM, "params"});
  std::string text = defaults.out;
  const size_t line = text.find("fog_minimum_density ");
  ASSERT_NE(line, std::string::npos);
  text.replace(line, text.find('\n', line) - line, "fog_minimum_density 0.45");
  dir_.write("expected.txt", text);
  const PngRgb denser = headless({"swatch", "-m", "expected.txt"});
  ASSERT_FALSE(findIn(denser, swatch).has_value());

  typeIntoRow(kMinimumDensityRow, "0.45");
  EXPECT_TRUE(waitToSee(denser).has_value());

  // The parameter text on the clipboard, as the CAD application keeps it.
  keys({"ctrl+shift+c"});
  FILE *clipboard = popen("timeout 10 xclip -o -selection clipboard", "r");
  ASSERT_NE(clipboard, nullptr);
  std::string copied;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, clipboard) != nullptr) copied += buffer;
  pclose(clipboard);
  EXPECT_EQ(copied, text);

  // Save of an untitled material asks for a name, then writes the file.
  keys({"ctrl+s"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  type(dir_.file("saved.txt"));
  keys({"Return"});
  ASSERT_TRUE(editor_->waitForStdout("wrote " + dir_.file("saved.txt")));
  EXPECT_EQ(TempDir::read(dir_.file("saved.txt")), text);
  const PngRgb fromSaved = headless({"scene", "-m", "saved.txt", "--jobs", "1"});
  const PngRgb fromExpected = headless({"scene", "-m", "expected.txt", "--jobs", "1"});
  EXPECT_TRUE(fromSaved.ok() && fromSaved.pixels == fromExpected.pixels);

  // Nothing left to save: Ctrl+Q ends the editor at once.
  keys({"ctrl+q"});
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(editor_->finish().exitCode, 0);
}

TEST_F(EditorWindowTest, RefusedTextShowsTheReasonAndChangesNothing) {
  const PngRgb swatch = headless({"swatch"});
  ASSERT_NO_FATAL_FAILURE(startEditor({"-m", "missing.txt"}));
  ASSERT_TRUE(waitToSee(swatch).has_value());
  // Into the text box: all of it replaced by a bad line, then Apply.
  click(kParametersPanelX + kInset + 40.0f, kParametersPanelY + kTextBoxY + 40.0f);
  keys({"ctrl+a"});
  type("fog_contrast 2x");
  click(kParametersPanelX + kInset + 30.0f, kParametersPanelY + kTextBoxY + kTextBoxHeight + 14.0f);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // A typed density the reader refuses, too.
  typeIntoRow(kMinimumDensityRow, "1e308");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(waitToSee(swatch).has_value());
  // The material never changed, so closing does not ask.
  keys({"ctrl+q"});
  ASSERT_TRUE(waitForEnd());
  const ProcessResult result = editor_->finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("missing.txt: cannot open the material file"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("untitled:1: fog_contrast: the value \"2x\" is not a decimal number"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("fog_minimum_density: the value \"1e308\" is out of range for a float"),
            std::string::npos)
      << result.err;
}

TEST_F(EditorWindowTest, ClosingWithChangesAsksFirst) {
  const std::string path = dir_.write("mine.txt", "# mine\nfog_contrast 2\n");
  const PngRgb swatch = headless({"swatch", "-m", path});
  ASSERT_NO_FATAL_FAILURE(startEditor({"-m", path}));
  ASSERT_TRUE(waitToSee(swatch).has_value()); // the editor is up
  typeIntoRow(kMinimumDensityRow, "0.25");
  keys({"ctrl+q"});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(running()); // the question is up
  keys({"Escape"});       // go on editing
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(running());
  keys({"ctrl+q"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keys({"s"}); // save, then close
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(editor_->finish().exitCode, 0);
  EXPECT_EQ(TempDir::read(path), "# mine\nfog_contrast 2\nfog_minimum_density 0.25\n");
}

TEST(EditorWithoutDisplay, SaysSoInOneLine) {
  const char *old = std::getenv("DISPLAY");
  const std::string kept = old != nullptr ? old : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const ProcessResult result = runProcess({FOG_RENDER_PROGRAM, "edit"});
  if (old != nullptr) setenv("DISPLAY", kept.c_str(), 1);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("fogrender: cannot open the editor window: ", 0), 0u) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

} // namespace
