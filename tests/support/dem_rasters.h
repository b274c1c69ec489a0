// dem_rasters.h - small rasters with known cells, written through GDAL's own
// API (a memory raster copied by the driver asked for), for the tests of
// the elevation-model terrain.
#pragma once

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RasterSpec {
  int columns = 0;
  int rows = 0;
  std::vector<double> values; // row by row, in the order the file stores them
  std::optional<std::array<double, 6>> geoTransform;
  std::string crs; // anything OSRSetFromUserInput takes ("EPSG:32616"); empty: none
  std::optional<double> noData;
  GDALDataType type = GDT_Float32;
  std::string unit; // the band's unit type; empty: none
};

// A Float32 raster of `values` with a geotransform and, if named, a
// coordinate system.
inline RasterSpec raster(int columns, int rows, std::vector<double> values,
                         const std::array<double, 6> &geoTransform, std::string crs = {}) {
  RasterSpec spec;
  spec.columns = columns;
  spec.rows = rows;
  spec.values = std::move(values);
  spec.geoTransform = geoTransform;
  spec.crs = std::move(crs);
  return spec;
}

// Writes `spec` as `path` with the GDAL driver `driver` ("GTiff", "AAIGrid").
inline bool writeRaster(const std::string &path, const char *driver, const RasterSpec &spec) {
  GDALAllRegister();
  GDALDriverH memory = GDALGetDriverByName("MEM");
  GDALDriverH target = GDALGetDriverByName(driver);
  if (memory == nullptr || target == nullptr) return false;
  GDALDatasetH source = GDALCreate(memory, "", spec.columns, spec.rows, 1, spec.type, nullptr);
  if (source == nullptr) return false;
  bool ok = true;
  GDALRasterBandH band = GDALGetRasterBand(source, 1);
  std::vector<double> values = spec.values;
  ok = ok && values.size() == static_cast<size_t>(spec.columns) * spec.rows &&
       GDALRasterIO(band, GF_Write, 0, 0, spec.columns, spec.rows, values.data(), spec.columns,
                    spec.rows, GDT_Float64, 0, 0) == CE_None;
  if (spec.geoTransform) {
    std::array<double, 6> gt = *spec.geoTransform;
    ok = ok && GDALSetGeoTransform(source, gt.data()) == CE_None;
  }
  if (!spec.crs.empty()) {
    OGRSpatialReferenceH crs = OSRNewSpatialReference(nullptr);
    ok = ok && OSRSetFromUserInput(crs, spec.crs.c_str()) == OGRERR_NONE &&
         GDALSetSpatialRef(source, crs) == CE_None;
    OSRRelease(crs);
  }
  if (spec.noData) ok = ok && GDALSetRasterNoDataValue(band, *spec.noData) == CE_None;
  if (!spec.unit.empty()) ok = ok && GDALSetRasterUnitType(band, spec.unit.c_str()) == CE_None;
  GDALDatasetH copy =
      ok ? GDALCreateCopy(target, path.c_str(), source, FALSE, nullptr, nullptr, nullptr) : nullptr;
  ok = ok && copy != nullptr;
  if (copy != nullptr) GDALClose(copy);
  GDALClose(source);
  return ok;
}
