// The editor's colours for both displays. Its screens are plain console
// text on black; only the prompts have a monochrome form of their own, the
// others take the nearest look a monochrome display has.
#pragma once

#include "screen/attr.h"
#include "screen/colour_sets.h"

namespace norva {

struct EditorLooks {
  Attr text;      // console text, questions, the listing
  Attr title;     // the title line
  Attr bright;    // the loading count, the bottom line, refusals
  Attr blinking;  // "NAME already exists", the defaulting notice
  Attr master;    // the master-record banner
  Attr prompt;    // the space and Esc prompts
};

inline constexpr ColourSetPair<EditorLooks> kEditorLooks{
    .colour = {.text = Attr(kLightGrey, kBlack),
               .title = Attr(kYellow, kBlack),
               .bright = Attr(kWhite, kBlack),
               .blinking = Attr(kWhite, kBlack, true),
               .master = Attr(kRed, kBlack, true),
               .prompt = Attr(kYellow, kBlack)},
    .mono = {.text = Attr(kLightGrey, kBlack),
             .title = Attr(kWhite, kBlack),
             .bright = Attr(kWhite, kBlack),
             .blinking = Attr(kWhite, kBlack, true),
             .master = Attr(kWhite, kBlack, true),
             .prompt = Attr(kLightGrey, kBlack)},
};

inline const EditorLooks& LooksOf(const Screen& screen) { return kEditorLooks.For(screen); }

}  // namespace norva
