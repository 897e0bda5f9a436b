#pragma once
// A failure anywhere in the program: an error number of the explanation table (or one
// it lacks, which leads to the crash report). The stretch of the program it arose in is
// the error line the marks below leave behind.

#include <cstdint>
#include <exception>
#include <string>

namespace vand {

class RunTimeError : public std::exception {
 public:
  explicit RunTimeError(std::int16_t errorNumber)
      : errorNumber_(errorNumber), text_("run-time error " + std::to_string(errorNumber)) {}
  std::int16_t ErrorNumber() const { return errorNumber_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::int16_t errorNumber_;
  std::string text_;
};

// Where the program is, coarsely: each stretch of the program sets its number with an
// ErrorLineMark, and a failure reports the number of the innermost stretch it arose in.
class ErrorLineTracker {
 public:
  std::uint16_t Current() const { return current_; }
  void Reset() { current_ = 0; }

 private:
  friend class ErrorLineMark;
  std::uint16_t current_ = 0;
};

class ErrorLineMark {
 public:
  ErrorLineMark(ErrorLineTracker& tracker, std::uint16_t line)
      : tracker_(tracker), previous_(tracker.current_), exceptionsAtStart_(std::uncaught_exceptions()) {
    tracker.current_ = line;
  }
  // A stretch left normally gives its caller's number back; one left by a failure keeps
  // its own, so that the handler sees where the failure arose.
  ~ErrorLineMark() {
    if (std::uncaught_exceptions() == exceptionsAtStart_) tracker_.current_ = previous_;
  }
  ErrorLineMark(const ErrorLineMark&) = delete;
  ErrorLineMark& operator=(const ErrorLineMark&) = delete;

 private:
  ErrorLineTracker& tracker_;
  std::uint16_t previous_;
  int exceptionsAtStart_;
};

// The stretches of the program and the numbers a failure in each reports, as the
// explanation box and the crash report show them ("в строке N"). The numbers are those
// the doctors and the support desk have always read off the box, so they stay as they
// are, however they came about; what matters is which stretch reports which.
namespace error_line {
// Start-up, the title screen, the failure handler, the prompt and alert boxes, the
// calculator's window, the closing drawing, the help viewer until its text is shown.
inline constexpr std::uint16_t kStartUp = 0;
// The help viewer while it shows and scrolls its text.
inline constexpr std::uint16_t kHelpDisplay = 9000;
// Key waits, the heading and the key bars, an operand of the calculator, the
// wrong-input alert, the first assignment of the function keys.
inline constexpr std::uint16_t kKeysAndBars = 920;
// A new consultation until its age list waits for a key.
inline constexpr std::uint16_t kNewConsultation = 11;
// The rest of the consultation: the steps, the accessories, the calculation, the
// results, printing and saving; frames and list items; the saver's first star field.
inline constexpr std::uint16_t kConsultation = 51;
// The screen saver's endless cycle.
inline constexpr std::uint16_t kSaverCycle = 10;
// Keyboard polls, list moves and help scrolling.
inline constexpr std::uint16_t kPollsAndMoves = 9997;
}  // namespace error_line

}  // namespace vand
