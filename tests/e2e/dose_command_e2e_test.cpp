// The command line's consultation from the real program: its answer in text and JSON,
// and its failures.

#include "core/dose_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "install/run_command.h"
#include "support/temp_dir.h"

namespace vand {
namespace {

using test::Quoted;
using test::RunCommand;

// Norms of 1 mmol/kg for every ion and group, and 0.4 ml/kg per mmol/l for potassium's
// deficit, written as the norms file has them.
std::string OneNorms() {
  std::string text;
  for (int row = 1; row <= kNormsRows; ++row) {
    for (int age = 1; age <= kAgeGroupCount; ++age) text += std::string(age > 1 ? "," : "") + (row == 5 ? "0.4" : "1");
    text += "\r\n";
  }
  return text;
}

class DoseCommand : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("baza.dat", OneNorms()); }

  // The program in the test's directory, with no other data place to find norms in.
  // `redirect` is shell text after the command (its output elsewhere).
  test::CommandResult Run(const std::vector<std::string>& arguments, const std::string& lang = "C",
                          const std::string& redirect = "") {
    std::string line = "cd " + Quoted(dir_.Path().string()) + " && env LC_ALL= LC_MESSAGES= LANG=" + lang +
                       " XDG_DATA_HOME=" + Quoted((empty_ / "home").string()) +
                       " XDG_DATA_DIRS=" + Quoted(empty_.Path().string()) + " " + Quoted(VAND_BINARY);
    for (const std::string& a : arguments) line += " " + Quoted(a);
    return RunCommand(line + redirect);
  }

  test::TempDir dir_, empty_;
};

struct Consultation {
  std::vector<std::string> arguments;
  const char* total;   // the total dose line's number, as the sheet and the screen show it
  float t;             // T in the JSON
  std::vector<std::string> cautions;  // the lines of the block under the sheet
  std::vector<std::string> ids;
  std::vector<std::string> levels;
};

const Consultation kConsultations[] = {
    {{"13", "70", "24", "Na", "110"}, " 334.9", 334.93567f,
     {"Натрий: +12.7 ммоль/л за 24 ч (>10): не более 264 мл/сут, при риске ОДС 211",
      "Натрий растет на 0.53 ммоль/л в час (>0.5): вводить не менее 26 ч"},
     {"sodium-rise", "sodium-rate"}, {"warn", "warn"}},
    {{"13", "70", "1", "K", "3,0"}, "  44.9", 44.916668f,
     {"Калий: 44.9 ммоль/ч (>10): вводить не менее 5 ч, только разведенным",
      "KCl только разведенным: от 1123 мл в вену (224.5 мл/ч, 5 ч), от 562 мл в ЦВК"},
     {"potassium-rate", "potassium-dilution"}, {"warn", "advice"}},
    {{"1", "3", "24", "4", "0,85"}, "   1.7", 1.6911f,
     {"Магний в норме (0.7-1.0): дефицита нет, вводить только потребность 1.4 мл",
      "Магний 3.5 ммоль = 3.5 мл 25% MgSO4·7H2O (мл результатов - безводной соли)"},
     {"normal-level", "magnesium-ampoule"}, {"advice", "advice"}},
    {{"13", "70", "24", "K", "5.5"}, "  42.0", 42.0f,
     {"Калий выше нормы (>5.0 ммоль/л): раствор калия противопоказан, не вводить"}, {"above-normal"}, {"stop"}},
    {{"13", "70", "24", "Na", "140"}, "  82.9", 82.93567f,
     {"Натрий в норме (135-145): дефицита нет, вводить только потребность 40.9 мл"}, {"normal-level"}, {"advice"}},
    {{"13", "70", "24", "Ca", "3.5"}, "  70.3", 70.25101f,
     {"Кальций выше нормы (>2.6 ммоль/л): раствор кальция не вводить"}, {"above-normal"}, {"stop"}},
    {{"13", "70", "24", "Na", "250"}, "-841.1", -841.06433f,
     {"Натрий 250 ммоль/л вне 100-200: маловероятно, проверить анализ и единицы",
      "Натрий выше нормы (>145 ммоль/л): 10% NaCl противопоказан; дефицит воды 33.0 л"},
     {"implausible", "above-normal"}, {"stop", "stop"}},
    {{"13", "70", "24", "Ca"}, "  78.0", 77.951f,
     {"Кальций 70.0 ммоль = 153.5 мл 10% CaCl2·6H2O или 102.9 мл 10% CaCl2·2H2O"}, {"calcium-ampoule"}, {"advice"}},
    {{"13", "70", "24", "Na"}, "  40.9", 40.935673f, {}, {}, {}},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(text.substr(from, end - from));
  return lines;
}

std::vector<std::string> DoseWords(const Consultation& c) {
  std::vector<std::string> words{"--dose"};
  words.insert(words.end(), c.arguments.begin(), c.arguments.end());
  return words;
}

