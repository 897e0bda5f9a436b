#pragma once
// The topics of valthelp.dat: which records each step of the dialogue and of the output
// opens with F1. The program, the help file's generator and the tests read this one table,
// so a topic moved in the source text cannot leave a step opening the wrong records.

namespace vand {

// A range of records of the help file, both included.
struct HelpTopic {
  int firstRecord;
  int lastRecord;
  friend constexpr bool operator==(const HelpTopic&, const HelpTopic&) = default;
};

// The steps that have a topic of their own, in the order of the file.
enum class HelpStep { AgeGroup, BodyMass, Hours, Ion, Concentration, OutputList, FileName };

inline constexpr int kHelpStepCount = 7;

// Each topic follows a separator record (1, 54, 107, ...); the last ends the file.
inline constexpr HelpTopic kHelpTopics[kHelpStepCount] = {
    {2, 53}, {55, 106}, {108, 160}, {162, 217}, {219, 276}, {278, 339}, {341, 395},
};

inline constexpr int kHelpRecordCount = 395;

constexpr HelpTopic TopicOf(HelpStep step) { return kHelpTopics[static_cast<int>(step)]; }

}  // namespace vand
