// thread_clock.h - the processor time of the calling thread, which the
// benchmarks time with: on a shared machine the time the scheduler gives to
// other processes is not counted, and a long pass, more likely to be
// interrupted than a short one, does not come out slower for it.
#pragma once

#include <time.h>

// Seconds of processor time the calling thread has used.
inline double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
