# Where everything goes when the program is installed (cmake --install, make install)
# and the Debian package made of the same files (make package).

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
vand_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${VAND_PACKAGING_OUT}/changelog.gz)
add_custom_target(compressed_docs ALL DEPENDS ${VAND_COMPRESSED})

# The changelog names the release; it must be the version the program reports.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog VAND_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VAND_CHANGELOG_TOP MATCHES "^vandorisema \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${VAND_CHANGELOG_TOP}\", "
                      "not with the project version ${PROJECT_VERSION}")
endif()

install(TARGETS vandorisema RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/baza.dat ${VAND_HELP_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vandorisema)
install(FILES ${VAND_PACKAGING_OUT}/man/man1/vandorisema.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VAND_PACKAGING_OUT}/man/ru/man1/vandorisema.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vandorisema.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VAND_ICON_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${VAND_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: the files above under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandorisema)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Vandorisema maintainers <maintainers@vandorisema.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator of electrolyte balance correction")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen text-mode calculator for the doctor who corrects a patient's
electrolyte balance. For one patient of one of 14 age groups, from newborns
to adults, it computes the daily physiological requirement of potassium,
sodium, calcium or magnesium, its part for the hours still to be covered in
mmol and in ml of the ion's standard solution, the deficit from a measured
plasma concentration and the total dose, and prints or saves the results.
Context help, a pop-up calculator and a screen saver are a key away.
Its screens, messages and files are Russian.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The lintian overrides belong to the package alone, not to an installation by hand.
set(VAND_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides)
configure_file(${CMAKE_SOURCE_DIR}/packaging/add_lintian_overrides.cmake.in
               ${VAND_PACKAGING_OUT}/add_lintian_overrides.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${VAND_PACKAGING_OUT}/add_lintian_overrides.cmake)
include(CPack)
