#pragma once
// The output choice after the results: no output, print, or save to a named file.

#include <string>

#include "calc/dose.h"
#include "calc/norms_table.h"
#include "platform/printer.h"
#include "ui/accessory_handler.h"
#include "ui/machine.h"

namespace vand {

inline constexpr HelpTopic kOutputListTopic = TopicOf(HelpStep::OutputList);
inline constexpr HelpTopic kFileNameTopic = TopicOf(HelpStep::FileName);

void OutputResults(Machine& m, const NormsTable& norms, const ConsultationInput& input, const DoseResult& result,
                   Printer& printer, const AccessoryKeyHandler& accessoryKey);

// Writes the sheet under the name, replacing a file of that name only once the whole
// sheet is safely on disk: a failure leaves an existing file as it was.
void SaveSheetAs(const std::string& path, std::string_view sheet);

// Whether the name is, or reaches, one of the program's own files.
bool IsOwnFile(const std::string& path);

}  // namespace vand
