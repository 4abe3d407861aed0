#include "tools/nvx_check/check.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/records.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {

const char* const kCheckUsage =
    "usage: nvx_check [--quiet] DATADIR\n"
    "\n"
    "Lists the titles, totals and issue entries of one data directory and checks\n"
    "its files, chains and totals. Nothing is changed. DATADIR is a host path or a\n"
    "DOS-style name (C:\\NORVA; drives from HOME and NORVA_DRIVE_<letter>).\n"
    "\n"
    "Exit status: 0 no error found, 1 errors found, 2 usage or unreadable data.\n"
    "\n"
    "Output, one item per line, in this order:\n"
    "  FILE <file> records=<n>          or  FILE <file> missing\n"
    "      for title1.nrv title2.nrv title3.nrv main_1.nrv main_2.nrv\n"
    "  TITLE <number> \"<name>\" copies=<c> cost=<d.dd> value=<d.dd> avg=<g>\n"
    "        entries=<k> short=<head> full=<head> line=<firstLine>\n"
    "      (one line) for each title of TITLE1.NRV in file order; copies, cost,\n"
    "      value and avg are the title's TITLE2.NRV record, entries counts the\n"
    "      entries its chains yield\n"
    "  ENTRY <number> <S|F> <record> type=\"<type>\" issue=<n> grade=<g> qty=<q>\n"
    "        cost=<d.dd> value=<d.dd> comment=\"<text>\" creators=<7 numbers, comma-separated>\n"
    "      (one line) for each entry of the title above, short chain (S, main_1.nrv)\n"
    "      then full chain (F, main_2.nrv), in chain order; left out with --quiet\n"
    "  TOTALS titles=<n> copies=<c> cost=<d.dd> value=<d.dd> avg=<g>\n"
    "      copies: the sum of the titles' TITLE2.NRV copies; cost, value and avg:\n"
    "      TITLE2.NRV record 0\n"
    "  NOTE <text>     something readers tolerate (order, empty files, ...)\n"
    "  ERROR <text>    a fault: broken chain, lost record, wrong totals, ...\n"
    "  RESULT OK       or  RESULT <n> error(s)\n";

