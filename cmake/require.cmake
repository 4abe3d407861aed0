# A missing library or tool stops the configure and names the Debian package
# that brings it, instead of a target quietly disappearing.

function(norva_fail what package)
  message(FATAL_ERROR "${what} was not found: install the Debian package ${package} "
                      "(bash scripts/deps.sh installs everything the build needs).")
endfunction()

# norva_require_library(VAR PACKAGE NAMES name...)
function(norva_require_library var package)
  find_library(${var} NAMES ${ARGN})
  if(NOT ${var})
    norva_fail("The library ${ARGN}" ${package})
  endif()
endfunction()

# norva_require_program(VAR PACKAGE NAMES name...)
function(norva_require_program var package)
  find_program(${var} NAMES ${ARGN})
  if(NOT ${var})
    norva_fail("The program ${ARGN}" ${package})
  endif()
endfunction()
