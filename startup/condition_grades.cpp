/*
 * Looks up codes, names and values by grade, with table index grade - 1, and gives a fallback for
 * invalid grades.
 */
#include "startup/condition_grades.h"

namespace norva {

std::string ConditionCode(int grade) {
  return std::string(IsValidGrade(grade) ? kConditionGrades[grade - 1].code : kBadConditionCode);
}

std::string ConditionName(int grade) {
  return std::string(IsValidGrade(grade) ? kConditionGrades[grade - 1].name : kBadConditionName);
}

ConditionFactors::ConditionFactors() { ResetToDefaults(); }

void ConditionFactors::ResetToDefaults() {
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = kConditionGrades[i].defaultFactor;
}

// The check comes first because factors[grade] would throw; grade 4 at 20.00 gives 15.00.
double ValueInGrade(const ConditionFactors& factors, int grade, double nearMintValue) {
  return IsValidGrade(grade) ? nearMintValue * factors[grade] : 0.0;
}

}  // namespace norva
