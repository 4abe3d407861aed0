/*
 * Checks the scale of condition grades, which runs from 1 to 14, and the factors that turn a
 * near-mint value into the value in another grade. Grades outside the scale are handled in two
 * ways: looking up a code, name or value gives a harmless result, while addressing a factor
 * throws.
 */
#include "startup/condition_grades.h"

#include <gtest/gtest.h>

namespace norva {
namespace {

TEST(ConditionGrades, CodesAndNamesOfEveryGrade) {
  struct Case {
    int grade;
    const char* code;
    const char* name;
  };
  // Codes are three characters wide, shorter ones padded with a blank at the end. The last four
  // cases lie outside the scale and share one error pair.
  const Case cases[] = {
      {1, "MNT", "Mint"},        {2, "NM ", "Near Mint"},  {3, "VF+", "Very Fine +"},
      {4, "VF ", "Very Fine"},   {5, "FN+", "Fine +"},     {6, "FN ", "Fine"},
      {7, "VG+", "Very Good +"}, {8, "VG ", "Very Good"},  {9, "GD+", "Good +"},
      {10, "GD ", "Good"},       {11, "FA+", "Fair +"},    {12, "FA ", "Fair"},
      {13, "PR ", "Poor"},       {14, "CL ", "Coverless"}, {0, "ERR", "-ERROR-"},
      {15, "ERR", "-ERROR-"},    {-1, "ERR", "-ERROR-"},   {255, "ERR", "-ERROR-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConditionCode(c.grade), c.code) << "grade " << c.grade;
    EXPECT_EQ(ConditionName(c.grade), c.name) << "grade " << c.grade;
  }
}

TEST(ConditionGrades, DefaultFactorsPriceANearMintValue) {
  ConditionFactors factors;
  struct Case {
    int grade;
    double value;
  };
  // A near-mint value of 40.00 in a few grades; outside the scale nothing.
  const Case cases[] = {{1, 42.00}, {2, 40.00}, {4, 30.00}, {14, 1.00}, {0, 0.0}, {15, 0.0}};
  // Divided by 40.00, the expected values show the default factors: 1.05 for grade 1, 1 for grade
  // 2, 0.75 for grade 4 and 0.025 for grade 14. The tolerance allows for binary rounding.
  for (const Case& c : cases) {
    EXPECT_NEAR(ValueInGrade(factors, c.grade, 40.00), c.value, 1e-9) << "grade " << c.grade;
  }
}

TEST(ConditionGrades, FactorsAreAddressedByGradeAndRefuseOthers) {
  ConditionFactors factors;
  factors[14] = 0.5;
  factors[1] = 2.0;
  EXPECT_EQ(factors[14], 0.5);
  EXPECT_EQ(factors[1], 2.0);
  // Still the default, so writing to grade 14 did not spill into its neighbour.
  EXPECT_EQ(factors[13], 0.05);
  EXPECT_THROW(factors[0], std::out_of_range);
  EXPECT_THROW(factors[15], std::out_of_range);
  factors.ResetToDefaults();
  EXPECT_EQ(factors, ConditionFactors());
}

}  // namespace
}  // namespace norva
