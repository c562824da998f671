# What is installed, and the packages made of it (CPack).
#
# Windows: everything in one folder, as the zips and the MSI lay it out: the programs and
# KVMFD.DLL side by side (the program loads the library from its own folder), the documents in
# docs/, the sample printer in samples/printer/.
# Linux (the Debian package, prefix /usr): the programs in bin/, the device library in
# lib/vizod-u/ (device/CMakeLists.txt tells the program where), the sample printer in
# share/vizod-u/, the documents in share/doc/vizod-u/, the menu entry, icon, AppStream metadata
# and manual pages.
set(vizod_programs vizod-cli kvmfd-dumps)
if(TARGET vizod-u)
  list(APPEND vizod_programs vizod-u)
endif()
if(TARGET kavro-ecf-emulator)
  list(APPEND vizod_programs kavro-ecf-emulator)
endif()
set(vizod_docs ${PROJECT_SOURCE_DIR}/docs/architecture.md ${PROJECT_SOURCE_DIR}/docs/device-library.md
    ${PROJECT_SOURCE_DIR}/docs/dump-formats.md ${PROJECT_SOURCE_DIR}/docs/guia-do-usuario.md
    ${PROJECT_SOURCE_DIR}/docs/rps-check.md ${PROJECT_SOURCE_DIR}/docs/serial-protocol.md)
set(vizod_samples ${PROJECT_SOURCE_DIR}/samples/printer/README.md
    ${PROJECT_SOURCE_DIR}/samples/printer/SAMPLE.MF ${PROJECT_SOURCE_DIR}/samples/printer/SAMPLE.MFD
    ${PROJECT_SOURCE_DIR}/samples/printer/SAMPLE.scn
    ${PROJECT_SOURCE_DIR}/samples/printer/demo-public.pem
    ${PROJECT_SOURCE_DIR}/samples/printer/demo-private.pem
    ${PROJECT_SOURCE_DIR}/samples/printer/make_scenario.py)

if(WIN32)
  install(TARGETS ${vizod_programs} kvmfd RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${vizod_docs} DESTINATION docs)
  install(FILES ${vizod_samples} DESTINATION samples/printer)
  return()
endif()

include(GNUInstallDirs)
set(vizod_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vizod-u)
install(TARGETS ${vizod_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kvmfd LIBRARY DESTINATION lib/vizod-u)
install(FILES ${vizod_samples} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vizod-u/samples/printer)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${vizod_docs} DESTINATION ${vizod_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright DESTINATION ${vizod_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/vizod-u.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/vizod-u.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# Manual pages and the changelog carry the version, and a package holds them compressed.
set(vizod_packaging ${CMAKE_BINARY_DIR}/packaging)
set(vizod_metainfo br.com.vizodu.VizodU.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/${vizod_metainfo} ${vizod_packaging}/${vizod_metainfo}
               @ONLY)
install(FILES ${vizod_packaging}/${vizod_metainfo} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
set(vizod_compressed)
# vizod-cli(1) is written from the command line's own tables, as its help is, so that the two
# cannot disagree.
add_custom_command(OUTPUT ${vizod_packaging}/vizod-cli.1
                   COMMAND vizod-cli-manual ${vizod_packaging}/vizod-cli.1
                   DEPENDS vizod-cli-manual
                   COMMENT "Writing the manual page vizod-cli.1")
add_custom_command(OUTPUT ${vizod_packaging}/vizod-cli.1.gz
                   COMMAND gzip -9 -n -f -k ${vizod_packaging}/vizod-cli.1
                   DEPENDS ${vizod_packaging}/vizod-cli.1
                   COMMENT "Compressing vizod-cli.1")
list(APPEND vizod_compressed ${vizod_packaging}/vizod-cli.1.gz)
foreach(page vizod-u.1 kvmfd-dumps.1 kavro-ecf-emulator.1 changelog)
  if(page STREQUAL changelog)
    set(source ${PROJECT_SOURCE_DIR}/packaging/linux/changelog)
  else()
    set(source ${PROJECT_SOURCE_DIR}/packaging/linux/man/${page})
  endif()
  configure_file(${source} ${vizod_packaging}/${page} @ONLY)
  add_custom_command(OUTPUT ${vizod_packaging}/${page}.gz
                     COMMAND gzip -9 -n -f -k ${vizod_packaging}/${page}
                     DEPENDS ${vizod_packaging}/${page}
                     COMMENT "Compressing ${page}")
  list(APPEND vizod_compressed ${vizod_packaging}/${page}.gz)
endforeach()
add_custom_target(vizod_packaging_files ALL DEPENDS ${vizod_compressed})
install(FILES ${vizod_packaging}/vizod-u.1.gz ${vizod_packaging}/vizod-cli.1.gz
              ${vizod_packaging}/kvmfd-dumps.1.gz
              ${vizod_packaging}/kavro-ecf-emulator.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${vizod_packaging}/changelog.gz DESTINATION ${vizod_doc_dir})

# Installing (and so packing) builds only what is installed, which scripts/package.sh builds
# first, not every test of the folder.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vizod-u)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR VIZOD-U)
set(CPACK_PACKAGE_CONTACT "VIZOD-U <vizod-u@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs in Portuguese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# CPack indents the lines after the first and marks the empty one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "fiscal coupons of a thermal fiscal printer into São Paulo's RPS batch file
VIZOD-U turns the fiscal coupons that a Kavro thermal fiscal printer (ECF)
issued in a period into the RPS batch file that São Paulo's Nota Fiscal
Paulistana accepts. It reads the printer's fiscal-memory dumps, captured over
the serial link or named as files, and checks the file as the prefeitura does.

The package holds the desktop program vizod-u, the command line vizod-cli,
the device library, the dump builder kvmfd-dumps, the printer emulator
kavro-ecf-emulator and a sample printer.")
# The device library is loaded by path, from its own folder: no ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POSTINST OFF)
include(CPack)