TEST_F(DoseCommand, PrintsTheSheetAndItsCautionsUnderIt) {
  for (const Consultation& c : kConsultations) {
    SCOPED_TRACE(c.arguments[3]);
    const test::CommandResult run = Run(DoseWords(c));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    // The block is a heading and the lines; without a caution the sheet ends with its frame.
    ASSERT_EQ(lines.size(), 15u + (c.cautions.empty() ? 0 : 1 + c.cautions.size())) << run.out;
    EXPECT_EQ(lines[0], "╔════════════════════════════════════════════════════════════════════╗");
    EXPECT_EQ(lines[13], "║  Суммаpная доза pаствоpа электpолита    : " + std::string(c.total) + " мл.               ║");
    EXPECT_EQ(lines[14], "╚════════════════════════════════════════════════════════════════════╝");
    if (!c.cautions.empty()) {
      EXPECT_EQ(lines[15], "ОСТОРОЖНО:");
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 16, lines.end()), c.cautions);
    }
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
  }
  // Nothing but the norms was touched: no file appeared beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

// Every answer is checked against the schema that is installed with the program, by
// Debian's validator of JSON Schema, and read back here.
test::CommandResult Validate(const std::vector<std::string>& files) {
  std::string line = "/usr/bin/python3 " + Quoted(VAND_SOURCE_DIR "/tests/support/validate_json.py") + " " +
                     Quoted(VAND_SOURCE_DIR "/data/dose.schema.json");
  for (const std::string& f : files) line += " " + Quoted(f);
  return RunCommand(line);
}

TEST_F(DoseCommand, JsonHoldsToItsSchemaAndSaysWhatTheSheetSays) {
  test::TempDir answers;
  std::vector<std::string> files;
  for (const Consultation& c : kConsultations) {
    SCOPED_TRACE(c.arguments[3]);
    std::vector<std::string> after = DoseWords(c);
    after.push_back("--json");
    std::vector<std::string> before{"--json"};
    before.insert(before.end(), after.begin(), after.end() - 1);
    const test::CommandResult run = Run(after);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Run(before).out, run.out);
    files.push_back((answers / (std::to_string(files.size()) + ".json")).string());
    answers.Write(std::filesystem::path(files.back()).filename().string(), run.out);

    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["formatVersion"], 2);
    EXPECT_EQ(json["input"]["ageGroup"], std::stoi(c.arguments[0]));
    const nlohmann::json& results = json["results"];
    EXPECT_NEAR(results["totalDose"]["value"].get<double>(), c.t, 1e-3);
    EXPECT_NEAR(results["absoluteRequirement"]["value"].get<double>(), std::stod(c.arguments[1]), 1e-3);  // N = 1
    const bool unknown = c.arguments.size() == 4;
    EXPECT_EQ(json["input"]["concentration"].is_null(), unknown);
    EXPECT_EQ(results["deficit"]["value"].is_null(), unknown);
    const double f = unknown ? 0.0 : results["deficit"]["value"].get<double>();
    EXPECT_NEAR(results["totalDose"]["value"].get<double>(), results["restOfDayVolume"]["value"].get<double>() + f,
                1e-3);
    // The requirement for the hours is said to be mmol, the volume ml.
    EXPECT_EQ(results["restOfDayRequirement"]["letter"], "D");
    EXPECT_EQ(results["restOfDayRequirement"]["unit"], "mmol");
    EXPECT_EQ(results["restOfDayVolume"]["unit"], "ml");
    // Single-precision values in their shortest digits, never a double's tail.
    EXPECT_FALSE(std::regex_search(run.out, std::regex(R"([0-9]\.[0-9]{10})"))) << run.out;
    // The same cautions as under the sheet, in the same order.
    const std::vector<std::string> text = Lines(Run(DoseWords(c)).out);
    ASSERT_EQ(json["cautions"].size(), c.ids.size());
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      const nlohmann::json& caution = json["cautions"][i];
      EXPECT_EQ(caution["id"], c.ids[i]);
      EXPECT_EQ(caution["level"], c.levels[i]);
      EXPECT_EQ(caution["text"], c.cautions[i]);
      ASSERT_GT(text.size(), 16 + i);
      EXPECT_EQ(caution["text"], text[16 + i]);
      EXPECT_FALSE(caution["source"].get<std::string>().empty());
    }
  }
  const test::CommandResult valid = Validate(files);
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  EXPECT_EQ(valid.out, "");

  const std::string sodium = Run({"--dose", "13", "70", "24", "Na", "110", "--json"}).out;
  EXPECT_NE(sodium.find("\"mmolPerMl\": 1.71\n"), std::string::npos) << sodium;
  const nlohmann::json json = nlohmann::json::parse(sodium);
  EXPECT_EQ(json["input"]["ionName"], "Натрий");  // Cyrillic throughout, unlike the screen's
  EXPECT_EQ(json["solution"]["name"], "10% р-р хлорида натрия");
  EXPECT_NE(json["cautions"][0]["source"].get<std::string>().find("Spasovski"), std::string::npos);
  // The validator tells a wrong answer: a concentration of 0 where none was given.
  std::string zero = Run({"--dose", "13", "70", "24", "Ca", "--json"}).out;
  zero.replace(zero.find("\"concentration\": null"), 21, "\"concentration\": 0");
  answers.Write("zero.json", zero);
  EXPECT_EQ(Validate({(answers / "zero.json").string()}).status, 1);
}

