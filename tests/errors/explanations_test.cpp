#include "errors/explanations.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cp866.h"

namespace vand {
namespace {

TEST(Explanations, HoldTheThirtyNineNumbersInTheOrderTheyAreTried) {
  const std::vector<int> expected = {5,  6,  7,  9,  11, 13, 14, 17, 24, 25, 27, 37, 51, 52, 53, 54, 57, 58, 59, 61,
                                     62, 63, 64, 67, 68, 69, 70, 71, 72, 73, 75, 76, 81, 82, 83, 84, 85, 88, 242};
  std::vector<int> numbers;
  for (const ErrorExplanation& row : ExplanationTable()) numbers.push_back(row.errorNumber);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(ExplanationTable().size(), static_cast<std::size_t>(kExplanationCount));
}

TEST(Explanations, EveryLineLiesInsideTheAlertBox) {
  for (const ErrorExplanation& row : ExplanationTable()) {
    for (auto [text, column] : {std::pair{row.english, row.englishColumn}, {row.russian, row.russianColumn}}) {
      EXPECT_FALSE(text.empty()) << "error " << row.errorNumber;
      EXPECT_GE(column, 21) << "error " << row.errorNumber;
      EXPECT_LE(column + static_cast<int>(text.size()) - 1, 60) << "error " << row.errorNumber;
    }
  }
}

struct SampleRow {
  int number;
  const char* english;
  int englishColumn;
  const char* russian;
  int russianColumn;
};

TEST(Explanations, SampleRowsReadAsTheUserSeesThem) {
  const SampleRow samples[] = {
      {6, "Overflow (Переполнение)", 30, "Получено слишком большое число", 27},
      {7, "Out of memory (Отсутствие памяти)", 25, "Для выполнения функции не хватает памяти", 21},
      {14, "Out of string space (Отсутствие памяти", 22, "в области хранения символьных строк)", 23},
      {24, "Device timeout (С линии связи устpойства", 21, "не пpишел ответ в течение опpед.вpемени)", 21},
      {53, "File not found (Файл не найден)", 26, "По заданному маршруту и имени файла нет", 22},
      {59, "Bad record lenght", 33, "Непpавильная длина записи", 29},
      {62, "Input past end of file", 30, "Попытка ввода после конца файла", 26},
      {85, "No current record", 33, "Нет текущей записи", 33},
      {242, "String/array memory corrupt", 27, "Испоpчена память симв.стpок и массивов", 22},
  };
  for (const SampleRow& s : samples) {
    const ErrorExplanation* row = FindExplanation(static_cast<std::int16_t>(s.number));
    ASSERT_NE(row, nullptr) << "error " << s.number;
    EXPECT_EQ(row->english, *Utf8ToCp866(s.english)) << "error " << s.number;
    EXPECT_EQ(row->englishColumn, s.englishColumn) << "error " << s.number;
    EXPECT_EQ(row->russian, *Utf8ToCp866(s.russian)) << "error " << s.number;
    EXPECT_EQ(row->russianColumn, s.russianColumn) << "error " << s.number;
  }
}

TEST(Explanations, InternalErrorHasAThirtyFourCharacterRussianLineAtColumn24) {
  const ErrorExplanation* row = FindExplanation(51);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->english, "Internal error (Внутренняя ошибка)"_cp);
  EXPECT_EQ(row->englishColumn, 24);
  EXPECT_EQ(row->russian.size(), 34u);
  EXPECT_EQ(row->russianColumn, 24);
}

TEST(Explanations, NumbersOutsideTheTableHaveNone) {
  for (int number : {0, 1, 2, 8, 55, 243, -5, 1040}) EXPECT_EQ(FindExplanation(static_cast<std::int16_t>(number)), nullptr) << number;
}

}  // namespace
}  // namespace vand
