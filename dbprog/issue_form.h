// The issue entry form: every field of one issue entry, with the condition
// pop-up, the creator pick list and the near-mint value. It edits
// prog.form.workEntry (and nearMintValue, rangeEnd) and writes no file.
#pragma once

#include <functional>
#include <string>

#include "dbprog/program.h"

namespace norva {

enum class FormMode { kAdd = 1, kEdit = 2 };

// Runs the form until Esc, or until F10 accepts it and `confirmed` (asked
// with the form still on the screen; none: always yes) agrees. When it does
// not, the form comes back with what it holds, in add mode without the end
// of a run. Returns key::kF10 or key::kEsc, its window closed again; after
// F10 prog.form.workEntry, and in add mode prog.form.rangeEnd, hold the entry.
int IssueEntryForm(DbProgram& prog, FormMode mode, const std::function<bool()>& confirmed = {});

// The money fields' text: at most two decimals, trailing zeros dropped
// ("15", "12.5", "0.05"); empty for 0.
std::string FormatFormMoney(double value);

// The value computed when the cursor leaves N/MINT: nearMint times the
// grade's factor; a grade outside 1 to 14 (a deleted entry) uses factor 1.
double NearMintValueFor(const ConditionFactors& factors, int grade, double nearMint);

// The TO check made when the cursor leaves TO or F10 ends the form in it.
enum class RangeCheck { kAccepted, kBelowIssue, kTooLong };
RangeCheck CheckIssueRange(uint16_t issueNumber, uint16_t rangeEnd);

// The entry F3 leaves: "*DELETE", everything else 0 or empty.
IssueEntry DeletedIssueEntry();

}  // namespace norva
