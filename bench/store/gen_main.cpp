// norva_inventory_gen DIR [TITLES [ENTRIES_PER_TITLE]]: writes a synthetic
// inventory into DIR (which must exist).
#include <cstdlib>
#include <iostream>

#include "bench/store/inventory_gen.h"
#include "store/runtime_error.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: norva_inventory_gen DIR [TITLES [ENTRIES_PER_TITLE]]\n";
    return 2;
  }
  norva::InventoryShape shape;
  if (argc > 2) shape.titles = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  if (argc > 3) shape.entriesPerTitle = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  // Title numbers are stored in 16 bits, and this limit keeps them in range. Text that is not a
  // number parses as 0, which is refused for titles but accepted for entries.
  if (shape.titles < 1 || shape.titles > 65000 || shape.entriesPerTitle > 700) {
    std::cerr << "TITLES must be 1..65000 and ENTRIES_PER_TITLE 0..700\n";
    return 2;
  }
  // A RuntimeError from the store ends with exit code 1, distinct from the 2 for bad arguments.
  try {
    norva::GenerateInventory(*norva::PosixFileSystem(), argv[1], shape);
  } catch (const norva::RuntimeError& e) {
    std::cout << e.what() << "\n";
    return 1;
  }
  return 0;
}
