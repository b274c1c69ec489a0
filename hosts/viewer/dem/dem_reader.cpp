// dem_reader.cpp - one band of a raster read through GDAL into a grid of
// elevations in metres, north up, at most the vertex limit in size. GDAL
// does the reading, the averaging down to the mesh size and, for rasters in
// degrees or rotated ones, the resampling onto a north-up grid in metres.
#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdalwarper.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "dem_grid.h"
#include "gdal_library.h"

namespace fogdem {
namespace {

using GeoTransform = std::array<double, 6>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFoot = 0.3048;
constexpr double kUsSurveyFoot = 1200.0 / 3937.0;

struct GridSize {
  int32_t columns = 0;
  int32_t rows = 0;
};

// Metres per unit of an elevation unit as GDAL drivers write it (case and
// spaces aside); 0 when the text names no unit we know.
double unitInMetres(const char *unit) {
  struct Unit {
    const char *name;
    double metres;
  };
  static const Unit kUnits[] = {{"m", 1.0},
                                {"metre", 1.0},
                                {"metres", 1.0},
                                {"meter", 1.0},
                                {"meters", 1.0},
                                {"ft", kFoot},
                                {"foot", kFoot},
                                {"feet", kFoot},
                                {"internationalfoot", kFoot},
                                {"ftus", kUsSurveyFoot},
                                {"us-ft", kUsSurveyFoot},
                                {"usft", kUsSurveyFoot},
                                {"ussurveyfoot", kUsSurveyFoot},
                                {"ussurveyfeet", kUsSurveyFoot},
                                {"us_survey_foot", kUsSurveyFoot}};
  std::string text;
  for (const char *c = unit != nullptr ? unit : ""; *c != '\0'; ++c) {
    if (!std::isspace(static_cast<unsigned char>(*c)))
      text += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  for (const Unit &known : kUnits)
    if (text == known.name) return known.metres;
  return 0.0;
}

// The largest grid, in the raster's proportions, within the vertex limit;
// never below 2 x 2.
GridSize meshSize(int64_t columns, int64_t rows, int64_t maxVertices) {
  if (columns * rows <= maxVertices)
    return {static_cast<int32_t>(columns), static_cast<int32_t>(rows)};
  const double scale =
      std::sqrt(static_cast<double>(maxVertices) / (static_cast<double>(columns) * rows));
  int64_t c = std::max<int64_t>(2, static_cast<int64_t>(columns * scale));
  int64_t r = std::max<int64_t>(2, static_cast<int64_t>(rows * scale));
  c = std::max<int64_t>(2, std::min(c, maxVertices / r));
  r = std::max<int64_t>(2, std::min(r, maxVertices / c));
  return {static_cast<int32_t>(c), static_cast<int32_t>(r)};
}

// The whole band as `size` samples. Where that is fewer than the band's
// cells, GDAL averages the cells under each sample (from an overview where
// the file has one), leaving out those its mask marks. Samples the mask
// marks as holes, and values that are not finite, become NaN.
bool readBand(GDALRasterBandH band, GridSize size, std::vector<double> &values) {
  const int columns = GDALGetRasterBandXSize(band);
  const int rows = GDALGetRasterBandYSize(band);
  const std::size_t count = static_cast<std::size_t>(size.columns) * size.rows;
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg =
      size.columns == columns && size.rows == rows ? GRIORA_NearestNeighbour : GRIORA_Average;
  values.assign(count, 0.0);
  if (GDALRasterIOEx(band, GF_Read, 0, 0, columns, rows, values.data(), size.columns, size.rows,
                     GDT_Float64, 0, 0, &extra) != CE_None)
    return false;
  if ((GDALGetMaskFlags(band) & GMF_ALL_VALID) == 0) {
    // A sample is a hole only when every cell under it is one.
    std::vector<uint8_t> mask(count, 0);
    if (GDALRasterIOEx(GDALGetMaskBand(band), GF_Read, 0, 0, columns, rows, mask.data(),
                       size.columns, size.rows, GDT_Byte, 0, 0, &extra) != CE_None)
      return false;
    for (std::size_t i = 0; i < count; ++i)
      if (mask[i] == 0) values[i] = kNaN;
  }
  for (double &v : values)
    if (!std::isfinite(v)) v = kNaN;
  return true;
}

// The georeferencing of `size` samples over the whole of a raster of
// columns x rows cells.
GeoTransform scaledTo(const GeoTransform &gt, int64_t columns, int64_t rows, GridSize size) {
  const double sx = static_cast<double>(columns) / size.columns;
  const double sy = static_cast<double>(rows) / size.rows;
  return {gt[0], gt[1] * sx, gt[2] * sy, gt[3], gt[4] * sx, gt[5] * sy};
}

// The smallest and largest of the valid values; false when there is none.
bool rangeOf(const std::vector<double> &values, double &lower, double &upper) {
  bool any = false;
  for (const double v : values) {
    if (std::isnan(v)) continue;
    lower = any ? std::min(lower, v) : v;
    upper = any ? std::max(upper, v) : v;
    any = true;
  }
  return any;
}

// The grid of north-up samples: rows turned to run from the north and
// columns from the west whichever way the raster stores them, coordinates
// and elevations converted to metres.
void gridFrom(const std::vector<double> &values, GridSize size, const GeoTransform &gt,
              double metresPerUnit, double metresPerElevationUnit, DemGrid &grid) {
  grid.columns = size.columns;
  grid.rows = size.rows;
  grid.heights.assign(values.size(), kNaN);
  for (int32_t row = 0; row < size.rows; ++row) {
    const int32_t fromRow = gt[5] > 0.0 ? size.rows - 1 - row : row;
    for (int32_t column = 0; column < size.columns; ++column) {
      const int32_t fromColumn = gt[1] < 0.0 ? size.columns - 1 - column : column;
      grid.heights[static_cast<std::size_t>(row) * size.columns + column] =
          values[static_cast<std::size_t>(fromRow) * size.columns + fromColumn] *
          metresPerElevationUnit;
    }
  }
  // Samples sit at the centres of their cells.
  const double x0 = gt[0] + 0.5 * gt[1], x1 = gt[0] + (size.columns - 0.5) * gt[1];
  const double y0 = gt[3] + 0.5 * gt[5], y1 = gt[3] + (size.rows - 0.5) * gt[5];
  grid.west = std::min(x0, x1) * metresPerUnit;
  grid.south = std::min(y0, y1) * metresPerUnit;
  grid.xSize = std::abs(x1 - x0) * metresPerUnit;
  grid.ySize = std::abs(y1 - y0) * metresPerUnit;
}

// An azimuthal equidistant projection in metres centred on the middle of a
// raster in degrees, on the raster's own datum; empty, with the reason in
// `why`, when the raster's corners are not places on the globe.
std::string localProjection(OGRSpatialReferenceH geographic, const GeoTransform &gt,
                            int64_t columns, int64_t rows, std::string &why) {
  double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
  for (int corner = 0; corner < 4; ++corner) {
    const double c = (corner & 1) != 0 ? static_cast<double>(columns) : 0.0;
    const double r = (corner & 2) != 0 ? static_cast<double>(rows) : 0.0;
    const double lon = gt[0] + gt[1] * c + gt[2] * r;
    const double lat = gt[3] + gt[4] * c + gt[5] * r;
    west = corner == 0 ? lon : std::min(west, lon);
    east = corner == 0 ? lon : std::max(east, lon);
    south = corner == 0 ? lat : std::min(south, lat);
    north = corner == 0 ? lat : std::max(north, lat);
  }
  if (!(south >= -90.0 && north <= 90.0 && east - west <= 360.0 && west >= -540.0 &&
        east <= 540.0)) {
    why = "its corners are not longitudes and latitudes on the globe, so it cannot be placed";
    return {};
  }
  const SpatialReference local(OSRNewSpatialReference(nullptr));
  char *wkt = nullptr;
  if (OSRCopyGeogCSFrom(local.get(), geographic) != OGRERR_NONE ||
      OSRSetAE(local.get(), (south + north) / 2, (west + east) / 2, 0.0, 0.0) != OGRERR_NONE ||
      OSRSetLinearUnits(local.get(), SRS_UL_METER, 1.0) != OGRERR_NONE ||
      OSRExportToWkt(local.get(), &wkt) != OGRERR_NONE) {
    CPLFree(wkt);
    why = "its coordinate system cannot be placed on a local projection";
    return {};
  }
  std::string text = wkt;
  CPLFree(wkt);
  return text;
}

// Samples already read in a rotated or geographic layout, resampled by
// GDAL's warper onto a north-up grid: in metres on a local projection for a
// geographic raster, in the raster's own system otherwise.
bool warpNorthUp(std::vector<double> &values, GridSize &size, GeoTransform &gt,
                 OGRSpatialReferenceH crs, const std::string &targetWkt, int64_t maxVertices,
                 std::string &why) {
  GDALDriverH memory = GDALGetDriverByName("MEM");
  const Dataset source(
      memory != nullptr ? GDALCreate(memory, "", size.columns, size.rows, 1, GDT_Float64, nullptr)
                        : nullptr);
  if (!source) {
    why = "cannot be resampled (no memory raster)";
    return false;
  }
  GDALRasterBandH band = GDALGetRasterBand(source.get(), 1);
  if (GDALSetGeoTransform(source.get(), gt.data()) != CE_None ||
      (crs != nullptr && GDALSetSpatialRef(source.get(), crs) != CE_None) ||
      GDALSetRasterNoDataValue(band, kNaN) != CE_None ||
      GDALRasterIO(band, GF_Write, 0, 0, size.columns, size.rows, values.data(), size.columns,
                   size.rows, GDT_Float64, 0, 0) != CE_None) {
    why = "cannot be resampled";
    return false;
  }
  const Dataset warped(GDALAutoCreateWarpedVRT(source.get(), nullptr,
                                               targetWkt.empty() ? nullptr : targetWkt.c_str(),
                                               GRA_Bilinear, 0.125, nullptr));
  if (!warped) {
    why = "cannot be placed on a map";
    return false;
  }
  const int64_t columns = GDALGetRasterXSize(warped.get());
  const int64_t rows = GDALGetRasterYSize(warped.get());
  GeoTransform warpedGt{};
  if (columns < 2 || rows < 2 || GDALGetGeoTransform(warped.get(), warpedGt.data()) != CE_None) {
    why = "cannot be placed on a map";
    return false;
  }
  size = meshSize(columns, rows, maxVertices);
  if (!readBand(GDALGetRasterBand(warped.get(), 1), size, values)) {
    why = "cannot be resampled";
    return false;
  }
  gt = scaledTo(warpedGt, columns, rows, size);
  return true;
}

} // namespace

bool readDem(const DemRequest &request, DemGrid &grid, std::string &error) {
  registerGdal();
  const GdalMessages messages;
  const auto fail = [&](const std::string &why) {
    error = request.path + ": " + why;
    return false;
  };
  // GDAL's own words, where it gave any, after ours.
  const auto withReason = [&](const std::string &why) {
    return messages.lastError().empty() ? why : why + " (" + messages.lastError() + ")";
  };

  const Dataset dataset(GDALOpenEx(request.path.c_str(),
                                   GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                                   nullptr, nullptr, nullptr));
  if (!dataset) {
    // A name GDAL opens need not be a file (a subdataset, say), so the file
    // is looked for only to say why it did not open.
    VSIStatBufL stat{};
    if (VSIStatExL(request.path.c_str(), &stat, VSI_STAT_EXISTS_FLAG) != 0)
      return fail("no such file");
    return fail(withReason("not a raster that GDAL reads"));
  }
  const int bands = GDALGetRasterCount(dataset.get());
  if (bands < 1) return fail("holds no raster band");
  if (request.band < 1 || request.band > bands) {
    return fail("has no band " + std::to_string(request.band) + " (it has " +
                std::to_string(bands) + (bands == 1 ? " band)" : " bands)"));
  }
  const int64_t columns = GDALGetRasterXSize(dataset.get());
  const int64_t rows = GDALGetRasterYSize(dataset.get());
  if (columns < 2 || rows < 2) {
    return fail("a terrain needs at least 2 x 2 cells, this raster has " + std::to_string(columns) +
                " x " + std::to_string(rows));
  }
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), request.band);

