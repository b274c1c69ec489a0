// error_report_scope.h - the layer plug-in's one way of handing error
// reports to the viewer. A host operation that can fail takes a report; the
// plug-in passes on the caller's report wherever the viewer gave one, and
// otherwise a report of its own that is shown through
// hvis_ProcessErrorReport (the only operation that clears one) when the
// scope ends. No report is ever dropped while it holds an error.
#pragma once

#include "entry_guard.h"
#include "viewer_host.h"

class ErrorReportScope {
 public:
  // Reports into the caller's report when given, else into a local one.
  explicit ErrorReportScope(ErrorReport *callers = nullptr) : callers_(callers) {}
  ~ErrorReportScope() {
    if (local_ != nullptr) guardEntry([this] { hvis_ProcessErrorReport(&local_); });
  }
  ErrorReportScope(const ErrorReportScope &) = delete;
  ErrorReportScope &operator=(const ErrorReportScope &) = delete;

  // The report to hand to host operations for the life of the scope.
  ErrorReport *get() { return callers_ != nullptr ? callers_ : &local_; }

 private:
  ErrorReport *callers_;
  ErrorReport local_ = nullptr;
};
