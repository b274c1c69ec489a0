// layer_label.h - a layer's label as the stack shows it, read through the
// layer's own slot (the plug-in's heap copy freed again).
#pragma once

#include <string>

#include "viewer_host.h"

namespace fogviewer {

// The label the layer gives; empty when it gives none.
inline std::string layerLabel(FeatureLayer *layer) {
  if (layer->methods == nullptr || layer->methods->labelGet == nullptr) return {};
  char *label = layer->methods->labelGet(layer);
  std::string text = label != nullptr ? label : "";
  hmsc_HeapFree(label);
  return text;
}

} // namespace fogviewer
