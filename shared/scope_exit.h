// scope_exit.h - runs a clean-up when the scope ends, however it ends: what
// an entry changed for the host is put back on every way out, its failure
// paths included.
#pragma once

#include <utility>

#include "entry_guard.h"

template <typename Cleanup>
class ScopeExit {
 public:
  explicit ScopeExit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
  // A clean-up that throws is cut short there; nothing leaves a destructor.
  ~ScopeExit() { guardEntry(cleanup_); }
  ScopeExit(const ScopeExit &) = delete;
  ScopeExit &operator=(const ScopeExit &) = delete;

 private:
  Cleanup cleanup_;
};
