// stack_picture.cpp - composing the layer stack from the layers' icons on a
// canvas of the stand-in toolkit and writing it out.
#include "stack_picture.h"

#include <algorithm>
#include <string>

#include "canvas_control.h"
#include "replace_file.h"
#include "viewer_control.h"

namespace fogviewer {
namespace {

// This text marks a hidden row, drawn in the grey of kHiddenColour.
constexpr char kHiddenMark[] = "hidden";
const UikColor kHiddenColour = {0, 0.45, 0.45, 0.45};

// Labels a hidden row at its right end, centred on the row's middle line.
void markHidden(UikCanvasContext *context, int32_t rowTop) {
  // Errors from the font, extent, colour and text calls are collected here and not acted on.
  ErrorReport error = nullptr;
  uik_CanvasContextSetFont(context, "stackerbold", &error);
  int32_t advance = 0, width = 0, top = 0, bottom = 0;
  uik_CanvasContextGetStringExtents(context, kHiddenMark, &advance, &width, &top, &bottom, &error);
  uik_CanvasContextSetForeground(context, &kHiddenColour, &error);
  // The text's right end sits 10 pixels in from the picture's right edge.
  const int32_t x = kStackWidth - advance - 10;
  // The middle of the text's top-bottom extent is placed on the row's middle line.
  const int32_t y = rowTop + kStackRowHeight / 2 - (top + bottom) / 2;
  uik_CanvasDrawText(context, kHiddenMark, x, y, &error);
}

} // namespace

bool writeStackPicture(Scene *scene, UikCanvas *stackWindow, const std::string &path,
                       std::string &error) {
  if (stackWindow == nullptr || stackWindow->display == nullptr) {
    error = "the viewer has no stack window";
    return false;
  }
  // Every message logged from here on, including a failed icon's, makes the command fail below.
  const std::size_t shownBefore = viewerhost::errorLog().size();
  const std::vector<viewerhost::LayerStackEntry> stack = viewerhost::layerStack(scene);
  // An empty stack still gives a one-row picture.
  const std::size_t rows = std::max<std::size_t>(1, stack.size());
  // Rows are checked against this before the height is formed, so the canvas side never exceeds
  // kScreenCanvasMaxSide.
  constexpr std::size_t kMostRows = viewerhost::kScreenCanvasMaxSide / kStackRowHeight;
  if (rows > kMostRows) {
    error = "the stack picture of " + std::to_string(rows) + " layers would be " +
            std::to_string(rows * kStackRowHeight) + " pixels high; a picture holds at most " +
            std::to_string(kMostRows) + " layers (" +
            std::to_string(viewerhost::kScreenCanvasMaxSide) + " pixels)";
    return false;
  }
  UikCanvas *picture = viewerhost::createScreenCanvas(stackWindow->display, kStackWidth,
                                                      static_cast<int32_t>(rows) * kStackRowHeight);
  if (picture == nullptr) {
    error = "the stack picture could not be made: out of memory";
    return false;
  }
  ErrorReport report = nullptr;
  UikCanvasContext *context = uik_CanvasContextCreate(picture, &report);
  // Rows are drawn only while a context exists. Without one, the picture stays as it was made.
  for (std::size_t row = 0; row < stack.size() && context != nullptr; ++row) {
    FeatureLayer *layer = stack[row].layer;
    const int32_t rowTop = static_cast<int32_t>(row) * kStackRowHeight;
    if (layer != nullptr && layer->methods != nullptr && layer->methods->stackIconGet != nullptr) {
      ErrorReport iconError = nullptr;
      // An icon's error report goes to hvis_ProcessErrorReport.
      UikCanvas *icon = layer->methods->stackIconGet(layer, stackWindow, kStackWidth, &iconError);
      if (iconError != nullptr) hvis_ProcessErrorReport(&iconError);
      // A null icon gives no size, and its row is left empty. The copy is clipped to the picture's
      // width and one row's height, so a tall icon cannot spill into the next row.
      if (const auto size = viewerhost::canvasSize(icon)) {
        ErrorReport copyError = nullptr;
        uik_CanvasCopyArea(context, icon, 0, 0, std::min(size->width, kStackWidth),
                           std::min(size->height, kStackRowHeight), 0, rowTop, &copyError);
      }
    }
    // The mark is drawn after the icon, so it lies on top of it.
    if (!stack[row].shown) markHidden(context, rowTop);
  }
  if (context != nullptr) uik_CanvasContextDelete(context, &report);
  // A row whose icon could not be made is not a picture of the stack: the
  // command fails and nothing is written, one outcome for the file.
  const std::vector<std::string> shown = viewerhost::errorLog();
  if (shown.size() > shownBefore) {
    uik_CanvasDelete(picture, &report);
    error = shown.back();
    return false;
  }

  // The picture goes to a replacement that takes the path's place only on commit. After abandon,
  // an earlier file of that name stays as it was.
  fogio::FileReplacement file;
  bool written = file.open(path, error);
  if (written && !viewerhost::writeCanvasPng(picture, file.stream()))
    written = file.abandon(error, "the picture could not be encoded");
  uik_CanvasDelete(picture, &report);
  // The picture is freed on every path. The commit runs only if the encoding succeeded.
  return written && file.commit(error);
}

} // namespace fogviewer