namespace {

struct RawFile {
  bool present = false;
  std::vector<uint8_t> bytes;
  uint64_t count = 0;
  size_t recordSize = 0;
  const uint8_t* At(uint64_t n) const { return bytes.data() + n * recordSize; }
};

RawFile ReadRaw(const DataFiles& files, std::string_view leaf, size_t recordSize) {
  RawFile raw;
  raw.recordSize = recordSize;
  std::string host = files.HostPath(leaf);
  std::string shown = files.DosName(leaf);
  std::unique_ptr<RandomFile> f;
  IoCode c = files.fs().Open(host, OpenMode::kRead, &f);
  if (c == kErrFileNotFound) return raw;
  if (c != 0) throw RuntimeError(c, "open " + shown);
  uint64_t size = 0;
  if (IoCode s = f->Size(&size)) throw RuntimeError(s, "size of " + shown);
  raw.bytes.resize(static_cast<size_t>(size));
  size_t got = 0;
  if (IoCode r = f->ReadAt(0, raw.bytes.data(), raw.bytes.size(), &got))
    throw RuntimeError(r, "read " + shown);
  raw.bytes.resize(got);
  if (IoCode cl = f->Close()) throw RuntimeError(cl, "close " + shown);
  raw.present = true;
  raw.count = raw.bytes.size() / recordSize;
  return raw;
}

std::string Money(const Real48& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", r.ToDouble());
  return buf;
}

std::string Money(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

bool Close(double a, double b) { return std::fabs(a - b) < 0.005; }

struct Entry {
  char file;
  uint64_t record;
  IssueFullRecord r;  // short records widened
};

struct Reporter {
  std::vector<std::string> notes;
  std::vector<std::string> errors;
  void Note(std::string s) { notes.push_back(std::move(s)); }
  void Error(std::string s) { errors.push_back(std::move(s)); }
};

IssueFullRecord RecordAt(const RawFile& f, uint64_t n) {
  if (f.recordSize == IssueShortRecord::kSize)
    return IssueFullRecord::FromShort(IssueShortRecord::DecodeFrom(f.At(n)));
  return IssueFullRecord::DecodeFrom(f.At(n));
}

// Walks one chain of title t, marking what it reaches.
void Walk(const RawFile& f, const char* name, char tag, uint16_t t, int32_t head,
          std::vector<bool>& reached, std::vector<uint16_t>& walkedBy, std::vector<Entry>& out,
          Reporter& rep) {
  if (head == -1 || !f.present) return;
  if (walkedBy.size() != f.count) walkedBy.assign(static_cast<size_t>(f.count), 0);
  std::set<int64_t> visited;
  int64_t rec = head;
  int64_t from = -1;
  while (rec != -1) {
    if (rec < 0 || static_cast<uint64_t>(rec) >= f.count) {
      if (from < 0)
        rep.Error("title " + std::to_string(t) + ": " + name + " chain head " +
                  std::to_string(rec) + " is outside the file");
      else
        rep.Error("title " + std::to_string(t) + ": " + name + " record " + std::to_string(from) +
                  " links to " + std::to_string(rec) + ", outside the file");
      return;
    }
    if (!visited.insert(rec).second) {
      rep.Error("title " + std::to_string(t) + ": " + name + " chain loops back to record " +
                std::to_string(rec));
      return;
    }
    // The writers link a title's chain through its own records only: one
    // record in the chains of two titles is a fault.
    // A head of 0 left by the converter walks another title's chain: the
    // reader skips those records, so that walk proves nothing.
    const bool leftover = head == 0 && RecordAt(f, 0).titleNumber != t;
    uint16_t& by = walkedBy[static_cast<size_t>(rec)];
    if (!leftover && by != 0 && by != t) {
      rep.Error(std::string(name) + " record " + std::to_string(rec) +
                " is in the chains of titles " + std::to_string(by) + " and " + std::to_string(t));
      return;
    }
    if (!leftover) by = t;
    IssueFullRecord r = RecordAt(f, static_cast<uint64_t>(rec));
    if (r.titleNumber == t && !(r.type == kDeletedMark)) {
      reached[static_cast<size_t>(rec)] = true;
      out.push_back({tag, static_cast<uint64_t>(rec), r});
    }
    from = rec;
    rec = r.next;
  }
}

void CheckMainRecords(const RawFile& f, const char* name, const std::vector<bool>& reached,
                      const std::set<uint16_t>& known, Reporter& rep) {
  if (!f.present) return;
  if (f.count == 0) {
    rep.Note(std::string(name) + " is empty");
    return;
  }
  if (GetU16(f.At(f.count - 1)) != 0)
    rep.Error(std::string(name) + ": the last record is not free");
  for (uint64_t i = 0; i < f.count; ++i) {
    IssueFullRecord r = RecordAt(f, i);
    if (r.titleNumber == 0) continue;
    bool deleted = r.type == kDeletedMark;
    std::string where = std::string(name) + " record " + std::to_string(i);
    if (!known.count(r.titleNumber)) {
      if (deleted)
        rep.Note(where + " is a deleted entry of title " + std::to_string(r.titleNumber) +
                 ", which is not in TITLE1.NRV");
      else
        rep.Error(where + " belongs to title " + std::to_string(r.titleNumber) +
                  ", which is not in TITLE1.NRV");
    } else if (!deleted && !reached[static_cast<size_t>(i)]) {
      rep.Error(where + " of title " + std::to_string(r.titleNumber) + " is not in its chain");
    }
  }
}

// A description must be reachable: firstLine inside TITLE3.NRV, with a line
// of the title at or behind it.
void CheckDescription(const RawFile& t3, const TitleRecord& t, Reporter& rep) {
  if (t.firstLine == -1) return;
  std::string where = "title " + std::to_string(t.titleNumber) + ": description line " +
                      std::to_string(t.firstLine);
  if (!t3.present) {
    rep.Error(where + ", but TITLE3.NRV is missing");
    return;
  }
  if (t.firstLine < 0 || static_cast<uint64_t>(t.firstLine) >= t3.count) {
    rep.Error(where + " is outside TITLE3.NRV (" + std::to_string(t3.count) + " records)");
    return;
  }
  for (uint64_t i = static_cast<uint64_t>(t.firstLine); i < t3.count; ++i)
    if (GetU16(t3.At(i)) == t.titleNumber) return;
  rep.Error(where + ": no line of the title there or behind it");
}

// Length bytes above their field's capacity: readers cut them, so the file
// holds something no writer made.
void CheckLengthBytes(const RawFile& f, const char* name, Reporter& rep) {
  struct Field {
    size_t offset;
    uint8_t capacity;
    const char* what;
  };
  std::vector<Field> fields;
  if (f.recordSize == TitleRecord::kSize) fields = {{2, 40, "name"}};
  if (f.recordSize == TitleDescriptionLine::kSize) fields = {{2, 60, "text"}};
  if (f.recordSize == IssueShortRecord::kSize) fields = {{2, 7, "type"}};
  if (f.recordSize == IssueFullRecord::kSize) fields = {{2, 7, "type"}, {26, 60, "comment"}};
  for (uint64_t i = 0; i < f.count; ++i) {
    for (const Field& fl : fields) {
      uint8_t len = f.At(i)[fl.offset];
      if (len > fl.capacity)
        rep.Error(std::string(name) + " record " + std::to_string(i) + ": " + fl.what + " length " +
                  std::to_string(len) + " is above " + std::to_string(fl.capacity));
    }
  }
}

}  // namespace

int CheckDataDirectory(const DataFiles& files, std::ostream& out, const CheckOptions& options) {
  Reporter rep;
  struct FileKind {
    std::string_view leaf;
    const char* name;
    size_t size;
  };
  const FileKind kinds[] = {{kTitle1File, "TITLE1.NRV", TitleRecord::kSize},
                            {kTitle2File, "TITLE2.NRV", TitleTotalsRecord::kSize},
                            {kTitle3File, "TITLE3.NRV", TitleDescriptionLine::kSize},
                            {kMain1File, "MAIN_1.NRV", IssueShortRecord::kSize},
                            {kMain2File, "MAIN_2.NRV", IssueFullRecord::kSize}};
  // Only reported: rolling back is for a program that holds the directory.
  {
    const std::string journal = files.HostPath(kSaveJournalFile);
    if (files.fs().Exists(journal))
      rep.Error("an unfinished save left its journal " + std::string(kSaveJournalFile.substr(1)) +
                "; the next program start rolls it back");
  }
  RawFile raw[5];
  for (int i = 0; i < 5; ++i) {
    raw[i] = ReadRaw(files, kinds[i].leaf, kinds[i].size);
    std::string shown(kinds[i].leaf.substr(1));
    if (!raw[i].present) {
      out << "FILE " << shown << " missing\n";
      if (i == 2)
        rep.Note(std::string(kinds[i].name) + " is missing");
      else
        rep.Error(std::string(kinds[i].name) + " is missing");
      continue;
    }
    out << "FILE " << shown << " records=" << raw[i].count << "\n";
    if (raw[i].bytes.size() % kinds[i].size != 0)
      rep.Error(std::string(kinds[i].name) + ": size " + std::to_string(raw[i].bytes.size()) +
                " is not a multiple of " + std::to_string(kinds[i].size));
  }
  const RawFile& t1 = raw[0];
  const RawFile& t2 = raw[1];
  const RawFile& t3 = raw[2];
  const RawFile& m1 = raw[3];
  const RawFile& m2 = raw[4];

  std::vector<TitleRecord> titles;
  for (uint64_t i = 0; i < t1.count; ++i) {
    TitleRecord r = TitleRecord::DecodeFrom(t1.At(i));
    if (r.titleNumber == 0 || r.IsDeleted()) continue;
    if (!titles.empty() && r.name < titles.back().name) {
      if (rep.notes.empty() || rep.notes.back() != "TITLE1.NRV is not in name order")
        rep.Note("TITLE1.NRV is not in name order");
    }
    titles.push_back(r);
  }
  if (t1.count > 32768) rep.Note("TITLE1.NRV holds more than 32768 records");

  auto totalsOf = [&](uint16_t n) {
    return n < t2.count ? TitleTotalsRecord::DecodeFrom(t2.At(n)) : TitleTotalsRecord::Blank();
  };

  std::set<uint16_t> known;
  std::vector<bool> reached1(static_cast<size_t>(m1.count), false);
  std::vector<bool> reached2(static_cast<size_t>(m2.count), false);
  std::vector<uint16_t> walked1, walked2;
  uint32_t dbCopies = 0;
  uint64_t dbWeighted = 0;
  double dbCost = 0;
  double dbValue = 0;
  for (const TitleRecord& t : titles) {
    uint16_t n = t.titleNumber;
    bool duplicate = !known.insert(n).second;
    if (duplicate)
      rep.Error("title number " + std::to_string(n) + " is used by more than one title");
    std::vector<Entry> entries;
    Walk(m1, "MAIN_1.NRV", 'S', n, t.firstShort, reached1, walked1, entries, rep);
    Walk(m2, "MAIN_2.NRV", 'F', n, t.firstFull, reached2, walked2, entries, rep);
    CheckDescription(t3, t, rep);

    TitleTotalsRecord stored = totalsOf(n);
    out << "TITLE " << n << " \"" << t.name.view() << "\" copies=" << stored.copies
        << " cost=" << Money(stored.totalCost) << " value=" << Money(stored.totalValue)
        << " avg=" << int{NormaliseCondition(stored.avgCondition)} << " entries=" << entries.size()
        << " short=" << t.firstShort << " full=" << t.firstFull << " line=" << t.firstLine << "\n";

    uint32_t copies = 0;
    uint64_t condSum = 0;
    double cost = 0;
    double value = 0;
    for (const Entry& e : entries) {
      const IssueFullRecord& r = e.r;
      uint8_t grade = NormaliseCondition(r.condition);
      if (options.listEntries) {
        out << "ENTRY " << n << " " << e.file << " " << e.record << " type=\"" << r.type.view()
            << "\" issue=" << r.issueNumber << " grade=" << int{grade} << " qty=" << int{r.quantity}
            << " cost=" << Money(r.cost) << " value=" << Money(r.value) << " comment=\""
            << r.comment.view() << "\" creators=";
        for (size_t i = 0; i < kCreatorSlots; ++i) out << (i ? "," : "") << r.creators[i];
        out << "\n";
      }
      std::string where = std::string(e.file == 'S' ? "MAIN_1.NRV" : "MAIN_2.NRV") + " record " +
                          std::to_string(e.record);
      if (grade == 0)
        rep.Error(where + ": condition byte " + std::to_string(r.condition) + " is not a grade");
      copies += r.quantity;
      condSum += uint64_t{grade} * r.quantity;
      cost += r.quantity * r.cost.ToDouble();
      value += r.quantity * r.value.ToDouble();
    }
    uint8_t avg = copies == 0 ? 0 : static_cast<uint8_t>(condSum / copies);
    if (!duplicate) {
      if (n >= t2.count && copies > 0)
        rep.Error("title " + std::to_string(n) + ": TITLE2.NRV has no record for it");
      else if (stored.copies != static_cast<uint16_t>(copies) ||
               !Close(stored.totalCost.ToDouble(), cost) ||
               !Close(stored.totalValue.ToDouble(), value) ||
               NormaliseCondition(stored.avgCondition) != avg)
        rep.Error("title " + std::to_string(n) +
                  ": TITLE2.NRV holds copies=" + std::to_string(stored.copies) +
                  " cost=" + Money(stored.totalCost) + " value=" + Money(stored.totalValue) +
                  " avg=" + std::to_string(NormaliseCondition(stored.avgCondition)) +
                  ", its entries give copies=" + std::to_string(copies) + " cost=" + Money(cost) +
                  " value=" + Money(value) + " avg=" + std::to_string(avg));
      dbCopies += stored.copies;
      dbWeighted += uint64_t{NormaliseCondition(stored.avgCondition)} * stored.copies;
      dbCost += stored.totalCost.ToDouble();
      dbValue += stored.totalValue.ToDouble();
    }
  }

  TitleTotalsRecord r0 = totalsOf(0);
  out << "TOTALS titles=" << titles.size() << " copies=" << dbCopies
      << " cost=" << Money(r0.totalCost) << " value=" << Money(r0.totalValue)
      << " avg=" << int{NormaliseCondition(r0.avgCondition)} << "\n";
  uint8_t dbAvg = dbCopies == 0 ? 0 : static_cast<uint8_t>(dbWeighted / dbCopies);
  if (t2.present &&
      (r0.copies != static_cast<uint16_t>(dbCopies) || !Close(r0.totalCost.ToDouble(), dbCost) ||
       !Close(r0.totalValue.ToDouble(), dbValue) || NormaliseCondition(r0.avgCondition) != dbAvg))
    rep.Error("TITLE2.NRV record 0 holds copies=" + std::to_string(r0.copies) +
              " cost=" + Money(r0.totalCost) + " value=" + Money(r0.totalValue) +
              " avg=" + std::to_string(NormaliseCondition(r0.avgCondition)) +
              ", the titles give copies=" + std::to_string(static_cast<uint16_t>(dbCopies)) +
              " cost=" + Money(dbCost) + " value=" + Money(dbValue) +
              " avg=" + std::to_string(dbAvg));

  CheckMainRecords(m1, "MAIN_1.NRV", reached1, known, rep);
  CheckMainRecords(m2, "MAIN_2.NRV", reached2, known, rep);
  // Totals of a title TITLE1 lacks: a lost title, whose number must not be
  // given to a new one.
  for (uint64_t n = 1; n < t2.count; ++n) {
    TitleTotalsRecord r = TitleTotalsRecord::DecodeFrom(t2.At(n));
    if (r.copies != 0 && !known.count(static_cast<uint16_t>(n)))
      rep.Error("TITLE2.NRV record " + std::to_string(n) +
                " holds copies=" + std::to_string(r.copies) + " of title " + std::to_string(n) +
                ", which is not in TITLE1.NRV");
  }
  for (int i = 0; i < 5; ++i) CheckLengthBytes(raw[i], kinds[i].name, rep);

  for (const std::string& s : rep.notes) out << "NOTE " << s << "\n";
  for (const std::string& s : rep.errors) out << "ERROR " << s << "\n";
  if (rep.errors.empty())
    out << "RESULT OK\n";
  else
    out << "RESULT " << rep.errors.size() << " error(s)\n";
  return static_cast<int>(rep.errors.size());
}

}  // namespace norva
