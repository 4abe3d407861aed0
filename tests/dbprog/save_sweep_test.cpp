// Every kind of save the database program makes, failed at each call in
// turn (an error once, an error from then on, a short write, a crash): after
// the next start the data directory is byte for byte as it was before or
// after the save, and the check tool finds nothing.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "dbprog/add_issues.h"
#include "dbprog/maintenance.h"
#include "dbprog/title_delete.h"
#include "startup/data_disk.h"
#include "startup/pointer_file.h"
#include "store/creator_names.h"
#include "store/description.h"
#include "store/fault_fs.h"
#include "store/issue_list.h"
#include "store/runtime_error.h"
#include "store/save.h"
#include "tests/dbprog/flow_fixture.h"
#include "tests/dbprog/inventory_fixture.h"
#include "tests/support/dir_snapshot.h"
#include "tools/nvx_check/check.h"

namespace norva {
namespace {

using Snapshot = test::DirSnapshot;

Snapshot Take(FileSystem& fs) { return test::TakeSnapshot(fs, "/data"); }

// Clears the directory before writing the snapshot back, so that a file left over from a failed
// save cannot reach the next case. It works on the file system it is given, and RunCase passes the
// one underneath, so none of these calls is counted or failed.
void Restore(FileSystem& fs, const Snapshot& s) {
  std::vector<DirEntry> entries;
  fs.ListDirectory("/data", &entries);
  for (const DirEntry& e : entries) fs.Remove("/data/" + e.name);
  for (const auto& [name, bytes] : s) {
    std::unique_ptr<RandomFile> f;
    fs.Create("/data/" + name, &f);
    // An empty file is created without a write, so it still exists and the snapshots compare
    // equal.
    if (!bytes.empty()) f->WriteAt(0, bytes.data(), bytes.size());
    f->Close();
  }
}

// The program's files go through a fault-injecting file system; the test
// looks at the bytes underneath.
struct World {
  // The members are built in this order and each one uses those above it: the faults wrap mem, the
  // paths wrap the faults and the files use the paths. Moving a line up would hand on something
  // not yet built.
  std::unique_ptr<FileSystem> mem = NewMemFileSystem();
  FaultFileSystem fault{*mem};
  DosPaths paths{fault, DriveMap{}, "/prog"};
  DataFiles files{paths, "/data"};
  // A second way to the same bytes that goes round the faults. The check tool reads through it, so
  // its calls do not fail.
  DosPaths plainPaths{*mem, DriveMap{}, "/prog"};
  DataFiles plain{plainPaths, "/data"};
  World() {
    mem->MakeDirectory("/data");
    mem->MakeDirectory("/prog");
  }
};

IssueEntry Entry(uint16_t issue, uint8_t quantity, std::string_view comment = {}) {
  return test::MakeEntry("", issue, 3, quantity, 1.25, 2.5, comment);
}

// A small inventory: three titles, short and full entries, a description.
void Stock(World& w) {
  // The disk has to be prepared before the directory can be loaded from it, and the directory is
  // rewritten last, because StoreFirstLine changes the record of title 2 in memory.
  PrepareDataDisk(w.files);
  Inventory inv;
  LoadDirectory(w.files, inv);
  test::StoreNewTitle(w.files, inv, 1, "ALPHA", {Entry(1, 2), Entry(2, 1, "signed")});
  test::StoreNewTitle(w.files, inv, 2, "BETA", {Entry(5, 3)});
  test::StoreNewTitle(w.files, inv, 3, "GAMMA", {Entry(9, 1, "cover loose"), Entry(10, 4)});
  DescriptionLines lines{};
  lines[0].Assign("A first line");
  StoreFirstLine(inv.directory, inv.current, 2,
                 static_cast<int16_t>(WriteDescription(w.files, 2, lines)));
  RewriteDirectory(w.files, inv);
}

// The sweep runs save once to count its calls and then once for each fault, each time on the same
// restored bytes. A save must therefore load all its state afresh and keep nothing between runs,
// or the k-th call would no longer be the same call.
struct SaveKind {
  const char* name;
  std::function<void(World&)> setUp;  // the directory before the save
  std::function<void(World&)> save;   // loads what it needs, then saves
};

// These reads go through the faults too, so a sweep also fails the loading that comes before a
// save.
Inventory Loaded(World& w) {
  Inventory inv;
  LoadDirectory(w.files, inv);
  return inv;
}

// The whole add flow, typed on a headless screen, as the program runs it
// after its start-up on the directory.
void AddThroughTheFlow(World& w, const std::vector<test::AddStep>& steps) {
  // Screen, printer and help work on mem directly and only the program's paths go through the
  // faults, so a help file read does not use up a counted call.
  test::HeadlessScreen h;
  PrinterPorts printer(*w.mem, "/prog", [](const std::string&) { return std::string(); });
  Help help(h.screen(), *w.mem, "/prog");
  DbProgram prog(h.screen(), help, w.paths, printer);
  test::SetUpFixtureProgram(*w.mem, help, prog, test::kFlowTopics);
  LoadDirectory(prog.files(), prog.inv);
  test::QueueAdd(h, steps);
  AddNewIssues(prog);
  // No key may be left over when the flow returns. If a fault makes AddNewIssues throw, this line
  // is not reached.
  EXPECT_EQ(h.script().Left(), 0u);
}

const SaveKind kSaves[] = {
    {"new issues with a new title", Stock,
     [](World& w) {
       Inventory inv = Loaded(w);
       NewIssueList list;
       IssueEntry e = Entry(3, 2);
       e.titleNumber = 1;
       list.Insert(e);
       e = Entry(1, 1, "new one");
       // DELTA is not in the directory yet, so it needs its number before the entry can go into
       // the list. The entry before it goes to title 1, which exists, so one save covers both
       // situations.
       e.titleNumber = CreateTitle(w.files, inv, "DELTA");
       list.Insert(e);
       StoreNewIssues(w.files, inv, list, {});
     }},
    {"add under new titles with descriptions", Stock,
     [](World& w) {
       AddThroughTheFlow(w, {{"DELTA", 1, true, {"Delta's story", "in two lines"}},
                             {"ALPHA", 3, false, {}},
                             {"EPSILON", 2, true, {"One more"}}});
     }},
    {"edit routine save", Stock,
     [](World& w) {
       Inventory inv = Loaded(w);
       inv.current.number = 3;
       LoadTitleIssues(w.files, inv);
       // Title 3 is stocked with issues 9 and 10. One entry is changed and issue 11 is added, so
       // the save has to both alter and lengthen the list.
       inv.issues.front().quantity = 7;
       InsertIssue(inv.issues, Entry(11, 1, "added"), false, false);
       // The Save is opened before the first write and committed after the last, so the issues and
       // the directory count as one change. A commit between them would allow a state that is
       // neither before nor after.
       Save save(w.files);
       WriteTitleIssues(w.files, inv);
       RewriteDirectory(w.files, inv);
       save.Commit();
     }},
    {"title deletion", Stock,
     [](World& w) {
       Inventory inv = Loaded(w);
       inv.current.number = 2;
       LoadTitleIssues(w.files, inv);
       for (IssueEntry& e : inv.issues) {
         // The entries are blanked and marked in place, not taken out of the list, and the title's
         // directory record is blanked in place as well.
         e = IssueEntry();
         e.type = CountedString<7>(kDeletedMark);
       }
       for (TitleRecord& t : inv.directory)
         if (t.titleNumber == 2) t = TitleRecord::Blank();
       Save save(w.files);
       RemoveTitleDescription(w.files, 2);
       WriteTitleIssues(w.files, inv);
       RewriteDirectory(w.files, inv);
       save.Commit();
     }},
    {"description", Stock,
     [](World& w) {
       Inventory inv = Loaded(w);
       DescriptionLines lines{};
       lines[0].Assign("Gamma's story");
       lines[1].Assign("in two lines");
       Save save(w.files);
       // The description is written while the arguments are worked out, so its line number is
       // known before the directory record takes it. GAMMA has no description in the stock, unlike
       // BETA.
       StoreFirstLine(inv.directory, inv.current, 3,
                      static_cast<int16_t>(WriteDescription(w.files, 3, lines)));
       RewriteDirectory(w.files, inv);
       save.Commit();
     }},
    {"respell", Stock,
     [](World& w) {
       Inventory inv = Loaded(w);
       RenameTitle(inv.directory, 1, "AARDVARK");
       RewriteDirectory(w.files, inv);
     }},
    {"new data disk", [](World&) {}, [](World& w) { PrepareDataDisk(w.files); }},
    {"creator file",
     [](World& w) {
       Stock(w);
       // The start-up's load creates a missing personal file; the save
       // comes later.
       CreatorNameList list;
       LoadCreatorNames(w.files, list);
     },
     [](World& w) {
       CreatorNameList list;
       LoadCreatorNames(w.files, list);
       list.Add(NextCreatorNumber(list), "Newman, N");
       SaveCreatorFile(w.files, list);
     }},
};

// Each case adds one to cases and one to exactly one of the other three, so before, after and
// mixed add up to cases.
struct Figures {
  int cases = 0;
  int before = 0;
  int after = 0;
  int mixed = 0;
};

// The report goes into a local stream and is dropped; the callers look at the returned figure,
// which has to be 0.
int CheckErrors(World& w) {
  std::ostringstream out;
  return CheckDataDirectory(w.plain, out, CheckOptions{false});
}

// One save with the fault set up by `arm`, then the next start.
void RunCase(World& w, const SaveKind& kind, const Snapshot& before, const Snapshot& after,
             const std::function<void(FaultFileSystem&)>& arm, const std::string& label,
             Figures& fig) {
  Restore(*w.mem, before);
  // The counts start again before the fault is armed, so that k means the k-th call of this save
  // and not of an earlier run.
  w.fault.ResetCounts();
  arm(w.fault);
  // A save may report the fault or get over it; either is accepted, since the bytes on the disk
  // decide the case. An exception of another type is not caught here and fails the test.
  try {
    kind.save(w);
  } catch (const RuntimeError&) {
  }
  w.fault.ResetCounts();
  // This is the part of the next start that matters here. It works on mem directly and so meets no
  // fault.
  RollBackSaveJournal(*w.mem, "/data");
  Snapshot now = Take(*w.mem);
  ++fig.cases;
  // The test has asserted that before and after differ, so a state can match only one of them.
  if (now == before) {
    ++fig.before;
  } else if (now == after) {
    ++fig.after;
  } else {
    ++fig.mixed;
    std::string diff;
    // Lists each file that differs from before with its size now, before and after, 0 standing for
    // a missing file. A leftover of 75 bytes known to neither snapshot shows as "name(75 was 0
    // after 0)".
    for (const auto& [n, b] : now)
      if (!before.count(n) || before.at(n) != b)
        diff += " " + n + "(" + std::to_string(b.size()) + " was " +
                std::to_string(before.count(n) ? before.at(n).size() : 0) + " after " +
                std::to_string(after.count(n) ? after.at(n).size() : 0) + ")";
    for (const auto& [n, b] : before)
      if (!now.count(n)) diff += " -" + n;
    ADD_FAILURE() << kind.name << ": " << label
                  << " left a state neither before nor after:" << diff;
    return;
  }
  // The new data disk starts from an empty directory. If its save leaves that state, there are no
  // files to check, so the tool runs only when the save went through.
  if (!before.empty() || now == after) {
    EXPECT_EQ(CheckErrors(w), 0) << kind.name << ": " << label;
  }
}

TEST(SaveSweep, EveryFailedCallAndEveryCrashLeavesBeforeOrAfter) {
  const FsCall kinds[] = {FsCall::kOpen,   FsCall::kCreate,   FsCall::kRead,         FsCall::kWrite,
                          FsCall::kSize,   FsCall::kTruncate, FsCall::kSync,         FsCall::kClose,
                          FsCall::kRename, FsCall::kRemove,   FsCall::kSyncDirectory};
  Figures total;
  for (const SaveKind& kind : kSaves) {
    World w;
    kind.setUp(w);
    const Snapshot before = Take(*w.mem);
    if (!before.empty()) {
      ASSERT_EQ(CheckErrors(w), 0) << kind.name;
    }
    // A run without faults gives the number of calls of each kind, which bounds the loops below,
    // and the bytes that count as after.
    w.fault.ResetCounts();
    kind.save(w);
    std::array<uint64_t, kFsCallKinds> calls{};
    for (FsCall c : kinds) calls[static_cast<size_t>(c)] = w.fault.Calls(c);
    const uint64_t changes = w.fault.Changes();
    const Snapshot after = Take(*w.mem);
    ASSERT_NE(before, after) << kind.name;
    EXPECT_EQ(after.count("nvx_save.jnl"), 0u);
    Figures fig;
    for (FsCall c : kinds) {
      // Each call gets two cases and each write two more. A save with 3 reads, 2 writes and 2
      // changes has 6 + 8 + 2 = 16 cases.
      for (uint64_t k = 1; k <= calls[static_cast<size_t>(c)]; ++k) {
        const std::string at = std::to_string(static_cast<int>(c)) + "#" + std::to_string(k);
        RunCase(
            w, kind, before, after, [&](FaultFileSystem& f) { f.FailNth(c, k, kErrWriteFailed); },
            "error once at " + at, fig);
        RunCase(
            w, kind, before, after, [&](FaultFileSystem& f) { f.FailFrom(c, k, kErrWriteFailed); },
            "error from " + at, fig);
        if (c == FsCall::kWrite) {
          RunCase(
              w, kind, before, after, [&](FaultFileSystem& f) { f.ShortWrites(k, false); },
              "short write " + at, fig);
          RunCase(
              w, kind, before, after, [&](FaultFileSystem& f) { f.ShortWrites(k, true); },
              "short writes from " + at, fig);
        }
      }
    }
    for (uint64_t k = 1; k <= changes; ++k) {
      RunCase(
          w, kind, before, after, [&](FaultFileSystem& f) { f.StopAt(k); },
          "crash at change " + std::to_string(k), fig);
    }
    // Both ends are reached: the faults fell inside the save.
    EXPECT_GT(fig.before, 0) << kind.name;
    EXPECT_GT(fig.after, 0) << kind.name;
    std::cout << "sweep " << kind.name << ": cases=" << fig.cases << " before=" << fig.before
              << " after=" << fig.after << " mixed=" << fig.mixed << "\n";
    total.cases += fig.cases;
    total.before += fig.before;
    total.after += fig.after;
    total.mixed += fig.mixed;
  }
  std::cout << "sweep total: cases=" << total.cases << " before=" << total.before
            << " after=" << total.after << " mixed=" << total.mixed << "\n";
  EXPECT_EQ(total.mixed, 0);
}

}  // namespace
}  // namespace norva
