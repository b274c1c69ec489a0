// viewer_session.cpp - the scene of a session and what each command does to
// it. Commands that a user would give through the plug-in's user interface
// go through it: menu and popup items are chosen by their labels, fields are
// typed into and buttons pressed on the frame the layer opened.
#include "viewer_session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>

#include "canvas_control.h"
#include "flight.h"
#include "interrupt.h"
#include "number_text.h"
#include "png_write.h"
#include "progress_bar.h"
#include "replace_file.h"
#include "session_writer.h"
#include "shown_text.h"
#include "stack_picture.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "webp_animation.h"

namespace fogviewer {

// The command reference as a block of text. Each command it lists has a usage line in kSpecs
// below, so a command added or changed in one place needs the same change in the other.
const char kCommandHelp[] =
    R"(Command scripts: one command a line, ended by ';'; '#' starts a comment.
A <layer> is a position in the layer stack (1 = top) or the layer's label in
double quotes. Relative file names are taken in the --out folder.
  TERRAIN PROCEDURAL [<x size> <y size> <lower> <upper>] ;   built-in valley
  TERRAIN HEIGHTMAP "<png>" <x size> <y size> <lower> <upper> ;  grey PNG,
      black = lower, white = upper elevation (before the first layer only)
  TERRAIN DEM "<raster>" [<band> [<vertical exaggeration>]] ;  an elevation
      model GDAL reads (GeoTIFF, SRTM, ASCII grid, VRT, ...), placed in metres,
      x east and y north; no-data cells are holes (band 1, exaggeration 1)
  VIEW <x> <y> <z> <heading> <pitch> <width> <height> ;  eye, compass heading
      and pitch in degrees, window size in pixels
  ADDFEATURELAYER "Mist" "<fog file>" ;   opens a fog file as a new layer
  MENU "<item>" ["<answer>" ...] ;        e.g. MENU "New Mist Layer..." "a.fog" ;
  POPUP <layer> "<item>" ["<answer>" ...] ;  the row's popup: "Show/Hide",
      "Raise to Top", "Lower to Bottom", "Delete", "Properties..."
  FIELD <layer> "<field>" "<text>" ;      types into the layer's open frame
  PRESS <layer> "<button>" ;              e.g. PRESS 1 "Apply" ;
  LAYERVISIBLE <layer> 0|1 ;              hides or shows the row
  SAVE <layer> ;                          writes the layer's fog file
  RENDER "<png>" ;                        the view, drawn with OpenGL
  FLY <x1> <y1> <z1> <heading1> <pitch1> <x2> <y2> <z2> <heading2> <pitch2>
      <frames> "<webp>" [<ms per frame>] ;  the eye flying in a straight line
      from the first view to the second, as one looping animated WebP of
      <frames> frames at the VIEW's window size (100 ms a frame by default)
  STACK "<png>" ;                         the layer stack with its icons
  WRITESESSION "<script>" ;               this session as a command script
)";

