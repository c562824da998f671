# What is installed, and the packages made of it (CPack).
#
# Windows: everything in one folder, as the zips and the MSI lay it out: the programs and
# KVMFD.DLL side by side (the program loads the library from its own folder) with the settings an
# installation starts from (KVMFD.INI), LEIA-ME on top, the documents in docs/, the sample
# printer in samples/printer/.
# Linux (the Debian package, prefix /usr): the programs in bin/, the device library in
# lib/vizod-u/ (device/CMakeLists.txt tells the program where), its settings in /etc/vizod-u/,
# the sample printer in share/vizod-u/, the documents in share/doc/vizod-u/, the menu entry,
# icon, AppStream metadata and manual pages.
set(vizod_programs vizod-cli kvmfd-dumps)
if(TARGET vizod-u)
  list(APPEND vizod_programs vizod-u)
endif()
if(TARGET kavro-ecf-emulator)
  list(APPEND vizod_programs kavro-ecf-emulator)
endif()
set(vizod_docs ${PROJECT_SOURCE_DIR}/docs/architecture.md ${PROJECT_SOURCE_DIR}/docs/device-library.md
    ${PROJECT_SOURCE_DIR}/docs/archive.md ${PROJECT_SOURCE_DIR}/docs/dump-formats.md
    ${PROJECT_SOURCE_DIR}/docs/guia-do-usuario.md
    ${PROJECT_SOURCE_DIR}/docs/report.md ${PROJECT_SOURCE_DIR}/docs/rps-check.md
    ${PROJECT_SOURCE_DIR}/docs/serial-protocol.md)
