# What `cmake --install` puts in place, and the Debian package made from it
# (cpack -G DEB in the build directory):
#   bin/norva                 the command that starts the system
#   lib/norva/                the program directory as shipped: the programs,
#                             help files, MST_AUTH.NRV, command files, manual
#   share/man/man1/           a page for each program and for norva
#   share/doc/norva/          the manual and the list of changes

set(NORVA_INSTALL_PROGRAM_DIR lib/norva)
install(TARGETS ${NORVA_SHIPPED_PROGRAMS} RUNTIME DESTINATION ${NORVA_INSTALL_PROGRAM_DIR})
set(NORVA_SHIPPED_DATA MST_AUTH.NRV MANUAL.TXT CHANGES.TXT)
foreach(ext ndx XDX DAT IDX DST)
  list(APPEND NORVA_SHIPPED_DATA norvaprg.${ext})
endforeach()
list(TRANSFORM NORVA_SHIPPED_DATA PREPEND ${NORVA_PROGRAM_DIR}/)
install(FILES ${NORVA_SHIPPED_DATA} DESTINATION ${NORVA_INSTALL_PROGRAM_DIR})
install(PROGRAMS ${NORVA_PROGRAM_DIR}/nvx_doc ${NORVA_PROGRAM_DIR}/nvx_cdoc
                 ${NORVA_PROGRAM_DIR}/nvx_back
        DESTINATION ${NORVA_INSTALL_PROGRAM_DIR})
install(PROGRAMS ${NORVA_PROGRAM_DIR}/norva DESTINATION bin)
file(GLOB NORVA_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
install(FILES ${NORVA_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${NORVA_PROGRAM_DIR}/MANUAL.TXT ${NORVA_PROGRAM_DIR}/CHANGES.TXT
              ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/norva)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode inventory of a comic-book collection")
set(CPACK_PACKAGE_DESCRIPTION
    "The Norva Inventory System keeps a collector's titles and issues with their\n\
condition, cost, value and creators, in the programs norvaprg, nvx_expo,\n\
nvxconv3, nvx_edit and the program menu nvxmenu, started with norva.")
set(CPACK_PACKAGE_CONTACT "Norva Inventory System maintainers <norva@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link, and what the command files run.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libncursesw6 (>= 6.1), libtinfo6 (>= 6.1), libsodium23 (>= 1.0.18), bash, coreutils, tar, gzip, less | pager")
include(CPack)
