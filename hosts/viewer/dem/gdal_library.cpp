// gdal_library.cpp - GDAL's drivers registered once, and its messages kept
// by the reader rather than printed.
#include "gdal_library.h"

#include <cpl_error.h>

#include <mutex>

namespace fogdem {

void registerGdal() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

GdalMessages::GdalMessages() {
  CPLPushErrorHandlerEx(&GdalMessages::collect, this);
}

GdalMessages::~GdalMessages() {
  CPLPopErrorHandler();
}

void CPL_STDCALL GdalMessages::collect(CPLErr level, CPLErrorNum /*number*/, const char *message) {
  auto *self = static_cast<GdalMessages *>(CPLGetErrorHandlerUserData());
  if (self == nullptr || level < CE_Failure || message == nullptr) return;
  std::string text = message;
  for (char &c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  self->lastError_ = text;
}

} // namespace fogdem