file(GLOB vizod_screenshots ${PROJECT_SOURCE_DIR}/docs/screenshots/*.png)
list(SORT vizod_screenshots)
set(vizod_samples ${PROJECT_SOURCE_DIR}/samples/printer/SAMPLE.MF
    ${PROJECT_SOURCE_DIR}/samples/printer/SAMPLE.MFD ${PROJECT_SOURCE_DIR}/samples/printer/SAMPLE.scn
    ${PROJECT_SOURCE_DIR}/samples/printer/KVMFD.INI
    ${PROJECT_SOURCE_DIR}/samples/printer/demo-public.pem
    ${PROJECT_SOURCE_DIR}/samples/printer/demo-private.pem
    ${PROJECT_SOURCE_DIR}/samples/printer/make_scenario.py)

# The documents keep the repository's layout under the documents' folder (README.md on top, the
# others in docs/ with their pictures in docs/screenshots/), so that every link between them works
# where they land. The user's guide and the Portuguese LEIA-ME also become web pages, which open
# in the browser with their pictures (cmake/MarkdownPage.cmake, with cmark-gfm); the window's
# help opens the guide's page. The sample printer's README is the installed copy's, which speaks
# of installed paths.
set(vizod_packaging ${CMAKE_BINARY_DIR}/packaging)
if(WIN32)
  set(vizod_samples_link samples/printer/README.md)
else()
  set(vizod_samples_link ../../vizod-u/samples/printer/README.md)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/common/LEIA-ME.md ${vizod_packaging}/LEIA-ME.md @ONLY)
find_program(VIZOD_CMARK cmark-gfm)
set(vizod_pages)
if(VIZOD_CMARK)
  foreach(page guia-do-usuario LEIA-ME)
    if(page STREQUAL LEIA-ME)
      set(source ${vizod_packaging}/LEIA-ME.md)
      set(output ${vizod_packaging}/LEIA-ME.html)
    else()
      set(source ${PROJECT_SOURCE_DIR}/docs/${page}.md)
      set(output ${vizod_packaging}/docs/${page}.html)
    endif()
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -DCMARK=${VIZOD_CMARK} -DSOURCE=${source}
                               -DPAGE=${output} "-DLINKED=guia-do-usuario"
                               -P ${PROJECT_SOURCE_DIR}/cmake/MarkdownPage.cmake
                       DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/MarkdownPage.cmake
                       COMMENT "Making the page of ${page}.md")
    list(APPEND vizod_pages ${output})
  endforeach()
  add_custom_target(vizod_pages ALL DEPENDS ${vizod_pages})
else()
  message(STATUS "No cmark-gfm: the guide's web page is not made (scripts/deps.sh packages)")
endif()

if(WIN32)
  install(TARGETS ${vizod_programs} kvmfd RUNTIME DESTINATION . LIBRARY DESTINATION .)
  # The settings an installation starts from: no key named, so no dump is trusted until the shop
  # names its printers' keys (the sample printer has settings of its own).
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/common/KVMFD.INI DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${vizod_packaging}/LEIA-ME.md DESTINATION .)
  if(VIZOD_CMARK)
    install(FILES ${vizod_packaging}/LEIA-ME.html DESTINATION .)
    install(FILES ${vizod_packaging}/docs/guia-do-usuario.html DESTINATION docs)
  endif()
  install(FILES ${vizod_docs} DESTINATION docs)
  install(FILES ${vizod_screenshots} DESTINATION docs/screenshots)
  install(FILES ${vizod_samples} DESTINATION samples/printer)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/common/sample-README.md DESTINATION samples/printer
          RENAME README.md)
  return()
endif()

include(GNUInstallDirs)
set(vizod_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vizod-u)
install(TARGETS ${vizod_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kvmfd LIBRARY DESTINATION lib/vizod-u)
# Beside our library, the mark of an installation: the maker's library and the library's
# settings live in /etc/vizod-u/ (base/library_home.h).
file(WRITE ${vizod_packaging}/VIZOD-U.installed "")
install(FILES ${vizod_packaging}/VIZOD-U.installed DESTINATION lib/vizod-u)
# A configuration file of the package (conffiles): dpkg keeps the shop's changes at an upgrade.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/common/KVMFD.INI DESTINATION /etc/vizod-u)
install(FILES ${vizod_samples} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vizod-u/samples/printer)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/common/sample-README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vizod-u/samples/printer RENAME README.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${vizod_packaging}/LEIA-ME.md
              ${PROJECT_SOURCE_DIR}/packaging/linux/copyright
        DESTINATION ${vizod_doc_dir})
install(FILES ${vizod_docs} DESTINATION ${vizod_doc_dir}/docs)
install(FILES ${vizod_screenshots} DESTINATION ${vizod_doc_dir}/docs/screenshots)
if(VIZOD_CMARK)
  install(FILES ${vizod_packaging}/LEIA-ME.html DESTINATION ${vizod_doc_dir})
  install(FILES ${vizod_packaging}/docs/guia-do-usuario.html DESTINATION ${vizod_doc_dir}/docs)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/vizod-u.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/vizod-u.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# Manual pages and the changelog carry the version, and a package holds them compressed.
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
# CPack indents the lines after the first and marks the empty one as a paragraph break. The
# shop owners read Portuguese; the archive's tools, English.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "RPS batch file of the coupons of a fiscal printer / lote RPS dos cupons do ECF
VIZOD-U turns the fiscal coupons that a Kavro thermal fiscal printer (ECF)
issued in a period into the RPS batch file that São Paulo's Nota Fiscal
Paulistana accepts. It reads the printer's fiscal-memory dumps, captured over
the serial link or named as files, and checks the file as the prefeitura does.

O VIZOD-U transforma os cupons fiscais que um ECF térmico Kavro emitiu num
período no arquivo de lote RPS que a Nota Fiscal Paulistana de São Paulo
recebe. Lê as memórias fiscais (MF e MFD) do ECF, capturadas pela porta serial
ou escolhidas como arquivos, e confere o arquivo como a prefeitura confere.

The package holds the desktop program vizod-u, the command line vizod-cli,
the device library, the dump builder kvmfd-dumps, the printer emulator
kavro-ecf-emulator and a sample printer.")
# KVMFD.INI is the shop's to change; the maker's library beside it in /etc/vizod-u/ belongs to no
# package.
file(WRITE ${vizod_packaging}/conffiles "/etc/vizod-u/KVMFD.INI\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${vizod_packaging}/conffiles)
# The device library is loaded by path, from its own folder: no ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POSTINST OFF)
include(CPack)