  GeoTransform gt{};
  if (GDALGetGeoTransform(dataset.get(), gt.data()) != CE_None)
    gt = {0.0, 1.0, 0.0, static_cast<double>(rows), 0.0, -1.0};
  const double determinant = gt[1] * gt[5] - gt[2] * gt[4];
  if (!std::all_of(gt.begin(), gt.end(), [](double v) { return std::isfinite(v); }) ||
      determinant == 0.0 || !std::isfinite(determinant))
    return fail("its georeferencing is degenerate (cells of no size)");

  OGRSpatialReferenceH crs = GDALGetSpatialRef(dataset.get());
  const bool geographic = crs != nullptr && OSRIsGeographic(crs) != 0;
  if (crs != nullptr && OSRIsGeocentric(crs) != 0)
    return fail("its coordinate system is geocentric, which cannot be placed on a map");
  if (crs != nullptr && !geographic && OSRIsProjected(crs) == 0 && OSRIsLocal(crs) == 0)
    return fail("its coordinate system cannot be placed on a map");
  double metresPerUnit = 1.0;
  if (crs != nullptr && !geographic) metresPerUnit = OSRGetLinearUnits(crs, nullptr);
  if (!(metresPerUnit > 0.0) || !std::isfinite(metresPerUnit))
    return fail("its coordinate system has no usable length unit");
  double metresPerElevationUnit = unitInMetres(GDALGetRasterUnitType(band));
  if (metresPerElevationUnit == 0.0) metresPerElevationUnit = geographic ? 1.0 : metresPerUnit;

