# The catalogues of the program's messages (gettext). po/ru.po holds the Russian; the English
# one is made from the messages themselves, each its own translation, so that a LANGUAGE of
# en:ru finds English first. Both are compiled into the build tree's locale/, where the
# program looks beside itself, and installed into share/locale. A message of the sources
# without its Russian translation fails the build.
find_program(VAND_XGETTEXT xgettext REQUIRED)
find_program(VAND_MSGFMT msgfmt REQUIRED)
find_program(VAND_MSGCMP msgcmp REQUIRED)
find_program(VAND_MSGINIT msginit REQUIRED)
file(GLOB_RECURSE VAND_MESSAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
set(VAND_PO_OUT ${CMAKE_BINARY_DIR}/po)
set(VAND_LOCALE_OUT ${CMAKE_BINARY_DIR}/locale)
file(MAKE_DIRECTORY ${VAND_PO_OUT} ${VAND_LOCALE_OUT}/ru/LC_MESSAGES ${VAND_LOCALE_OUT}/en/LC_MESSAGES)
add_custom_command(
  OUTPUT ${VAND_PO_OUT}/vandorisema.pot
  COMMAND ${VAND_XGETTEXT} --from-code=UTF-8 --language=C++ --no-location --package-name=vandorisema
          --keyword --keyword=Translated --keyword=MessageText --keyword=TerminalUnavailable:1
          --keyword=WindowUnavailable:1 -o ${VAND_PO_OUT}/vandorisema.pot
          ${VAND_MESSAGE_SOURCES}
  DEPENDS ${VAND_MESSAGE_SOURCES}
  COMMENT "The program's messages"
  VERBATIM)
add_custom_command(
  OUTPUT ${VAND_LOCALE_OUT}/ru/LC_MESSAGES/vandorisema.mo
  COMMAND ${VAND_MSGCMP} ${CMAKE_SOURCE_DIR}/po/ru.po ${VAND_PO_OUT}/vandorisema.pot
  COMMAND ${VAND_MSGFMT} --check -o ${VAND_LOCALE_OUT}/ru/LC_MESSAGES/vandorisema.mo ${CMAKE_SOURCE_DIR}/po/ru.po
  DEPENDS ${CMAKE_SOURCE_DIR}/po/ru.po ${VAND_PO_OUT}/vandorisema.pot
  COMMENT "The Russian catalogue"
  VERBATIM)
add_custom_command(
  OUTPUT ${VAND_LOCALE_OUT}/en/LC_MESSAGES/vandorisema.mo
  COMMAND ${VAND_MSGINIT} --no-translator --locale=en -i ${VAND_PO_OUT}/vandorisema.pot -o ${VAND_PO_OUT}/en.po
  COMMAND ${VAND_MSGFMT} --check -o ${VAND_LOCALE_OUT}/en/LC_MESSAGES/vandorisema.mo ${VAND_PO_OUT}/en.po
  DEPENDS ${VAND_PO_OUT}/vandorisema.pot
  COMMENT "The English catalogue"
  VERBATIM)
add_custom_target(catalogues ALL DEPENDS ${VAND_LOCALE_OUT}/ru/LC_MESSAGES/vandorisema.mo
                                         ${VAND_LOCALE_OUT}/en/LC_MESSAGES/vandorisema.mo)
foreach(language ru en)
  install(FILES ${VAND_LOCALE_OUT}/${language}/LC_MESSAGES/vandorisema.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
