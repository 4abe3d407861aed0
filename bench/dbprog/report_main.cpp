// norva_report DIR inventory|missing|creator [CREATOR] OUT: writes one report
// of the data directory DIR to the file OUT, as the report menu does, so that
// its time and peak memory can be measured from outside.
#include <cstdlib>
#include <iostream>
#include <string>

#include "dbprog/report_lines.h"
#include "dbprog/report_output.h"
#include "dbprog/report_source.h"
#include "store/dos_path.h"
#include "store/issue_list.h"
#include "store/runtime_error.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: norva_report DIR inventory|missing|creator [CREATOR] OUT\n";
    return 2;
  }
  const std::string kind = argv[2];
  const std::string out = argv[argc - 1];
  const auto creator = static_cast<uint16_t>(argc > 4 ? std::strtoul(argv[3], nullptr, 10) : 1000);
  norva::FileSystem& fs = *norva::PosixFileSystem();
  norva::DosPaths paths(fs, norva::DriveMap{}, "/");
  norva::DataFiles files(paths, argv[1]);
  try {
    norva::Inventory inv;
    norva::LoadDirectory(files, inv);
    norva::StoreReportSource source(files, inv.directory, false);
    norva::ReportFileWriter writer(fs, out, out);
    if (kind == "inventory") {
      norva::InventoryReport(source, writer, norva::ReportLayout::kWhole);
    } else if (kind == "missing") {
      norva::MissingIssuesReport(source, writer);
    } else if (kind == "creator") {
      norva::CreatorReport(source, creator, "CREATOR", writer);
    } else {
      std::cerr << "unknown report " << kind << "\n";
      return 2;
    }
    writer.Close();
  } catch (const norva::RuntimeError& e) {
    std::cout << e.what() << "\n";
    return 1;
  }
  return 0;
}
