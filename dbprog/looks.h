// The database program's colours for both displays, and its texts shown in
// more than one place.
#pragma once

#include <string>
#include <string_view>

#include "screen/attr.h"
#include "screen/colour_sets.h"

namespace norva {

inline constexpr std::string_view kVersion = "3.89";
inline std::string SystemTitle() { return "NORVA INVENTORY SYSTEM v" + std::string(kVersion); }

struct DbLooks {
  Attr dialogPanel;        // the small dialogs' panels
  Attr warning;            // a notice that warns
  Attr listCurrent;        // the edit routine's current list row
  Attr listRowOne;         // the edit routine's first row
  Attr formLabels;         // the issue form's frame and labels
  Attr formTitle;          // the title name above it
  Attr reportBar;          // the report viewer's top and bottom rows
  Attr statisticsCount;    // the statistics' counts
  Attr descriptionFrame;   // the title description window
  Attr descriptionLabel;   // its headings
  Attr descriptionActive;  // the line being typed
  Attr descriptionIdle;    // the other lines
  Attr titleFullName;      // the title name input's full names
  Attr titleShortName;     // and the short ones
};

inline constexpr ColourSetPair<DbLooks> kDbLooks{
    .colour = {.dialogPanel = Attr(kWhite, kBlue),
               .warning = Attr(kYellow, kRed),
               .listCurrent = Attr(kYellow, kLightGrey),
               .listRowOne = Attr(kYellow, kBlue),
               .formLabels = Attr(kLightCyan, kBlack),
               .formTitle = Attr(kWhite, kBlack),
               .reportBar = Attr(kBlack, kCyan),
               .statisticsCount = Attr(kLightGrey, kBlue),
               .descriptionFrame = Attr(kYellow, kBlue),
               .descriptionLabel = Attr(kWhite, kBlue),
               .descriptionActive = Attr(kYellow, kBlack),
               .descriptionIdle = Attr(kLightGrey, kBlack),
               .titleFullName = Attr(kLightGrey, kBlue),
               .titleShortName = Attr(kLightGreen, kBlue)},
    .mono = {.dialogPanel = Attr(kLightGrey, kBlack),
             .warning = Attr(kBlack, kLightGrey),
             .listCurrent = Attr(kBlack, kLightGrey),
             .listRowOne = Attr(kBlack, kGreen),
             .formLabels = Attr(kWhite, kBlack),
             .formTitle = Attr(kYellow, kBlack),
             .reportBar = Attr(kBlack, kLightGrey),
             .statisticsCount = Attr(kWhite, kBlue),
             .descriptionFrame = Attr(kWhite, kBlack),
             .descriptionLabel = Attr(kWhite, kBlack),
             .descriptionActive = Attr(kBlack, kLightGrey),
             .descriptionIdle = Attr(kLightGrey, kBlack),
             .titleFullName = Attr(kWhite, kBlue),
             .titleShortName = Attr(kLightGrey, kBlue)},
};

}  // namespace norva