namespace {

// The most of a script's text a message quotes: a layer's label whole.
constexpr std::size_t kQuotedLimit = 200;

// Quotes a script text for a message and cuts it at kQuotedLimit characters, so a long label or
// path cannot flood a message.
std::string inQuotes(const std::string &text) {
  return fogio::quotedPrefix(text, kQuotedLimit);
}

// A bare word of the script as a message shows it.
std::string shownWord(const std::string &text) {
  // Builds on the quoted form so a bare word is cut at the same limit. The first character and the
  // last double quote are taken off, and whatever follows that quote is kept.
  const std::string quoted = inQuotes(text);
  const std::size_t close = quoted.rfind('"');
  return quoted.substr(1, close - 1) + quoted.substr(close + 1);
}

// Compares byte by byte after lowering each byte as an unsigned char. Strings of different lengths
// never match. For example, "apply" equals "Apply" but not "Apply ".
bool equalsIgnoringCase(const std::string &a, const std::string &b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The movie is kept in memory until it is written, its frames lossless: at
// worst every frame holds all its pixels. A flight that could not be held
// even so is refused before any frame is drawn.
bool movieFitsInMemory(int32_t width, int32_t height, int32_t frames, std::string &error) {
  // Measures the worst case as three bytes per pixel for every frame. For example, 1920 by 1080
  // pixels and 100 frames is 622,080,000 bytes, about 0.58 GiB, which is compared with the
  // machine's physical memory.
  constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
  const double worst = double(width) * double(height) * 3.0 * double(frames);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // When the system cannot say how much memory it has, the flight is allowed rather than refused.
  if (pages <= 0 || pageSize <= 0) return true;
  const double memory = double(pages) * double(pageSize);
  if (worst <= memory) return true;
  char text[256];
  std::snprintf(text, sizeof text,
                "%d frames of %dx%d pixels may need up to %.1f GiB of memory to hold the movie "
                "until it is written; this machine has %.1f GiB (fewer frames or a smaller VIEW)",
                int(frames), int(width), int(height), worst / kGiB, memory / kGiB);
  error = text;
  return false;
}

// Says so when the first frame shows that the flight will take long.
void noteALongFlight(double seconds, int32_t frames, const std::string &path,
                     fogio::ProgressBar &bar) {
  // The caller passes the time of the first frame times the frame count. For example, 0.8 s and
  // 300 frames give 240 s, which prints "4 minutes". 5000 s prints "1.4 hours". Anything up to 60
  // s prints nothing.
  constexpr double kLongSeconds = 60.0;
  if (seconds <= kLongSeconds) return;
  char duration[64];
  if (seconds < 3600.0) {
    std::snprintf(duration, sizeof duration, "%.0f minutes", seconds / 60.0);
  } else {
    std::snprintf(duration, sizeof duration, "%.1f hours", seconds / 3600.0);
  }
  // The progress bar is cleared before the note goes to stderr.
  bar.clear();
  std::fprintf(stderr, "fogviewer: note: FLY: %d frames into %s will take about %s\n", int(frames),
               fogio::shownName(path).c_str(), duration);
}

// A quoted token never counts as a number, even when its text reads as one. The message shows
// quoted and bare text differently so the user sees what they wrote.
std::optional<double> numberArgument(const Token &token, const char *what, std::string &error) {
  std::optional<double> value;
  if (!token.quoted) value = readNumber(token.text);
  if (!value) {
    error = std::string("expected a number for ") + what + ", got " +
            (token.quoted ? inQuotes(token.text) : shownWord(token.text));
  }
  return value;
}

// Accepts only whole values in [low, high]. For example, with low 1 "2.5" fails the floor test and
// "0" fails the range test. Both give the same message naming the range. The cast is reached only
// after the range check, so it cannot overflow.
std::optional<int32_t> integerArgument(const Token &token, const char *what, int32_t low,
                                       int32_t high, std::string &error) {
  const std::optional<double> value = numberArgument(token, what, error);
  if (!value) return std::nullopt;
  if (*value != std::floor(*value) || *value < low || *value > high) {
    error = std::string("expected a whole number from ") + std::to_string(low) + " to " +
            std::to_string(high) + " for " + what + ", got " + token.text;
    return std::nullopt;
  }
  return static_cast<int32_t>(*value);
}

// Only an empty name is refused here. Whether the file exists or can be written is left to the
// command that uses it.
std::optional<std::string> fileArgument(const Token &token, std::string &error) {
  if (token.text.empty()) {
    error = "a file name must not be empty";
    return std::nullopt;
  }
  return token.text;
}

// Copies the texts of the tokens from index `first` to the end, dropping whether each was quoted.
// When `first` is at or past the end, the result is empty.
std::vector<std::string> textsFrom(const std::vector<Token> &tokens, std::size_t first) {
  std::vector<std::string> texts;
  for (std::size_t i = first; i < tokens.size(); ++i) texts.push_back(tokens[i].text);
  return texts;
}

// A host-heap string as a std::string; the string is freed.
std::string takeHostString(char *text) {
  // The text is copied before the host heap frees it. A null pointer becomes the empty string.
  std::string result = text != nullptr ? text : "";
  hmsc_HeapFree(text);
  return result;
}

std::string labelOf(FeatureLayer *layer) {
  // A layer whose method table or label slot is missing has the empty label.
  if (layer->methods == nullptr || layer->methods->labelGet == nullptr) return {};
  return takeHostString(layer->methods->labelGet(layer));
}

std::string listed(const std::vector<std::string> &names) {
  std::string text;
  // Joins the quoted names with ", ". For example, {"a", "b"} gives both quoted and
  // comma-separated. An empty list reads "none".
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + inQuotes(name);
  return text.empty() ? "none" : text;
}

// Chooses an item of a live menu or popup, or says which items there are.
bool chooseItem(UikPart *menu, const std::string &label, void *context,
                const std::vector<std::string> &answers, std::string &error) {
  // Only when the choice fails are the item labels fetched to explain it. A label that is present
  // is taken to mean the answer count was wrong, since that is the only other cause the message
  // offers.
  if (viewerhost::chooseItem(menu, label, context, answers)) return true;
  const std::vector<std::string> labels = viewerhost::itemLabels(menu);
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
    error = "no item " + inQuotes(label) + "; the items are " + listed(labels);
  } else {
    error = "the item " + inQuotes(label) + " takes a different number of answers (" +
            std::to_string(answers.size()) + " given)";
  }
  return false;
}

// The open frame of a layer holding a field (or button) matched by name or
// label; null when none does, with `names` listing what the frames hold.
UikPart *frameWith(FeatureLayer *layer, const std::string &wanted, bool button,
                   std::string &partName, std::vector<std::string> &names) {
  // Searches the layer's displayed frames in order and stops at the first part whose name or label
  // matches, ignoring case. Every button label or field name passed over is added to `names` for
  // the caller's message. An empty `names` therefore means no frame held any part of that kind.
  for (UikPart *frame : viewerhost::displayedFramesFor(layer)) {
    if (button) {
      for (const viewerhost::ButtonView &b : viewerhost::frameButtons(frame)) {
        names.push_back(b.label);
        if (equalsIgnoringCase(b.name, wanted) || equalsIgnoringCase(b.label, wanted)) {
          // Returns the part's name even when the match was on its label, since the host calls
          // below address parts by name.
          partName = b.name;
          return frame;
        }
      }
    } else {
      for (const viewerhost::FieldView &f : viewerhost::frameFields(frame)) {
        names.push_back(f.name);
        if (equalsIgnoringCase(f.name, wanted) || equalsIgnoringCase(f.label, wanted)) {
          partName = f.name;
          return frame;
        }
      }
    }
  }
  return nullptr;
}

} // namespace

// One row of the command table: the command's name, its argument count limits, the kinds of its
// arguments, its usage text and the member function that runs it.
struct ViewerSession::Spec {
  const char *name;
  // The fewest arguments the command accepts.
  std::size_t fewest;
  std::size_t most; // SIZE_MAX: any number more
  // The kind of each argument: 'n' a number, 'l' a layer, 't' a text; the
  // last kind stands for every argument after it. Empty: checked by the
  // command's own rule.
  const char *kinds;
  // Appended to argument count and kind errors so the user sees the whole form of the command.
  const char *usage;
  // A pointer to a member function, called on the session by execute once the arguments pass
  // check.
  bool (ViewerSession::*run)(const Command &, std::string &);
};

