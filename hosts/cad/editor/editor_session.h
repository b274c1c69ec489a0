// editor_session.h - the material editor without its window: the material
// being edited, its fields, the time, and the three pictures (swatch, the
// module's preview, the progressive scene), kept in step with each other
// and with the stand-in CAD application.
//
// A change of the material reaches the module as the CAD application hands
// it over: the checked lines become the parameter text of the material's
// map in the host, and dlmTextureCleanup then empties the module's instance
// cache, so that the next sample creates the instance from the new text.
// The window only shows this state and calls these operations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "animation_time.h"
#include "camera.h"
#include "material_document.h"
#include "parameter_fields.h"
#include "preview_picture.h"
#include "progressive_scene.h"
#include "rgb_image.h"
#include "texture_module.h"

namespace fogrender {

// Master units per pattern unit along x and y, for the swatch and the
// scene alike: the scene's own default.
inline constexpr double kEditorPatternScale = 12.0;
inline constexpr int32_t kEditorSceneWidth = 320;
inline constexpr int32_t kEditorSceneHeight = 240;

class EditorSession {
 public:
  // The defaults, or the material file `path` when given. A file that
  // cannot be read leaves the defaults and its reason in openProblem().
  EditorSession(const TextureModule &module, const std::string &path);

  const std::vector<ParameterField> &fields() const { return fields_; }
  const MaterialDocument &document() const { return document_; }
  AnimationTime &time() { return time_; }
  PreviewPicture &preview() { return preview_; }
  ProgressiveScene &scene() { return scene_; }
  // Why the material file given at the start could not be used; empty when
  // it was.
  const std::string &openProblem() const { return openProblem_; }

  // The value text of a parameter in the material: its line's, or the
  // module's default when no line names it.
  std::string valueOf(const ParameterField &field) const;

  // Edits, each checked by the material reader; on refusal `error` holds
  // its line and reason and nothing changes.
  bool setText(const std::string &text, MaterialFileError &error);
  bool setValue(const std::string &name, const std::string &value, MaterialFileError &error);

  // Files. open() on failure leaves the defaults (untitled) and says why.
  bool open(const std::string &path, std::string &error);
  bool save(std::string &error);
  bool saveAs(const std::string &path, std::string &error);

  // Moves the clock on by `realSeconds` while playing, or sets it; the
  // pictures that depend on it follow.
  void advanceTime(double realSeconds);
  bool setSeconds(double seconds);

  // Renders the swatch when the material or the time changed since the
  // last one; true when it did. False as well when Ctrl-C stopped it.
  bool updateSwatch();
  const RgbImage &swatch() const { return swatch_; }

 private:
  // Hands the document's lines to the host and empties the module's cache;
  // every picture is then out of date.
  void handOver();
  void timeMoved();

  const TextureModule &module_;
  std::vector<ParameterField> fields_;
  MaterialDocument document_;
  AnimationTime time_;
  PreviewPicture preview_;
  ProgressiveScene scene_;
  RgbImage swatch_;
  bool swatchWanted_ = true;
  std::string openProblem_;
};

} // namespace fogrender
