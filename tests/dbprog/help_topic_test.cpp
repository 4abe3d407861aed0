// Dialogs hand the help topic back as they found it, also when they end
// early: here every dialog's keys run out in the middle, which throws.
#include <gtest/gtest.h>

#include <functional>

#include "dbprog/issue_form.h"
#include "dbprog/main_menu.h"
#include "dbprog/title_input.h"
#include "help/topics.h"
#include "startup/password.h"
#include "tests/dbprog/program_fixture.h"

namespace norva {
namespace {

TEST(HelpTopicTest, DialogsEndingEarlyLeaveTheCallersTopic) {
  struct Case {
    const char* name;
    std::function<void(test::ProgramFixture&)> run;
    HelpTopicNumber whileOpen;
  } cases[] = {
      {"title name input", [](test::ProgramFixture& f) { (void)TitleNameInput(f.prog, ""); },
       kTopicTitleNameInput},
      {"issue form", [](test::ProgramFixture& f) { IssueEntryForm(f.prog, FormMode::kAdd); },
       kTopicFieldType},
      {"password box",
       [](test::ProgramFixture& f) {
         CheckPassword(f.h.screen(), &f.help, PasswordLineFor("secret"),
                       PasswordFailureMode::kProgram);
       },
       kTopicPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ProgramFixture f;
    f.AddTitles({"ALPHA"});
    f.help.HelpTopic = kTopicMainMenu;
    HelpTopicNumber seen = kTopicNone;
    f.h.script().OnRead([&](Screen&, int) { seen = f.help.HelpTopic; });
    f.h.Key('a');
    EXPECT_THROW(c.run(f), test::ScriptEnded);
    EXPECT_EQ(seen, c.whileOpen);
    EXPECT_EQ(f.help.HelpTopic, kTopicMainMenu);
  }
}

}  // namespace
}  // namespace norva