// Command names are compared exactly, not ignoring case. TERRAIN leaves its kinds empty because
// its arguments depend on its first word. FLY's kinds put the file name, 't', at index 11 between
// numbers.
const ViewerSession::Spec ViewerSession::kSpecs[] = {
    {"TERRAIN", 1, 6, "",
     "TERRAIN PROCEDURAL [<x size> <y size> <lower> <upper>] ; or TERRAIN HEIGHTMAP \"<png>\" <x "
     "size> <y size> <lower> <upper> ; or TERRAIN DEM \"<raster>\" [<band> [<vertical "
     "exaggeration>]] ;",
     &ViewerSession::terrainCommand},
    {"VIEW", 7, 7, "n", "VIEW <x> <y> <z> <heading> <pitch> <width> <height> ;",
     &ViewerSession::viewCommand},
    {"ADDFEATURELAYER", 2, SIZE_MAX, "t",
     "ADDFEATURELAYER \"<type>\" \"<file>\" [\"<argument>\" ...] ;",
     &ViewerSession::addLayerCommand},
    {"MENU", 1, SIZE_MAX, "t", "MENU \"<item>\" [\"<answer>\" ...] ;", &ViewerSession::menuCommand},
    {"POPUP", 2, SIZE_MAX, "lt", "POPUP <layer> \"<item>\" [\"<answer>\" ...] ;",
     &ViewerSession::popupCommand},
    {"FIELD", 3, 3, "lt", "FIELD <layer> \"<field>\" \"<text>\" ;", &ViewerSession::fieldCommand},
    {"PRESS", 2, 2, "lt", "PRESS <layer> \"<button>\" ;", &ViewerSession::pressCommand},
    {"LAYERVISIBLE", 2, 2, "ln", "LAYERVISIBLE <layer> 0|1 ;", &ViewerSession::layerVisibleCommand},
    {"SAVE", 1, 1, "l", "SAVE <layer> ;", &ViewerSession::saveCommand},
    {"RENDER", 1, 1, "t", "RENDER \"<png>\" ;", &ViewerSession::renderCommand},
    {"FLY", 12, 13, "nnnnnnnnnnntn",
     "FLY <x1> <y1> <z1> <heading1> <pitch1> <x2> <y2> <z2> <heading2> <pitch2> <frames> "
     "\"<webp>\" [<ms per frame>] ;",
     &ViewerSession::flyCommand},
    {"STACK", 1, 1, "t", "STACK \"<png>\" ;", &ViewerSession::stackCommand},
    {"WRITESESSION", 1, 1, "t", "WRITESESSION \"<script>\" ;", &ViewerSession::writeSessionCommand},
};

// Checks only the form of a command: its name, the argument count and each argument's kind.
// Whether a layer position exists in the stack, or whether numbers are in range, is left to the
// command that runs it.
const ViewerSession::Spec *ViewerSession::check(const Command &command, std::string &error) {
  const Spec *spec = nullptr;
  for (const Spec &s : kSpecs)
    if (command.name == s.name) spec = &s;
  if (spec == nullptr) {
    error = "unknown command";
    return nullptr;
  }
  const std::vector<Token> &a = command.arguments;
  if (a.size() < spec->fewest || a.size() > spec->most) {
    error = "wrong number of arguments (" + std::to_string(a.size()) + "); usage: " + spec->usage;
    return nullptr;
  }
  std::string kinds = spec->kinds;
  // TERRAIN's count limits of 1 to 6 are loose, so its exact count for each form is checked here.
  if (kinds.empty()) {
    // TERRAIN: its first word says which arguments follow.
    const std::string kind = a[0].quoted ? "" : a[0].text;
    const bool heightMap = equalsIgnoringCase(kind, "HEIGHTMAP");
    const bool dem = equalsIgnoringCase(kind, "DEM");
    if (!heightMap && !dem && !equalsIgnoringCase(kind, "PROCEDURAL")) {
      error = "expected PROCEDURAL, HEIGHTMAP or DEM, got " + shownWord(a[0].text);
      return nullptr;
    }
    if (dem && (a.size() < 2 || a.size() > 4)) {
      error = "DEM takes a raster file, then optionally the band and the vertical exaggeration";
      return nullptr;
    }
    if (!dem && (heightMap ? a.size() != 6 : (a.size() != 1 && a.size() != 5))) {
      error = heightMap ? "HEIGHTMAP takes a PNG file, the ground size and the elevation range"
                        : "PROCEDURAL takes nothing or the ground size and the elevation range";
      return nullptr;
    }
    // Picks the kinds for each TERRAIN form. For example, TERRAIN DEM "x.tif" 2 3 gives "ttn":
    // index 0 and 1 are texts, and indexes 2 and 3 are numbers, because the last kind repeats.
    // PROCEDURAL gets "tn", so all four sizes must be numbers.
    kinds = heightMap || dem ? "ttn" : "tn";
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Arguments past the end of `kinds` take its last letter. This is how MENU's "t" covers any
    // number of answers.
    const char kind = kinds[std::min(i, kinds.size() - 1)];
    const std::string where = "argument " + std::to_string(i + 1);
    if (kind == 'n' && (a[i].quoted || !readNumber(a[i].text))) {
      error = "expected a number for " + where + ", got " +
              (a[i].quoted ? inQuotes(a[i].text) : shownWord(a[i].text)) +
              "; usage: " + spec->usage;
      return nullptr;
    }
    // A quoted layer argument is a label and passes here. A bare one must be a whole number from 1
    // up, and the stack size is checked later by layerNamed. A 't' argument is not checked at all.
    if (kind == 'l' && !a[i].quoted) {
      const std::optional<double> position = readNumber(a[i].text);
      if (!position || *position != std::floor(*position) || *position < 1) {
        error = "a layer is named by its position (1 = top) or its label in double quotes, not " +
                a[i].text;
        return nullptr;
      }
    }
  }
  return spec;
}

