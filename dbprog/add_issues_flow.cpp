#include <string>

#include "dbprog/add_issues.h"
#include "dbprog/issue_form.h"
#include "dbprog/program.h"
#include "dbprog/title_description.h"
#include "dbprog/title_input.h"
#include "help/help.h"
#include "screen/form.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {
namespace {

const Attr kPromptAttr(kWhite, kBlack);

// A yes/no question in the bottom box of the add flow.
bool AskBottom(DbProgram& prog, int col, const std::string& question) {
  Window box(prog.screen, 1, 23, 80, 25, 3, kPromptAttr);
  bool yes = AskYesNo(prog.screen, col, 24, question, kPromptAttr, false);
  box.Close();
  return yes;
}

IssueEntry BlankEntry() {
  IssueEntry e;
  e.type = CountedString<7>(kDeletedMark);
  return e;
}

}  // namespace

void ProcessNewIssues(DbProgram& prog, const NewIssueList& list) {
  Screen& screen = prog.screen;
  const Attr text(kWhite, kBlack);
  screen.Fill(1, 1, Screen::Cols(), screen.Rows(), 176, Attr(kWhite, kBlue));
  Window win(screen, 16, 10, 64, 16, 9, Attr(kLightGrey, kBlack));
  screen.HLine(17, 63, 12, true, Attr(kLightGrey, kBlack));
  screen.WriteCentred(11, "Processing new data...", text);
  screen.WriteCentred(14, "-=*=- Initializing -=*=-", text);
  screen.Refresh();
  prog.inv.keepEqualEntriesApart = prog.pointer.KeepEqualEntriesApart == 'S';
  StoreNewIssues(
      prog.files(), prog.inv, list,
      [&](uint16_t t) {
        std::string name = prog.directory().TitleNameOf(t);
        screen.WriteCentred(14, std::string(46, ' '), text);
        screen.WriteCentred(14, "\"" + name + "\"", text);
        prog.lastTitleName = CountedString<40>(name);
        screen.SetCursorShape(CursorShape::kHidden);
      },
      &prog.newDescriptions);
  win.Close();
}

void AddNewIssues(DbProgram& prog) {
  Screen& screen = prog.screen;
  // Between its dialogs, which set their own topics, adding has none.
  HelpTopicScope topic(prog.help, kTopicNone);
  IssueFormState& form = prog.form;
  // What the add does not store is forgotten with it, however it ends.
  struct Forget {
    HeldDescriptions& held;
    ~Forget() { held.Clear(); }
  } forget{prog.newDescriptions};
  NewIssueList list;
  bool taken = false;
  uint32_t entryCount = 0;
  IssueEntry current;

  for (;;) {
    current = BlankEntry();
    form.workEntry = current;
    prog.currentTitleName = TitleNameInput(prog, "");
    if (prog.currentTitleName == kNewTitleMarker) {
      if (entryCount == 0) return;
      continue;
    }
    if (prog.currentTitleName == kDeletedMark) {
      // A title of that name would never be loaded again: its entries lost.
      screen.WarningBeep();
      MessageBoxWait(screen, 24, 12, " That name marks deleted titles ", Attr(kWhite, kRed), 3);
      continue;
    }

    form.workEntry.type = CountedString<7>();
    form.workEntry.condition = 2;
    form.nearMintValue = 0;

    form.rangeEnd = 0;
    // An entry accepted with F10 but not confirmed still counts as the last
    // one seen (F9 brings it back) when the form is then left with Esc.
    const bool confirmed =
        IssueEntryForm(prog, FormMode::kAdd, [&] {
          current = form.workEntry;
          return prog.noConfirmMode == 'Y' || AskBottom(prog, 26, "Data above correct (y/n)? ");
        }) == key::kF10;

    if (confirmed) {
      taken = true;
      current.titleNumber = prog.directory().FindTitleByName(prog.currentTitleName.view());
      if (current.titleNumber == 0) {
        current.titleNumber = CreateTitle(prog.files(), prog.inv, prog.currentTitleName.view());
        if (current.titleNumber != 0) {
          prog.current().firstLine = -1;
          EnterTitleDescription(prog, current.titleNumber, kDescriptionNew);
        }
      }
      if (current.titleNumber != 0) {
        std::vector<IssueEntry> entries = ExpandIssueRange(current, form.rangeEnd);
        for (const IssueEntry& e : entries) list.Insert(e);
        entryCount += static_cast<uint32_t>(entries.size() - 1);
        current = entries.back();
      } else {
        // Every title number is in use: nothing can hold the entry.
        screen.WarningBeep();
        MessageBoxWait(screen, 24, 12, " No title number left ", Attr(kWhite, kRed), 3);
      }
    }

    bool more = AskBottom(prog, 24, "Enter more information (y/n)? ");
    ++entryCount;
    if (entryCount > kMaxEntryCount) {
      more = false;
      screen.WarningBeep();
      prog.help.ShowTopic(kTopicTooManyEntries);
    }
    if (!current.IsDeleted()) form.lastEntry = current;
    if (more) continue;
    if (taken) {
      ProcessNewIssues(prog, list);
      list.Clear();
      prog.lastTitleName = prog.currentTitleName;
    }
    return;
  }
}

}  // namespace norva
