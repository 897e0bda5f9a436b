#include "platform/shared/before_write_hook.h"

#include <functional>
#include <utility>

#include "platform/files.h"

namespace vand::sys {

namespace {

std::function<void()>& BeforeWriteHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void RunBeforeWriteHook() {
  if (BeforeWriteHook()) BeforeWriteHook()();
}

void SetBeforeWriteHook(std::function<void()> hook) { BeforeWriteHook() = std::move(hook); }

}  // namespace vand::sys