// The stack window is a display canvas one icon row in size, which writeStackPicture draws icons
// for.
ViewerSession::ViewerSession(const LayerPlugin &plugin, std::string outputLabel)
    : plugin_(plugin), outputLabel_(std::move(outputLabel)) {
  scene_ = viewerhost::createScene();
  display_ = viewerhost::createDisplay();
  stackWindow_ = viewerhost::createScreenCanvas(display_, kStackWidth, kStackRowHeight);
  // With no scene, the terrain and view are left unset and nothing more is done.
  if (scene_ == nullptr) return;
  // setTerrain fills only the eye of view_, so the whole default view, window size included, is
  // then assigned and given to the scene.
  setTerrain(proceduralTerrain(kDefaultTerrain));
  view_ = defaultView(terrain_);
  viewerhost::setWindowSize(scene_, view_.width, view_.height);
}

ViewerSession::~ViewerSession() {
  // Layers go first: closing one may ask to save it, and their icons live
  // on the display.
  viewerhost::destroyScene(scene_);
  // The display goes after the scene. Per the note above, closing layers can still need it for
  // their icons.
  viewerhost::destroyDisplay(display_);
}

bool ViewerSession::closeLayers() {
  // Keeps closing the remaining layers after a failed save and reports each failure. The result is
  // false when any layer's changes were lost.
  bool allSaved = true;
  for (const viewerhost::LayerStackEntry &entry : viewerhost::layerStack(scene_)) {
    FeatureLayer *layer = entry.layer;
    // The label is read before the layer is removed and closed, while the layer can still answer.
    const std::string label = labelOf(layer);
    viewerhost::removeLayer(layer);
    if (layer->methods == nullptr || layer->methods->close == nullptr) continue;
    // A save failure is seen only as growth of the host's error log while the layer closes. The
    // last new message is the one reported.
    const std::size_t shownBefore = viewerhost::errorLog().size();
    {
      // The layer writes its fog file while it closes.
      InterruptsDeferred whileSaving;
      layer->methods->close(layer);
    }
    const std::vector<std::string> shown = viewerhost::errorLog();
    if (shown.size() > shownBefore) {
      std::fprintf(stderr, "fogviewer: the changes to layer %s were not saved: %s\n",
                   inQuotes(label).c_str(), shown.back().c_str());
      allSaved = false;
    }
  }
  return allSaved;
}

// Pushes the terrain's elevation range and ground rectangle into the scene. Layers added later
// take their ground rectangle from these.
void ViewerSession::setTerrain(Terrain terrain) {
  terrain_ = std::move(terrain);
  viewerhost::setElevationRange(scene_, terrain_.lower, terrain_.upper);
  viewerhost::setGroundExtents(scene_, terrain_.west, terrain_.west + terrain_.xSize,
                               terrain_.south, terrain_.south + terrain_.ySize);
  // Drawing happens around the middle of the ground at the lowest
  // elevation, which keeps GL's coordinates small whatever the map's.
  viewerhost::setOriginOffset(scene_, -(terrain_.west + terrain_.xSize / 2),
                              -(terrain_.south + terrain_.ySize / 2), -terrain_.lower);
  // Until a script places the eye, it looks at whatever ground there is.
  if (!viewGiven_) {
    // Only the eye's position and angles are replaced. The window size set by VIEW or the
    // constructor stays.
    const View view = defaultView(terrain_);
    view_.x = view.x;
    view_.y = view.y;
    view_.z = view.z;
    view_.heading = view.heading;
    view_.pitch = view.pitch;
  }
}

// The limit is kept for later TERRAIN DEM loading and also given to the renderer.
void ViewerSession::setMaxTerrainVertices(int64_t maxVertices) {
  maxTerrainVertices_ = maxVertices;
  renderer_.setMaxVertices(maxVertices);
}

// Runs the commands in order and stops at the first that fails. Its script name, line, command
// name and reason go to stderr. A std::exception thrown by a command is turned into a failure with
// its text.
bool ViewerSession::run(const std::string &scriptName, const std::vector<Command> &commands) {
  for (const Command &command : commands) {
    std::string error;
    bool ok = false;
    try {
      ok = execute(command, error);
    } catch (const std::exception &e) {
      error = std::string("internal error: ") + e.what();
    }
    if (!ok) {
      std::fprintf(stderr, "fogviewer: %s:%d: %s: %s\n", scriptName.c_str(), command.line,
                   command.name.c_str(), error.c_str());
      return false;
    }
  }
  return true;
}

bool ViewerSession::execute(const Command &command, std::string &error) {
  // The command runs only after its form is checked, so the command functions can index their
  // arguments up to the spec's count without testing it again.
  const Spec *spec = check(command, error);
  if (spec == nullptr) return false;
  // Whatever a plug-in or the toolkit reports while the command runs makes
  // the command fail.
  const std::size_t shownBefore = viewerhost::errorLog().size();
  // Calls the spec's member function on this session.
  const bool ok = (this->*(spec->run))(command, error);
  const std::vector<std::string> shown = viewerhost::errorLog();
  // A command that returns true still fails if the error log grew meanwhile, and the last message
  // becomes its reason. For example, a log of 3 entries before and 4 after reports the 4th.
  if (ok && shown.size() > shownBefore) {
    error = shown.back();
    return false;
  }
  return ok;
}

