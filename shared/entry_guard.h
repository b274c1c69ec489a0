// entry_guard.h - the one exception firewall of both plug-ins. Every export,
// layer slot and script function is noexcept and runs its body through
// guardEntry, which turns any exception (a host callback or the standard
// library throwing std::bad_alloc, say) into the failure result that the
// entry's contract names. Nothing ever unwinds into a host.
#pragma once

#include <type_traits>
#include <utility>

template <typename Body>
auto guardEntry(std::invoke_result_t<Body &> failure, Body &&body) noexcept
    -> std::invoke_result_t<Body &> {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// For entries without a result: an exception ends the body, nothing more.
template <typename Body>
void guardEntry(Body &&body) noexcept {
  try {
    body();
  } catch (...) { // NOLINT(bugprone-empty-catch): the entry has no failure result to give
  }
}
