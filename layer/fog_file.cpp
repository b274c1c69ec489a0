// fog_file.cpp - opening a Mist layer from its fog file, the save slot and
// the save question asked when a modified layer is closed.
#include "fog_file.h"

#include <cstdio>
#include <cstring>

#include "entry_guard.h"
#include "error_report_scope.h"
#include "file_replacement.h"
#include "fog_layer.h"
#include "layer_create.h"

namespace {

constexpr int kFogFileValues = 7;

// The record's fields in the fog file's order.
constexpr double FogLayer::*kFileOrder[kFogFileValues] = {
    &FogLayer::bottomElevation, &FogLayer::topElevation, &FogLayer::red,
    &FogLayer::green,           &FogLayer::blue,         &FogLayer::density,
    &FogLayer::planeCount,
};

enum class FogFileRead {
  Read,       // all seven numbers are in the record
  NotOpened,  // no file name, or the file could not be opened: nothing read
  NotFogFile, // the file opened but did not yield seven numbers
};

// Reads the seven numbers of the layer's fog file into the record, all of
// them or none. Failures the viewer reports land in `error`.
FogFileRead readFogFile(FogLayer &fog, ErrorReport *error) {
  if (fog.fileName == nullptr) return FogFileRead::NotOpened;
  HfioFile *file = hfio_Open(fog.fileName, "r", error);
  if (file == nullptr) return FogFileRead::NotOpened;
  double values[kFogFileValues];
  int read = 0;
  while (read < kFogFileValues && hfio_Fscanf(file, "%lf", &values[read]) == 1) ++read;
  hfio_Close(file, error);
  if (read < kFogFileValues) return FogFileRead::NotFogFile;
  for (int i = 0; i < kFogFileValues; ++i) fog.*kFileOrder[i] = values[i];
  return FogFileRead::Read;
}

bool writeFogLines(HfioFile *file, void *context) {
  const FogLayer &fog = *static_cast<const FogLayer *>(context);
  bool written = true;
  for (double FogLayer::*field : kFileOrder) {
    if (hfio_Fprintf(file, "%f\n", fog.*field) < 0) written = false;
  }
  return written;
}

// Writes the seven lines to a new file that replaces the old one only once
// it is complete, so a failed save (a full disk, a file size limit) leaves
// the old file whole. 0 when the new file is in place, else EOF. The layer
// is marked saved only then: clearing the flag on a failed save would let
// close drop the user's changes unasked. A layer without a file has nowhere
// to go: the empty path fails in the viewer like any other unwritable file,
// and says so in `error`.
int32_t writeFogFile(FogLayer &fog, ErrorReport *error) {
  const int32_t result = fogFile_replace(fog.fileName, &writeFogLines, &fog, error);
  if (result == 0) fog.modified = 0;
  return result;
}

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

FeatureLayer *fogvlLayerOpen(HostLayer *hostLayer, int32_t hostArgument, int32_t argumentCount,
                             char **arguments) noexcept {
  // A new layer in this scene first: a file that cannot be opened leaves
  // the values a newly created layer has.
  FeatureLayer *layer = fogvlLayerCreate(hostLayer, hostArgument, argumentCount, arguments);
  if (layer == nullptr) return nullptr;
  const FogFileRead read = guardEntry(FogFileRead::NotFogFile, [&] {
    ErrorReportScope report;
    return readFogFile(*fogLayerOf(layer), report.get());
  });
  if (read == FogFileRead::NotFogFile) {
    guardEntry([&] { fogLayer_release(layer); });
    return nullptr;
  }
  return layer;
}

int32_t fogFile_save(FeatureLayer *layer) noexcept {
  return guardEntry(EOF, [&]() -> int32_t {
    FogLayer *fog = fogLayerOf(layer);
    if (fog == nullptr) return EOF;
    // The reason of a failed save is shown, so that the user learns why.
    ErrorReport error = nullptr;
    const int32_t result = writeFogFile(*fog, &error);
    if (error != nullptr) hvis_ProcessErrorReport(&error);
    return result;
  });
}

void fogFile_saveQuestion(const char *fileName, char *question) noexcept {
  if (question == nullptr) return;
  if (fileName == nullptr) {
    hfio_Sprintf(question, "%s", "Save Mist Layer?");
    return;
  }
  // "Save Mist Layer " and "?" around the name, and the terminator.
  constexpr std::size_t kRoom = kFogQuestionSize - sizeof("Save Mist Layer ?");
  constexpr char kEllipsis[] = "...";
  char shown[kRoom + 1];
  const std::size_t length = std::strlen(fileName);
  if (length <= kRoom) {
    std::memcpy(shown, fileName, length + 1);
  } else {
    // The end of a path names the file; keep it, and never start inside a
    // UTF-8 character.
    const char *tail = fileName + length - (kRoom - (sizeof kEllipsis - 1));
    while (*tail != '\0' && isContinuationByte(*tail)) ++tail;
    std::memcpy(shown, kEllipsis, sizeof kEllipsis - 1);
    std::memcpy(shown + sizeof kEllipsis - 1, tail, std::strlen(tail) + 1);
  }
  hfio_Sprintf(question, "Save Mist Layer %s?", shown);
}

void fogFile_offerSave(FeatureLayer *layer) noexcept {
  guardEntry([&] {
    FogLayer *fog = fogLayerOf(layer);
    if (fog == nullptr || fog->modified == 0) return;
    char question[kFogQuestionSize];
    fogFile_saveQuestion(fog->fileName, question);
    if (hvis_QueryYesNo(question, "No", "Yes") == 0) return;
    ErrorReportScope report;
    writeFogFile(*fog, report.get());
  });
}
