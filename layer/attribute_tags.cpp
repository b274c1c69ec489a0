// attribute_tags.cpp - walks the tag lists of the attributesGet and
// attributesSet slots over a layer's FogLayer record.
#include "attribute_tags.h"

#include <cstdarg>

#include "entry_guard.h"
#include "fog_draw.h"
#include "fog_layer.h"

namespace {

// What follows a tag in the list.
enum class TagValues {
  One,        // one double field
  PlaneCount, // the plane count: int32 when read, as stored when written
  Four,       // four double fields in a row
  Array3,     // one pointer to three doubles
};

struct TagRow {
  int32_t tag;
  TagValues values;
  double FogLayer::*fields[4];
};

// Every tag with the record fields it reaches, in tag order.
constexpr TagRow kTags[] = {
    {FOG_ATTRIBUTE_DENSITY, TagValues::One, {&FogLayer::density}},
    {FOG_ATTRIBUTE_PLANE_COUNT, TagValues::PlaneCount, {&FogLayer::planeCount}},
    {FOG_ATTRIBUTE_BOTTOM_ELEVATION, TagValues::One, {&FogLayer::bottomElevation}},
    {FOG_ATTRIBUTE_TOP_ELEVATION, TagValues::One, {&FogLayer::topElevation}},
    {FOG_ATTRIBUTE_RECTANGLE,
     TagValues::Four,
     {&FogLayer::xMin, &FogLayer::yMin, &FogLayer::xMax, &FogLayer::yMax}},
    {FOG_ATTRIBUTE_COLOR, TagValues::Array3, {&FogLayer::red, &FogLayer::green, &FogLayer::blue}},
};

const TagRow *rowOf(int32_t tag) {
  for (const TagRow &row : kTags) {
    if (row.tag == tag) return &row;
  }
  return nullptr;
}

// Stores through a caller's pointer only when it is there.
template <typename T>
void deliver(T *target, T value) {
  if (target != nullptr) *target = value;
}

// The analyzer loses track of a va_list handed to a helper; the slot starts
// and ends it around the walk.
void getValues(FogLayer &fog, const TagRow &row, va_list &arguments) {
  switch (row.values) {
    case TagValues::One:
      deliver(va_arg(arguments, double *),
              fog.*row.fields[0]); // NOLINT(clang-analyzer-valist.Uninitialized)
      break;
    case TagValues::PlaneCount:
      deliver(va_arg(arguments, int32_t *), fogLayer_truncatePlaneCount(fog.planeCount));
      break;
    case TagValues::Four:
      // Four pointers are consumed whichever of them are null.
      for (double FogLayer::*field : row.fields) deliver(va_arg(arguments, double *), fog.*field);
      break;
    case TagValues::Array3:
      if (double *values = va_arg(arguments, double *); values != nullptr) {
        for (int i = 0; i < 3; ++i) values[i] = fog.*row.fields[i];
      }
      break;
  }
}

void setValues(FogLayer &fog, const TagRow &row, va_list &arguments) {
  switch (row.values) {
    case TagValues::One:
      fog.*row.fields[0] = va_arg(arguments, double); // NOLINT(clang-analyzer-valist.Uninitialized)
      break;
    case TagValues::PlaneCount:
      fog.planeCount = va_arg(arguments, int32_t);
      break;
    case TagValues::Four:
      for (double FogLayer::*field : row.fields) fog.*field = va_arg(arguments, double);
      break;
    case TagValues::Array3:
      if (const double *values = va_arg(arguments, const double *); values != nullptr) {
        for (int i = 0; i < 3; ++i) fog.*row.fields[i] = values[i];
      }
      break;
  }
}

// Tags left to right until the end tag; a tag not in the table consumes
// nothing.
template <void (*Values)(FogLayer &, const TagRow &, va_list &)>
void walkTags(FogLayer &fog, va_list &arguments) {
  for (;;) {
    const int32_t tag = va_arg(arguments, int32_t); // NOLINT(clang-analyzer-valist.Uninitialized)
    if (tag == FOG_ATTRIBUTE_END) return;
    if (const TagRow *row = rowOf(tag)) Values(fog, *row, arguments);
  }
}

} // namespace

int32_t fogLayer_attributesGet(FeatureLayer *layer, ErrorReport *error, ...) noexcept {
  FogLayer *fog = fogLayerOf(layer);
  if (fog == nullptr) return 0;
  va_list arguments;
  va_start(arguments, error);
  guardEntry([&] { walkTags<getValues>(*fog, arguments); });
  va_end(arguments);
  return 0;
}

void fogLayer_attributesSet(FeatureLayer *layer, ErrorReport *error, ...) noexcept {
  FogLayer *fog = fogLayerOf(layer);
  if (fog == nullptr) return;
  va_list arguments;
  va_start(arguments, error);
  guardEntry([&] { walkTags<setValues>(*fog, arguments); });
  va_end(arguments);
}