  const int64_t maxVertices = std::max(request.maxVertices, kLeastMaxVertices);
  GridSize size = meshSize(columns, rows, maxVertices);
  std::vector<double> values;
  if (!readBand(band, size, values)) return fail(withReason("cannot be read"));
  GeoTransform sampleGt = scaledTo(gt, columns, rows, size);
  // The range is that of the cells as read: every cell's where the raster
  // fits the mesh. Resampling onto a north-up grid below only blends them.
  double lower = 0.0, upper = 0.0;
  if (!rangeOf(values, lower, upper)) return fail("has no valid cell (every cell is no-data)");

  const bool northUp = gt[2] == 0.0 && gt[4] == 0.0;
  if (geographic || !northUp) {
    std::string why;
    std::string target;
    if (geographic) {
      target = localProjection(crs, gt, columns, rows, why);
      if (target.empty()) return fail(why);
      metresPerUnit = 1.0;
    }
    if (!warpNorthUp(values, size, sampleGt, crs, target, maxVertices, why))
      return fail(withReason(why));
  }
  gridFrom(values, size, sampleGt, metresPerUnit, metresPerElevationUnit, grid);
  grid.lower = lower * metresPerElevationUnit;
  grid.upper = upper * metresPerElevationUnit;
  return true;
}

} // namespace fogdem
