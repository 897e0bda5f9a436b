# Where everything goes when the program is installed (cmake --install, make install);
# the Debian package (debian/, make package) installs the same files.

include(GNUInstallDirs)

# Manual pages and the changelog go compressed, as Debian wants them; -n keeps the
# name and time out of the gzip header, so the files come out the same every time.
find_program(VAND_GZIP gzip REQUIRED)
set(VAND_COMPRESSED)
function(vand_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VAND_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
  set(VAND_COMPRESSED ${VAND_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()
set(VAND_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VAND_PACKAGING_OUT}/man/man1 ${VAND_PACKAGING_OUT}/man/ru/man1)
# The pages name the version of the project.
configure_file(${CMAKE_SOURCE_DIR}/man/vandorisema.1 ${VAND_PACKAGING_OUT}/man/man1/vandorisema.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/man/vandorisema.ru.1 ${VAND_PACKAGING_OUT}/man/ru/man1/vandorisema.1 @ONLY)
vand_gzip(${VAND_PACKAGING_OUT}/man/man1/vandorisema.1 ${VAND_PACKAGING_OUT}/man/man1/vandorisema.1.gz)
vand_gzip(${VAND_PACKAGING_OUT}/man/ru/man1/vandorisema.1 ${VAND_PACKAGING_OUT}/man/ru/man1/vandorisema.1.gz)
vand_gzip(${CMAKE_SOURCE_DIR}/debian/changelog ${VAND_PACKAGING_OUT}/changelog.gz)
add_custom_target(compressed_docs ALL DEPENDS ${VAND_COMPRESSED})

# The changelog names the release; it must be the version the program reports.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog VAND_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VAND_CHANGELOG_TOP MATCHES "^vandorisema \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog begins with \"${VAND_CHANGELOG_TOP}\", "
                      "not with the project version ${PROJECT_VERSION}")
endif()
# The release's date, for the software centres, from the trailer of that first entry.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog VAND_CHANGELOG_TRAILER REGEX "^ -- " LIMIT_COUNT 1)
if(NOT VAND_CHANGELOG_TRAILER MATCHES ", ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: no date in \"${VAND_CHANGELOG_TRAILER}\"")
endif()
set(vand_day ${CMAKE_MATCH_1})
set(vand_year ${CMAKE_MATCH_3})
set(vand_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND vand_months ${CMAKE_MATCH_2} vand_month)
if(vand_month LESS 0)
  message(FATAL_ERROR "debian/changelog: no month in \"${VAND_CHANGELOG_TRAILER}\"")
endif()
math(EXPR vand_month "${vand_month} + 1")
if(vand_month LESS 10)
  set(vand_month 0${vand_month})
endif()
if(vand_day LESS 10)
  string(REGEX REPLACE "^0?" "0" vand_day ${vand_day})
endif()
set(VAND_RELEASE_DATE ${vand_year}-${vand_month}-${vand_day})
set(VAND_METAINFO_FILE ${VAND_PACKAGING_OUT}/org.example.vandorisema.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vandorisema.metainfo.xml.in ${VAND_METAINFO_FILE} @ONLY)

install(TARGETS vandorisema RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The JSON Schema of `--dose --json` goes beside the data, for the scripts that read it.
install(FILES ${CMAKE_SOURCE_DIR}/data/baza.dat ${VAND_HELP_FILE} ${CMAKE_SOURCE_DIR}/data/dose.schema.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vandorisema)
install(FILES ${VAND_PACKAGING_OUT}/man/man1/vandorisema.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VAND_PACKAGING_OUT}/man/ru/man1/vandorisema.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vandorisema.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vandorisema.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vandorisema)
install(FILES ${VAND_ICON_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Beside it the same picture in pixels, for the menus and docks that take no SVG.
foreach(size ${VAND_ICON_SIZES})
  install(FILES ${VAND_ICON_PNG_DIR}/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vandorisema.png)
endforeach()
install(FILES ${VAND_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${VAND_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
