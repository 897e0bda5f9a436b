#include "platform/web/page_storage.h"

#include <emscripten.h>

#include <cerrno>

namespace vand::page {

namespace {

// page.js answers 0, or the name of the storage's error.
EM_ASYNC_JS(int, PageKeep, (int noSpace, int ioError), {
  if (!Module.vandPage) return 0;
  const failure = await Module.vandPage.keepFiles();
  if (!failure) return 0;
  return failure === "QuotaExceededError" ? noSpace : ioError;
});

EM_JS(int, PageStorageFull, (), {
  return Module.vandPage && Module.vandPage.storageFailure === "QuotaExceededError" ? 1 : 0;
});

EM_JS(void, PageOffer, (const char* name, const char* bytes, int size), {
  if (Module.vandPage) Module.vandPage.offerDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

}  // namespace

int KeepFiles() { return PageKeep(ENOSPC, EIO); }

int StorageError(int err) { return err == EIO && PageStorageFull() ? ENOSPC : err; }

void OfferDownload(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  PageOffer(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace vand::page
