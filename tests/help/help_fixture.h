// A small help set for the viewer's tests: topics shaped to show each
// behaviour of the window.
#pragma once

#include <cstdio>
#include <string>

namespace norva {

inline std::string Num(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// A title as the window pads it.
inline std::string Pad26(const std::string& s) { return s + std::string(26 - s.size(), ' '); }

// 1: 42 lines, related 2 and 3 (places 1, 2) and 6 (place 3); 2: five
// lines; 3: the default; 4: compact, 12 lines, no related; 5: compact with a
// related topic; 6: related to topic 99, which does not exist; 7 to 40
// fillers (the printer faults among them); 41, 42 compact, listed last.
inline std::string FixtureSource() {
  std::string s = "@topic 1 Long Topic\n@related 2 3 6\n";
  for (int i = 1; i <= 42; ++i) s += "Line " + Num(i) + " of the long topic\n";
  s += "@end\n@topic 2 Short Topic\n@related 1\n";
  for (int i = 1; i <= 5; ++i) s += "Short " + Num(i) + "\n";
  s += "@end\n@topic 3 Default Topic\nThe default.\n@end\n";
  s += "@topic 4 Small Warning\n@compact\n";
  for (int i = 1; i <= 12; ++i) s += "Warn " + Num(i) + "\n";
  s += "@end\n@topic 5 Compact Related\n@compact\n@related 1\nHas a related topic.\n@end\n";
  s += "@topic 6 Dangling\n@related 99\nPoints nowhere.\n@end\n";
  for (int t = 7; t <= 40; ++t)
    s += "@topic " + std::to_string(t) + " Filler " + Num(t) + "\nf\n@end\n";
  s += "@topic 41 Trailing A\n@compact\nx\n@end\n@topic 42 Trailing B\n@compact\nx\n@end\n";
  s += "@list";
  for (int t = 1; t <= 42; ++t) s += " " + std::to_string(t);
  return s + "\n";
}

}  // namespace norva
