// The fourteen-step condition scale: grade numbers, three-letter codes,
// full names and default value factors. A grade is one byte, 1 (Mint) to
// 14 (Coverless); higher means worse. Anything else (0 marks a deleted
// entry) has the code "ERR" and the name "-ERROR-".
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace norva {

inline constexpr int kFirstGrade = 1;
inline constexpr int kLastGrade = 14;
inline constexpr int kGradeCount = 14;

// Help topic shown while the grade pop-up is open.
inline constexpr int kConditionHelpTopic = 42;

struct ConditionGrade {
  std::string_view code;  // always three characters
  std::string_view name;
  double defaultFactor;
};

// Index 0 is grade 1.
inline constexpr std::array<ConditionGrade, kGradeCount> kConditionGrades{{
    {"MNT", "Mint", 1.05},
    {"NM ", "Near Mint", 1.00},
    {"VF+", "Very Fine +", 0.90},
    {"VF ", "Very Fine", 0.75},
    {"FN+", "Fine +", 0.60},
    {"FN ", "Fine", 0.50},
    {"VG+", "Very Good +", 0.35},
    {"VG ", "Very Good", 0.30},
    {"GD+", "Good +", 0.20},
    {"GD ", "Good", 0.15},
    {"FA+", "Fair +", 0.12},
    {"FA ", "Fair", 0.10},
    {"PR ", "Poor", 0.05},
    {"CL ", "Coverless", 0.025},
}};

inline constexpr std::string_view kBadConditionCode = "ERR";
inline constexpr std::string_view kBadConditionName = "-ERROR-";

constexpr bool IsValidGrade(int grade) { return grade >= kFirstGrade && grade <= kLastGrade; }

// Three characters; "ERR" outside 1..14.
std::string ConditionCode(int grade);
// At most 40 characters; "-ERROR-" outside 1..14.
std::string ConditionName(int grade);

// The value factor of each grade, addressed by grade (1..14) so that
// callers never shift the index themselves. An out-of-range grade throws
// std::out_of_range instead of reading beside the table: a deleted entry
// (grade 0) must be skipped by the caller, never priced.
class ConditionFactors {
 public:
  // The defaults of the grade table.
  ConditionFactors();

  double& operator[](int grade) { return values_.at(Slot(grade)); }
  double operator[](int grade) const { return values_.at(Slot(grade)); }

  void ResetToDefaults();
  bool operator==(const ConditionFactors&) const = default;

 private:
  static size_t Slot(int grade) {
    if (!IsValidGrade(grade)) throw std::out_of_range("condition grade");
    return static_cast<size_t>(grade - kFirstGrade);
  }
  std::array<double, kGradeCount> values_;
};

// Near-mint value times the grade's factor; 0 for a grade outside 1..14.
double ValueInGrade(const ConditionFactors& factors, int grade, double nearMintValue);

class Screen;
class Help;

// The grade pop-up: a framed window with shadow from (column, row) to
// (column + 4, row + 15) holding the fourteen codes, the highlight starting
// on `grade` (grade 1 when it is outside 1..14). Up, Left and Shift-Tab go
// back, Down, Right, Tab and Space forward, both wrapping; only Enter
// leaves. HelpTopic is 42 while it is open. Returns the grade chosen.
int PickCondition(Screen& screen, Help& help, int grade, int column, int row);

}  // namespace norva