FeatureLayer *ViewerSession::layerNamed(const Token &token, std::string &error) {
  // Positions count from the top: position 1 is stack[0].
  const std::vector<viewerhost::LayerStackEntry> stack = viewerhost::layerStack(scene_);
  if (!token.quoted) {
    const std::optional<double> position = readNumber(token.text);
    if (!position || *position != std::floor(*position) || *position < 1) {
      error = "a layer is named by its position (1 = top) or its label in double quotes, not " +
              token.text;
      return nullptr;
    }
    // A whole number past the stack's size is refused. For example, "3" with two layers reports
    // that the stack holds 2.
    if (*position > static_cast<double>(stack.size())) {
      error = "no layer at position " + token.text + " (the stack holds " +
              std::to_string(stack.size()) + ")";
      return nullptr;
    }
    return stack[static_cast<std::size_t>(*position) - 1].layer;
  }
  FeatureLayer *found = nullptr;
  int matches = 0;
  // Labels are matched exactly, case included, and every layer is checked so that duplicates are
  // found.
  for (const viewerhost::LayerStackEntry &entry : stack) {
    if (labelOf(entry.layer) == token.text) {
      found = entry.layer;
      ++matches;
    }
  }
  if (matches == 0) error = "no layer labelled " + inQuotes(token.text);
  if (matches > 1) {
    error = std::to_string(matches) + " layers are labelled " + inQuotes(token.text) +
            "; name the layer by its position";
  }
  // Returns null for zero or several matches, with the reason already in `error`.
  return matches == 1 ? found : nullptr;
}

void ViewerSession::reportWritten(const std::string &path) const {
  const std::filesystem::path file(path);
  // Only the message changes: a relative path is shown under the output label. For example, label
  // "out" and path "a.png" show "out/a.png". An absolute path, or an empty label, is shown as
  // given.
  const std::string shown = file.is_absolute() || outputLabel_.empty()
                                ? path
                                : (std::filesystem::path(outputLabel_) / file).string();
  std::printf("wrote %s\n", shown.c_str());
  // Flushing puts the line out at once, before anything the next command writes.
  std::fflush(stdout);
}

bool ViewerSession::terrainCommand(const Command &command, std::string &error) {
  const std::vector<Token> &a = command.arguments;
  // Refused once any layer exists, whatever the new terrain would be.
  if (!viewerhost::layerStack(scene_).empty()) {
    error =
        "the terrain cannot change once the stack holds layers: their ground rectangle "
        "comes from it";
    return false;
  }
  const std::string kind = a[0].quoted ? "" : a[0].text;
  if (equalsIgnoringCase(kind, "DEM")) return demCommand(command, error);
  const bool heightMap = equalsIgnoringCase(kind, "HEIGHTMAP");
  if (!heightMap && !equalsIgnoringCase(kind, "PROCEDURAL")) {
    error = "expected PROCEDURAL, HEIGHTMAP or DEM, got " + shownWord(a[0].text);
    return false;
  }
  // The index of the first number: HEIGHTMAP has its PNG file at index 1, so its four numbers
  // start at 2, while PROCEDURAL's start at 1.
  const std::size_t first = heightMap ? 2 : 1;
  if (heightMap ? a.size() != 6 : (a.size() != 1 && a.size() != 5)) {
    error = heightMap ? "HEIGHTMAP takes a PNG file, the ground size and the elevation range"
                      : "PROCEDURAL takes nothing or the ground size and the elevation range";
    return false;
  }
  // A bare PROCEDURAL keeps the default size, since there are no numbers to read.
  TerrainSize size = kDefaultTerrain;
  if (a.size() > first) {
    const char *what[] = {"the x size", "the y size", "the lower elevation", "the upper elevation"};
    double *into[] = {&size.xSize, &size.ySize, &size.lower, &size.upper};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::optional<double> value = numberArgument(a[first + i], what[i], error);
      if (!value) return false;
      *into[i] = *value;
    }
  }
  // The size is checked before any height map is read, so a bad range fails without touching the
  // file.
  if (const auto bad = checkTerrainSize(size)) {
    error = *bad;
    return false;
  }
  if (!heightMap) {
    setTerrain(proceduralTerrain(size));
    return true;
  }
  const std::optional<std::string> path = fileArgument(a[1], error);
  if (!path) return false;
  std::optional<Terrain> terrain = heightMapTerrain(*path, size, error);
  if (!terrain) return false;
  setTerrain(std::move(*terrain));
  return true;
}