TEST_F(DoseCommand, WrongArgumentsAndMissingNorms) {
  const test::CommandResult unknown = Run({"--dose", "13", "70", "24", "Cl"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "vandorisema: unknown ion 'Cl'; the ion is K, Na, Ca, Mg or 1-4\n");
  const test::CommandResult missing = Run({"--dose", "--json", "13", "70"}, "ru_RU.UTF-8");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("нужны ВОЗРАСТ МАССА ЧАСЫ ИОН"), std::string::npos);
  EXPECT_EQ(Run({"--json"}).status, kUsageStatus);

  std::filesystem::remove(dir_ / "baza.dat");
  const test::CommandResult noNorms = Run({"--dose", "13", "70", "24", "Na", "110"});
  EXPECT_EQ(noNorms.status, 1);
  EXPECT_EQ(noNorms.out, "");
  EXPECT_EQ(noNorms.err, "vandorisema: baza.dat: File not found (Файл не найден)\n");
  dir_.Write("baza.dat", "1,2,3\r\n");  // ends early
  const test::CommandResult shortNorms = Run({"--dose", "13", "70", "24", "Na"}, "ru_RU.UTF-8");
  EXPECT_EQ(shortNorms.status, 1);
  EXPECT_NE(shortNorms.err.find("vandorisema: baza.dat: "), std::string::npos);
}

// The norms the screen refuses as no norms file are refused here too, and as fast: good
// norms with megabytes after them, a file of gigabytes (sparse, so nothing is written),
// an item of kilobytes.
TEST_F(DoseCommand, RefusesTheNormsTheScreenRefuses) {
  const std::string repair = "vandorisema: baza.dat: Database needs repair (База данных нуждается в испpавлении)\n";
  const std::string norms = OneNorms();
  const std::string cases[] = {norms + std::string(2 << 20, 'x'), std::string(8 << 10, '1') + "," + norms};
  for (const std::string& text : cases) {
    dir_.Write("baza.dat", text);
    const test::CommandResult run = Run({"--dose", "13", "70", "24", "Na", "110"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, 40), repair.substr(0, 40)) << run.err;
  }
  dir_.Write("baza.dat", norms);
  std::filesystem::resize_file(dir_ / "baza.dat", 20ull << 30);
  const test::CommandResult huge = Run({"--dose", "13", "70", "24", "Na", "110", "--json"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.out, "");
  EXPECT_EQ(huge.err.substr(0, 40), repair.substr(0, 40)) << huge.err;
}

// An answer that cannot be written out is said on the error stream, with a status of its
// own: a full disk, and a reader that went away before the answer came.
TEST_F(DoseCommand, AnOutputThatFailsIsToldWithItsOwnStatus) {
  const struct {
    std::vector<std::string> arguments;
    std::string redirect;
    const char* reason;
  } cases[] = {
      {{"--dose", "13", "70", "24", "Na", "110"}, " >/dev/full", "No space left on device"},
      {{"--dose", "13", "70", "24", "Na", "--json"}, " >/dev/full", "No space left on device"},
      {{"--help"}, " >/dev/full", "No space left on device"},
      {{"--version"}, " >/dev/full", "No space left on device"},
      {{"--dose", "13", "70", "24", "Na", "110"}, " >&-", "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    const test::CommandResult run = Run(c.arguments, "C", c.redirect);
    EXPECT_EQ(run.status, kOutputStatus) << c.arguments[0] << c.redirect;
    EXPECT_EQ(run.err, std::string("vandorisema: cannot write the answer: ") + c.reason + "\n");
  }
  const test::CommandResult russian = Run({"--help"}, "ru_RU.UTF-8", " >/dev/full");
  EXPECT_EQ(russian.status, kOutputStatus);
  EXPECT_EQ(russian.err.rfind("vandorisema: ответ не записан: ", 0), 0u) << russian.err;
}

// A reader that has gone before the answer: the program is told so by the system (EPIPE)
// rather than ended by a signal without a word.
TEST_F(DoseCommand, AClosedPipeIsTold) {
  std::string line = "cd " + Quoted(dir_.Path().string()) +
                     " && env LC_ALL= LANG=C python3 -c 'import os, subprocess, sys\n"
                     "r, w = os.pipe()\nos.close(r)\nsys.exit(subprocess.call(sys.argv[1:], stdout=w))' " +
                     Quoted(VAND_BINARY) + " --dose 13 70 24 Na 110";
  const test::CommandResult run = RunCommand(line);
  EXPECT_EQ(run.status, kOutputStatus);
  EXPECT_EQ(run.err, "vandorisema: cannot write the answer: Broken pipe\n");
}

}  // namespace
}  // namespace vand
