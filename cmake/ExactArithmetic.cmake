# fog_exact_arithmetic: the compiler options of code whose floating-point
# results are compared bit for bit, with a plain reference or across
# builds: the plug-ins, the stand-in hosts' arithmetic they read, fogrender's
# ray casting, and the tests and benchmarks that work out expected values.
# A target links it PRIVATE, so the options stay on that target's own
# sources; the window and UI code, the PNG and WebP writers and the like
# are compiled without them.
#
# No fused multiply-add (one rounding in place of two) and no fast-math
# (reassociation, no NaNs or infinities): either changes a result's bits.
add_library(fog_exact_arithmetic INTERFACE)
target_compile_options(fog_exact_arithmetic INTERFACE -ffp-contract=off -fno-fast-math)
# GCC 12's SLP vectorizer drops double -> float -> double round trips that it
# pairs up (two neighbouring values rounded to float come out unrounded),
# which would break every single-precision store the arithmetic relies on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(fog_exact_arithmetic INTERFACE -fno-tree-slp-vectorize)
endif()
