// gdal_library.h - GDAL as the DEM reader uses it: its drivers registered
// once, its messages caught while a raster is read (GDAL would otherwise
// print them on standard error), and its handles closed by RAII.
#pragma once

#include <gdal.h>
#include <ogr_srs_api.h>

#include <memory>
#include <string>

namespace fogdem {

// Registers GDAL's drivers the first time it is called; later calls do
// nothing. Safe from any thread.
void registerGdal();

// While one lives, GDAL's warnings and errors on this thread are kept here
// instead of being printed.
class GdalMessages {
 public:
  GdalMessages();
  ~GdalMessages();
  GdalMessages(const GdalMessages &) = delete;
  GdalMessages &operator=(const GdalMessages &) = delete;

  // The last error GDAL reported, on one line without a final period;
  // empty when there was none.
  const std::string &lastError() const { return lastError_; }

 private:
  static void CPL_STDCALL collect(CPLErr level, CPLErrorNum number, const char *message);
  std::string lastError_;
};

struct DatasetCloser {
  void operator()(GDALDatasetH dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct SpatialReferenceRelease {
  void operator()(OGRSpatialReferenceH reference) const { OSRRelease(reference); }
};
using SpatialReference = std::unique_ptr<void, SpatialReferenceRelease>;

} // namespace fogdem
