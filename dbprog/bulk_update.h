// The bulk update of the edit routine: one change (values, comments or a
// creator credit) applied to the loaded title's entries in a range of issue
// numbers, each entry confirmed unless the update runs automatically.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "startup/condition_grades.h"
#include "store/issue_list.h"
#include "store/records.h"

namespace norva {

struct DbProgram;
struct EditSession;

enum class UpdateKind { kNone = 0, kValues = 1, kComments = 2, kCreators = 3 };

// What a creator update does to the chosen credit.
enum class CreatorChange {
  kNothing,  // Esc in the pick list, or its first fixed entry
  kSet,      // a creator was picked
  kClear,    // the clearing entry: the credit becomes 0
};

struct BulkUpdateParams {
  UpdateKind kind = UpdateKind::kNone;
  uint16_t start = 0;
  uint16_t end = 0;
  double newNearMint = 0;
  CountedString<60> newComment;
  int creatorField = 1;  // 1 writer ... 7 inker 2
  CreatorChange creatorChange = CreatorChange::kNothing;
  uint16_t newCreator = 0;
};

// The pick list's result as a creator change. The fixed entries are never
// stored as credits: entry 1 changes nothing, entry 2 clears.
CreatorChange CreatorChangeFor(int endKey, uint16_t pickedCreator);

// The screen side of the walk.
struct BulkWalkHooks {
  // Shows the entry about to be offered.
  std::function<void(const IssueEntry&)> show;
  // "Update? ": true for yes.
  std::function<bool()> ask;
  // The comment to store for an entry (kind comments).
  std::function<CountedString<60>(const CountedString<60>& old, const CountedString<60>& add)>
      commentUpdate;
};

// Walks the list from first to last; every entry whose issue number lies in
// start..end is shown and, unless automatic, asked for. Entries typed
// "*DELETE" and entries without a grade of 1 to 14 are passed over.
// Automatic turns off (for good) at the first entry whose issue number is
// below the one updated last. Returns true when an entry was updated.
bool WalkBulkUpdate(IssueList& list, const BulkUpdateParams& params,
                    const ConditionFactors& factors, bool& automatic, const BulkWalkHooks& hooks);

enum class CommentChoice { kReplace, kAppend, kIgnore };
// True when the choice is asked at all: the new comment is not empty and
// differs from the old one.
bool CommentNeedsChoice(const CountedString<60>& old, const CountedString<60>& add);
// Replace: the new comment; append: old, a blank, new, cut to 60; ignore: old.
CountedString<60> ApplyCommentChoice(const CountedString<60>& old, const CountedString<60>& add,
                                     CommentChoice choice);

// The comment window: old and new comment, "[R]eplace, [A]ppend, [I]gnore? ".
// Returns the old comment without a window when nothing is to be chosen.
CountedString<60> CommentUpdate(DbProgram& prog, const CountedString<60>& old,
                                const CountedString<60>& add);

// The whole bulk update on the edit routine's session (key "U").
void BulkUpdate(DbProgram& prog, EditSession& session);

}  // namespace norva
