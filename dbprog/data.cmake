# The starter master creator file, MST_AUTH.NRV in the ready program
# directory, built from its readable list.
add_executable(nvx_mkmaster ${CMAKE_CURRENT_SOURCE_DIR}/data/make_master.cpp)
target_link_libraries(nvx_mkmaster PRIVATE norva_store)
set_target_properties(nvx_mkmaster PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

set(NORVA_MASTER_LIST ${CMAKE_CURRENT_SOURCE_DIR}/data/master_creators.txt)
add_custom_command(
  OUTPUT ${NORVA_PROGRAM_DIR}/MST_AUTH.NRV
  COMMAND nvx_mkmaster ${NORVA_MASTER_LIST} ${NORVA_PROGRAM_DIR}/MST_AUTH.NRV
  DEPENDS nvx_mkmaster ${NORVA_MASTER_LIST}
  COMMENT "Building MST_AUTH.NRV")
add_custom_target(norva_master_creators ALL DEPENDS ${NORVA_PROGRAM_DIR}/MST_AUTH.NRV)