bool ViewerSession::demCommand(const Command &command, std::string &error) {
  const std::vector<Token> &a = command.arguments;
  // The file is at index 1, after the word DEM.
  const std::optional<std::string> path = fileArgument(a[1], error);
  if (!path) return false;
  int32_t band = 1;
  if (a.size() > 2) {
    const std::optional<double> value = numberArgument(a[2], "the band", error);
    if (!value) return false;
    if (*value != std::floor(*value)) {
      error = "expected a whole number for the band, got " + shownWord(a[2].text);
      return false;
    }
    // The reader says which bands the file has.
    band = static_cast<int32_t>(std::clamp(*value, -1.0, 1e6));
  }
  double exaggeration = 1.0;
  if (a.size() > 3) {
    const std::optional<double> value = numberArgument(a[3], "the vertical exaggeration", error);
    if (!value) return false;
    // Written as a negation so that a NaN also fails. The accepted range is above 0 and up to
    // kMaxExaggeration.
    if (!(*value > 0.0 && *value <= kMaxExaggeration)) {
      error = "the vertical exaggeration must be above 0 and at most " +
              numberText(kMaxExaggeration) + ", got " + shownWord(a[3].text);
      return false;
    }
    exaggeration = *value;
  }
  // The vertex limit set by setMaxTerrainVertices is passed to the reader along with the band and
  // exaggeration.
  std::optional<Terrain> terrain =
      demTerrain(*path, band, exaggeration, maxTerrainVertices_, error);
  if (!terrain) return false;
  setTerrain(std::move(*terrain));
  return true;
}

bool ViewerSession::viewCommand(const Command &command, std::string &error) {
  const std::vector<Token> &a = command.arguments;
  // A fresh View is filled and checked as a whole, so a VIEW that fails leaves the session's view
  // unchanged.
  View view;
  const char *what[] = {"x", "y", "z", "the heading", "the pitch"};
  double *into[] = {&view.x, &view.y, &view.z, &view.heading, &view.pitch};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::optional<double> value = numberArgument(a[i], what[i], error);
    if (!value) return false;
    *into[i] = *value;
  }
  const auto width = integerArgument(a[5], "the width", 1, kMaxWindowSide, error);
  if (!width) return false;
  const auto height = integerArgument(a[6], "the height", 1, kMaxWindowSide, error);
  if (!height) return false;
  view.width = *width;
  view.height = *height;
  if (const auto bad = checkView(view)) {
    error = *bad;
    return false;
  }
  view_ = view;
  // From now on setTerrain no longer moves the eye to the new ground.
  viewGiven_ = true;
  // The scene gets the new window size along with the view.
  viewerhost::setWindowSize(scene_, view_.width, view_.height);
  return true;
}

bool ViewerSession::addLayerCommand(const Command &command, std::string &error) {
  const std::vector<Token> &a = command.arguments;
  const char *type = plugin_.typeName();
  // The type must equal the plug-in's type name exactly, case included. Only texts from the file
  // name on are passed to the plug-in.
  if (type == nullptr || a[0].text != type) {
    error = "unknown layer type " + inQuotes(a[0].text) + "; this viewer knows " +
            inQuotes(type != nullptr ? type : "");
    return false;
  }
  if (!fileArgument(a[1], error)) return false;
  const std::vector<std::string> texts = textsFrom(a, 1);
  std::vector<char *> arguments;
  arguments.reserve(texts.size());
  // The pointers point into `texts`, which lives until the function returns, so they stay valid
  // through the open call.
  for (const std::string &text : texts) arguments.push_back(const_cast<char *>(text.c_str()));
  const std::size_t shownBefore = viewerhost::errorLog().size();
  FeatureLayer *layer = plugin_.open(viewerhost::sceneHostLayer(scene_), 0,
                                     static_cast<int32_t>(arguments.size()), arguments.data());
  const std::vector<std::string> shown = viewerhost::errorLog();
  if (layer == nullptr) {
    // The plug-in refuses a file that opens but is no fog file; the reason
    // it showed, if any, says more than the null does.
    error = shown.size() > shownBefore
                ? shown.back()
                : inQuotes(texts[0]) + " is not a fog file (it must hold seven numbers)";
    return false;
  }
  if (shown.size() > shownBefore) {
    // A new layer in place of a file that could not be opened is not what
    // the script asked for.
    if (layer->methods != nullptr && layer->methods->close != nullptr) layer->methods->close(layer);
    error = shown.back();
    return false;
  }
  if (!viewerhost::addLayer(scene_, layer)) {
    // A layer the stack would not take is closed as well, so none is left open.
    if (layer->methods != nullptr && layer->methods->close != nullptr) layer->methods->close(layer);
    error = "the layer could not be added to the stack";
    return false;
  }
  return true;
}

bool ViewerSession::menuCommand(const Command &command, std::string &error) {
  ErrorReport report = nullptr;
  const std::string name = plugin_.menuName();
  // The menu is found by the plug-in's menu name in its UI script, then extracted against the
  // scene. A failure at either step gives the same message.
  UikPart *menu = uik_FindMenu(plugin_.script, name.c_str(), &report);
  UikPart *extracted =
      menu != nullptr ? uik_MenuExtract(menu, viewerhost::scenePart(scene_), &report) : nullptr;
  if (extracted == nullptr) {
    error = "the plug-in's UI script has no menu " + inQuotes(name);
    return false;
  }
  // The first argument is the item's label and the rest are the answers to what the item asks.
  return chooseItem(extracted, command.arguments[0].text, viewerhost::sceneLayerContext(scene_),
                    textsFrom(command.arguments, 1), error);
}

bool ViewerSession::popupCommand(const Command &command, std::string &error) {
  FeatureLayer *layer = layerNamed(command.arguments[0], error);
  if (layer == nullptr) return false;
  const char *name = nullptr;
  UikScript *script = nullptr;
  // The layer names its popup and the script holding it. Both must be given for the popup to be
  // found.
  if (layer->methods != nullptr && layer->methods->popupGet != nullptr)
    layer->methods->popupGet(layer, &name, &script);
  ErrorReport report = nullptr;
  UikPart *popup =
      name != nullptr && script != nullptr ? uik_PartFind(script, name, &report) : nullptr;
  if (popup == nullptr) {
    error = "the layer has no popup";
    return false;
  }
  // The item is chosen with the layer's row as context, as if the user had used the popup on that
  // row.
  return chooseItem(popup, command.arguments[1].text, viewerhost::layerRowContext(layer),
                    textsFrom(command.arguments, 2), error);
}

