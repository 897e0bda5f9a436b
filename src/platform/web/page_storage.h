#pragma once
// The page's working folder is kept in the browser's storage (IndexedDB) between visits:
// what the program writes there is in memory until it is kept, and a saved sheet is also
// offered to the person as a download under its name.

#include <string>
#include <string_view>

namespace vand::page {

// Keeps the working folder in the browser's storage, waiting until it is done: 0, ENOSPC
// when the storage's quota is used up, EIO for any other failure of the storage. 0 where
// the browser keeps nothing (no IndexedDB, or no page): the download is then the copy.
int KeepFiles();

// The error of a file's sync that the storage refused: ENOSPC where its quota is used up,
// else `err` as it is.
int StorageError(int err);

// Offers bytes as a download under a file name (its last part); nothing without a page.
void OfferDownload(const std::string& path, std::string_view bytes);

}  // namespace vand::page
