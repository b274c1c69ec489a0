// Outside the noise kernels that it picks at run time, the texture module
// uses no AVX instruction, so it loads and runs on any x86-64 CPU.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Per function of the library, how many of its instructions are VEX or EVEX
// encoded (mnemonics v...) or use the 256- and 512-bit registers.
std::map<std::string, int> avxInstructionsByFunction(const std::string &path,
                                                     std::string *failure) {
  std::map<std::string, int> counts;
  const std::string command = "objdump -d -C --no-show-raw-insn '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    *failure = "cannot run objdump";
    return counts;
  }
  std::string output;
  char chunk[4096];
  while (std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) output += chunk;
  if (pclose(pipe.release()) != 0) {
    *failure = "objdump failed: " + output.substr(0, 400);
    return counts;
  }
  std::istringstream lines(output);
  std::string line;
  std::string function;
  while (std::getline(lines, line)) {
    // "0000000000012340 <name>:" opens a function; "   12345:\tmnemonic operands" is an
    // instruction.
    if (!line.empty() && line.back() == ':' && line.find(" <") != std::string::npos) {
      function = line.substr(line.find(" <") + 2);
      function.resize(function.size() - 2);
      continue;
    }
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || function.empty()) continue;
    const std::string instruction = line.substr(tab + 1);
    if (instruction.empty()) continue;
    const bool vex = instruction[0] == 'v';
    const bool wide = instruction.find("%ymm") != std::string::npos ||
                      instruction.find("%zmm") != std::string::npos;
    if (vex || wide) ++counts[function];
  }
  return counts;
}

// An unoptimised clang build keeps out-of-line copies of the AVX intrinsics
// the kernels use (_mm256_..., _mm512_...); only the kernels' own units are
// compiled for AVX, so only they can have made them.
bool isRunTimeChosenKernel(const std::string &function) {
  for (const char *mark : {"Avx2", "Avx512", "scalarLowerLattice"})
    if (function.find(mark) != std::string::npos) return true;
  return function.starts_with("_mm256_") || function.starts_with("_mm512_");
}

TEST(BaselineInstructionSet, OnlyTheRunTimeChosenKernelsUseAvx) {
  std::string failure;
  const std::map<std::string, int> counts = avxInstructionsByFunction(FOG_CAD_PLUGIN, &failure);
  ASSERT_TRUE(failure.empty()) << failure;
  bool kernelsSeen = false;
  for (const auto &[function, count] : counts) {
    if (isRunTimeChosenKernel(function)) {
      kernelsSeen = true;
      continue;
    }
    ADD_FAILURE() << function << " has " << count << " AVX instructions";
  }
  EXPECT_TRUE(kernelsSeen) << "the AVX2 and AVX-512 kernels should show up in the scan";
}

} // namespace