bool ViewerSession::fieldCommand(const Command &command, std::string &error) {
  FeatureLayer *layer = layerNamed(command.arguments[0], error);
  if (layer == nullptr) return false;
  std::string field;
  std::vector<std::string> names;
  UikPart *frame = frameWith(layer, command.arguments[1].text, false, field, names);
  if (frame == nullptr) {
    // With no field or button seen at all, the layer is taken to have no frame open. Otherwise the
    // message lists what the frames hold.
    error = names.empty() ? "the layer has no frame open (POPUP <layer> \"Properties...\" opens it)"
                          : "no field " + inQuotes(command.arguments[1].text) +
                                " in the layer's open frame; the fields are " + listed(names);
    return false;
  }
  // The text is typed into the part found by name, even when the script named it by its label.
  viewerhost::typeIntoField(frame, field, command.arguments[2].text);
  return true;
}

bool ViewerSession::pressCommand(const Command &command, std::string &error) {
  FeatureLayer *layer = layerNamed(command.arguments[0], error);
  if (layer == nullptr) return false;
  std::string button;
  std::vector<std::string> names;
  UikPart *frame = frameWith(layer, command.arguments[1].text, true, button, names);
  if (frame == nullptr) {
    error = names.empty() ? "the layer has no frame open (POPUP <layer> \"Properties...\" opens it)"
                          : "no button " + inQuotes(command.arguments[1].text) +
                                " in the layer's open frame; the buttons are " + listed(names);
    return false;
  }
  viewerhost::pressButton(frame, button);
  return true;
}

bool ViewerSession::layerVisibleCommand(const Command &command, std::string &error) {
  FeatureLayer *layer = layerNamed(command.arguments[0], error);
  if (layer == nullptr) return false;
  const auto wanted = integerArgument(command.arguments[1], "the visibility", 0, 1, error);
  if (!wanted) return false;
  for (const viewerhost::LayerStackEntry &entry : viewerhost::layerStack(scene_)) {
    // Toggles only when the row's shown state differs from the wanted one. For example,
    // LAYERVISIBLE 1 on a shown layer does nothing, so the command can be repeated safely.
    if (entry.layer == layer && entry.shown != (*wanted == 1))
      scape_ArrangeLayersToggleLayerVisibility(viewerhost::layerRowContext(layer));
  }
  return true;
}

bool ViewerSession::saveCommand(const Command &command, std::string &error) {
  FeatureLayer *layer = layerNamed(command.arguments[0], error);
  if (layer == nullptr) return false;
  if (layer->methods == nullptr || layer->methods->save == nullptr) {
    error = "the layer cannot be saved";
    return false;
  }
  std::string file;
  // The file name is read before saving so the report and any error can name it.
  if (layer->methods->fileNameGet != nullptr)
    file = takeHostString(layer->methods->fileNameGet(layer));
  int32_t saved = 0;
  const std::size_t shownBefore = viewerhost::errorLog().size();
  {
    InterruptsDeferred whileSaving;
    // A nonzero result from save means failure. The last message logged during the save, if any,
    // is added to the error.
    saved = layer->methods->save(layer);
  }
  if (saved != 0) {
    const std::vector<std::string> shown = viewerhost::errorLog();
    error = "the layer's file " + (file.empty() ? std::string() : inQuotes(file) + " ") +
            "could not be written" +
            (shown.size() > shownBefore ? ": " + shown.back() : std::string());
    return false;
  }
  // With no file name, the written file is reported by the layer's label instead of a path.
  if (file.empty()) {
    // A plug-in without a file name slot: the layer is named by its label.
    std::printf("wrote the file of layer %s\n", inQuotes(labelOf(layer)).c_str());
    std::fflush(stdout);
  } else {
    reportWritten(file);
  }
  return true;
}

bool ViewerSession::renderCommand(const Command &command, std::string &error) {
  const std::optional<std::string> path = fileArgument(command.arguments[0], error);
  if (!path) return false;
  {
    // Drawing comes first and is counted in the time spent; the bar moves
    // with the rows written, which is most of a large picture's time.
    fogio::ProgressBar bar("render", view_.height, "rows written");
    viewergl::RgbImage image;
    if (!renderer_.render(terrain_, view_, scene_, image, error)) return false;
    // A lambda with no capture converts to the plain function pointer the writer takes, and the
    // bar arrives through the context pointer.
    const PngRowsWritten rowsWritten = [](void *context, int32_t rows) {
      static_cast<fogio::ProgressBar *>(context)->update(rows);
    };
    fogio::FileReplacement file;
    // The file is written through a replacement: an encoding failure abandons it and only a
    // successful commit puts it in place. The block ends the bar and the file before the report.
    if (!file.open(*path, error)) return false;
    if (!pngWriteRgbStream(file.stream(), image.width, image.height, image.pixels.data(), nullptr,
                           rowsWritten, &bar))
      return file.abandon(error, "the picture could not be encoded");
    if (!file.commit(error)) return false;
  }
  reportWritten(*path);
  return true;
}

