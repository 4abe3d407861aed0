# The start-up library: data path and configuration file, pointer file,
# password, new data disk, condition grades and the start-up sequences.
# Every startup/*.cpp except the printer module belongs to it; probe/ holds
# the small program that runs the start-up and shows what it loaded.
file(GLOB NORVA_STARTUP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(FILTER NORVA_STARTUP_SOURCES EXCLUDE REGEX ".*/printer[^/]*\\.cpp$")
add_library(norva_startup STATIC ${NORVA_STARTUP_SOURCES})
target_link_libraries(norva_startup PUBLIC norva_printer norva_help norva_screen norva_store
                                            ${NORVA_SODIUM_LIB})

add_subdirectory(probe)
