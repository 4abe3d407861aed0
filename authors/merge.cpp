// Merging a third creator file into the personal list, one question per
// name that the list does not hold yet.
#include <string>

#include "authors/editor.h"
#include "authors/looks.h"
#include "authors/prompts.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "store/record_file.h"

namespace norva {
namespace {

std::string RightAligned(std::string_view text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

// Asks about one name; true when it was added.
bool OfferName(Editor& ed, Console& out, const CountedString<23>& name) {
  out.Write("New author: " + RightAligned(name.view(), 23) +
            RightAligned("Add this to your file (y/n)? ", 40));
  int k = ed.screen.ReadKey();
  unsigned char shown = key::IsChar(k) ? key::CharByte(k) : ' ';
  if (shown >= 'a' && shown <= 'z') shown = static_cast<unsigned char>(shown - 'a' + 'A');
  out.WriteLine(std::string(1, static_cast<char>(shown)));
  if (shown != 'Y') return false;
  uint16_t number = NextCreatorNumber(ed.list);
  ed.list.Add(number, name.view(), CreatorFile::kPersonal);
  SortCreators(ed.list, 3, ed.list.Count());
  out.WriteLine("Added as entry #" + std::to_string(number));
  return true;
}

}  // namespace

void RunMerge(Editor& ed) {
  Screen& s = ed.screen;
  std::string name = AskPath(s, 10, "Merge path/filename?? ", kDefaultMergePath);
  s.Clear(LooksOf(s).text);
  Console out(s, LooksOf(s).text);
  out.GoTo(1, 1);
  out.WriteLine("Merging...");

  RecordFile file(ed.paths.fs(), ed.paths.Resolve(name), name, CreatorRecord::kSize);
  if (!file.Open(OpenMode::kRead)) {
    file.Create();
    file.Close();
    return;
  }
  bool havePrevious = false;
  CountedString<23> previous;
  for (uint64_t i = 0; i < file.count(); ++i) {
    CreatorRecord r = CreatorRecord::DecodeFrom(file.View(i));
    if (r.name.empty()) continue;
    // A name repeated in a row is asked about once, whatever the answer was.
    bool repeat = havePrevious && r.name == previous;
    havePrevious = true;
    previous = r.name;
    if (repeat) continue;
    std::string trimmed = r.name.str();
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed.empty()) continue;  // blanks only: no name to offer
    if (!IsNewCreatorName(ed.list, static_cast<uint16_t>(ed.list.Count() + 1), trimmed)) continue;
    if (ed.list.Room() <= 0 || NextCreatorNumber(ed.list) == 0) {
      s.WarningBeep();
      out.WriteLine("The list is full: the rest of the file is not merged.");
      break;
    }
    OfferName(ed, out, r.name);
  }
  file.Close();
}

}  // namespace norva