bool ViewerSession::flyCommand(const Command &command, std::string &error) {
  const std::vector<Token> &a = command.arguments;
  // Both ends start as copies of the current view, so the flight keeps VIEW's window size and only
  // the eye's position and angles are read.
  View ends[2] = {view_, view_};
  const char *what[2][5] = {
      {"x1", "y1", "z1", "heading1", "pitch1"},
      {"x2", "y2", "z2", "heading2", "pitch2"},
  };
  for (std::size_t end = 0; end < 2; ++end) {
    double *into[] = {&ends[end].x, &ends[end].y, &ends[end].z, &ends[end].heading,
                      &ends[end].pitch};
    for (std::size_t i = 0; i < 5; ++i) {
      // The first end reads arguments 0 to 4 and the second reads 5 to 9. For example, x2 is a[5].
      const std::optional<double> value = numberArgument(a[end * 5 + i], what[end][i], error);
      if (!value) return false;
      *into[i] = *value;
    }
    if (const auto bad = checkView(ends[end])) {
      error = *bad;
      return false;
    }
  }
  const auto frames = integerArgument(a[10], "the frames", 1, kMaxFlightFrames, error);
  if (!frames) return false;
  const std::optional<std::string> path = fileArgument(a[11], error);
  if (!path) return false;
  int frameMs = kDefaultFlightFrameMs;
  if (a.size() > 12) {
    const auto ms = integerArgument(a[12], "the milliseconds per frame",
                                    fogio::kWebpShortestFrameMs, fogio::kWebpLongestFrameMs, error);
    if (!ms) return false;
    frameMs = *ms;
  }

  // Refused before the movie exists or any frame is drawn.
  if (!movieFitsInMemory(view_.width, view_.height, *frames, error)) return false;
  fogio::WebpAnimation movie(view_.width, view_.height, frameMs);
  {
    fogio::ProgressBar bar("fly", *frames, "frames");
    const auto started = std::chrono::steady_clock::now();
    for (int32_t frame = 0; frame < *frames; ++frame) {
      viewergl::RgbImage image;
      // Frame `frame` of `*frames` is drawn from the view between the two ends given by
      // flightView.
      if (!renderer_.render(terrain_, flightView(ends[0], ends[1], frame, *frames), scene_, image,
                            error))
        return false;
      if (!movie.addFrame(image.pixels.data(), error)) {
        error = "cannot write " + *path + ": " + error;
        return false;
      }
      // How far the frames compress shows only as they come: the flight
      // stops at the first frame that takes its movie past what a WebP file
      // holds, not after the last.
      if (movie.fileBytes() > fogio::kWebpLargestFileBytes) {
        // Fails on the first frame that takes the encoded size past the WebP limit. Nothing has
        // been written to the path by then.
        error = "cannot write " + *path + ": with " + std::to_string(frame + 1) + " of its " +
                std::to_string(*frames) + " frames the movie is past the " +
                std::to_string(fogio::kWebpLargestFileBytes) +
                " bytes a WebP file holds (fewer frames or a smaller VIEW)";
        return false;
      }
      if (frame == 0) {
        // Only the first frame is timed. Its time times the frame count is the estimate given to
        // noteALongFlight.
        const std::chrono::duration<double> first = std::chrono::steady_clock::now() - started;
        noteALongFlight(first.count() * *frames, *frames, *path, bar);
      }
      bar.update(frame + 1);
    }
  }
  std::vector<uint8_t> file;
  // The file is written only after every frame is added and the movie is finished, so a failed
  // flight leaves no partial file.
  if (!movie.finish(file, error)) {
    error = "cannot write " + *path + ": " + error;
    return false;
  }
  if (!fogio::writeWebpFile(*path, file, error)) return false;
  reportWritten(*path);
  return true;
}

bool ViewerSession::stackCommand(const Command &command, std::string &error) {
  const std::optional<std::string> path = fileArgument(command.arguments[0], error);
  if (!path) return false;
  // The stack picture is drawn with the session's stack window canvas.
  if (!writeStackPicture(scene_, stackWindow_, *path, error)) return false;
  reportWritten(*path);
  return true;
}

bool ViewerSession::writeSessionCommand(const Command &command, std::string &error) {
  const std::optional<std::string> path = fileArgument(command.arguments[0], error);
  if (!path) return false;
  // The script is written from the current terrain, view and stack. The checks below only warn and
  // never fail the command.
  if (!writeSessionScript(*path, terrain_, view_, scene_, error)) return false;
  reportWritten(*path);
  // A layer whose file was never saved cannot be opened when the script is
  // replayed; say so while it can still be saved.
  for (const viewerhost::LayerStackEntry &entry : viewerhost::layerStack(scene_)) {
    FeatureLayer *layer = entry.layer;
    if (layer->methods == nullptr || layer->methods->fileNameGet == nullptr) continue;
    const std::string file = takeHostString(layer->methods->fileNameGet(layer));
    // A file name with a double quote, a control character other than tab, or DEL cannot appear in
    // a command line. Such layers are warned about and skipped.
    const bool carried = std::none_of(file.begin(), file.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte == '"' || (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
    if (!carried) {
      std::fprintf(stderr,
                   "fogviewer: warning: %s leaves out the layer labelled %s: its file name holds a "
                   "double quote or a control character, which a command line cannot carry\n",
                   path->c_str(), inQuotes(labelOf(layer)).c_str());
      continue;
    }
    std::error_code ignored;
    // An empty file name is not checked. A name that cannot be checked counts as missing, since
    // the error code is ignored and exists returns false.
    if (!file.empty() && !std::filesystem::exists(file, ignored)) {
      std::fprintf(stderr,
                   "fogviewer: warning: %s names %s, which does not exist yet; SAVE the layer "
                   "before replaying it\n",
                   path->c_str(), inQuotes(file).c_str());
    }
  }
  return true;
}

} // namespace fogviewer
