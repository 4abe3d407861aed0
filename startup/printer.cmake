# The parallel printer ports, their dialog and readiness test.
add_library(norva_printer STATIC ${CMAKE_CURRENT_SOURCE_DIR}/printer.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/printer_ports.cpp)
target_link_libraries(norva_printer PUBLIC norva_help norva_screen norva_store)
