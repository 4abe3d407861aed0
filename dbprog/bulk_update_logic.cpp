/*
 * Decides which entries a bulk change reaches and what it does to them, without touching the
 * screen itself. The walk changes the list in place and gets its answers from the hooks, while the
 * small comment functions hold the rules that the comment window applies.
 */
#include <cmath>

#include "dbprog/bulk_update.h"
#include "screen/keys.h"

namespace norva {

CreatorChange CreatorChangeFor(int endKey, uint16_t pickedCreator) {
  if (endKey == key::kEsc || pickedCreator == 1 || pickedCreator == 0) {
    return CreatorChange::kNothing;
  }
  return pickedCreator == 2 ? CreatorChange::kClear : CreatorChange::kSet;
}

bool WalkBulkUpdate(IssueList& list, const BulkUpdateParams& params,
                    const ConditionFactors& factors, bool& automatic, const BulkWalkHooks& hooks) {
  bool changed = false;
  uint16_t lastUpdated = 0;
  for (IssueEntry& e : list) {
    if (e.issueNumber < params.start || e.issueNumber > params.end) continue;
    // A deleted entry has no grade to price and nothing worth changing.
    if (e.IsDeleted() || !IsValidGrade(e.condition)) continue;
    if (hooks.show) hooks.show(e);
    // Once issue 12 has been updated, meeting issue 3 switches automatic off, so 3 and the entries
    // after it are asked for. Entries answered with no do not move lastUpdated.
    if (e.issueNumber < lastUpdated) automatic = false;
    bool yes = automatic || (hooks.ask && hooks.ask());
    if (!yes) continue;
    switch (params.kind) {
      case UpdateKind::kValues:
        // The grade check above keeps this index valid. A near mint value of 10.00 and a factor of
        // 0.5 store 5.00.
        e.value = Real48::FromDouble(std::fabs(params.newNearMint * factors[e.condition]));
        break;
      case UpdateKind::kComments:
        if (hooks.commentUpdate) e.comment = hooks.commentUpdate(e.comment, params.newComment);
        break;
      case UpdateKind::kCreators: {
        auto& credit = e.creators.at(static_cast<size_t>(params.creatorField - 1));
        if (params.creatorChange == CreatorChange::kSet) credit = params.newCreator;
        if (params.creatorChange == CreatorChange::kClear) credit = 0;
        break;
      }
      case UpdateKind::kNone:
        break;
    }
    changed = true;
    lastUpdated = e.issueNumber;
  }
  return changed;
}

bool CommentNeedsChoice(const CountedString<60>& old, const CountedString<60>& add) {
  return !add.empty() && !(add == old);
}

CountedString<60> ApplyCommentChoice(const CountedString<60>& old, const CountedString<60>& add,
                                     CommentChoice choice) {
  switch (choice) {
    case CommentChoice::kReplace:
      return add;
    case CommentChoice::kAppend:
      // Old 50 and new 20 characters make 71 with the blank, so the last 11 are lost.
      return CountedString<60>(old.str() + " " + add.str());
    case CommentChoice::kIgnore:
      break;
  }
  return old;
}

}  // namespace norva
