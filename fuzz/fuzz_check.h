#pragma once
// Like assert, but kept in every build: a broken invariant aborts, which libFuzzer
// reports as a crash with the input that caused it.

#include <cstdio>
#include <cstdlib>

namespace vand::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace vand::fuzz

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::vand::fuzz::Fail(#condition, __FILE__, __LINE__))
