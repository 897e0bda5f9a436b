#pragma once
// Where the doctor's sheets go when the program starts from its Start-menu shortcut: the
// user's own Documents\Vandorisema, made on the first start. A shortcut cannot start in a
// folder that is not there yet, and only the program can ask Windows where the user's
// Documents are (they may have been moved), so the shortcut starts in the user's profile
// with VANDORISEMA_START_IN=Documents and the program moves on from there.

#include <string>

namespace vand::win {

// Makes <documents>\Vandorisema where it is missing and makes it the working folder.
// False, with the working folder as it was, where it cannot be made or entered.
bool EnterSheetsFolder(const std::wstring& documents);

// Does so for the user's Documents when VANDORISEMA_START_IN is Documents; otherwise, or
// where Windows tells no Documents folder, the working folder stays.
void EnterSheetsFolderWhenAsked();

}  // namespace vand::win
