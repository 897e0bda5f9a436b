#pragma once
// The output choice after the results: no output, print, or save to a named file.

#include <span>
#include <string>
#include <vector>

#include "calc/dose.h"
#include "calc/norms_table.h"
#include "platform/printer.h"
#include "ui/accessory_handler.h"
#include "ui/program_state.h"

namespace vand {

void OutputResults(ProgramState& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result,
                   Printer& printer, const AccessoryKeyHandler& accessoryKey);

// Every place where the program's own files are, or would be, looked for: each
// candidate of the data lookup for the norms and the help, and the crash report.
std::vector<std::string> OwnFiles(const DataFiles& places);

// Writes the sheet under the name, replacing a file of that name only once the whole
// sheet is safely on disk: a failure leaves an existing file as it was. False, with
// nothing written, when the name reaches one of the own files at the moment of writing,
// or what is no regular file (a device, a pipe, a socket), which would keep no sheet.
bool SaveSheetAs(const std::string& path, std::string_view sheet, std::span<const std::string> ownFiles);

// Whether the name is, or reaches, one of the own files.
bool IsOwnFile(const std::string& path, std::span<const std::string> ownFiles);

}  // namespace vand
