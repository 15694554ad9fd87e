# Installing (cmake --install): the programs, their manual pages (written with help2man from
# their --help and the sections beside them), the desktop entry and the icon; and the .deb
# package that CPack makes of them (scripts/package.sh).
include(GNUInstallDirs)
install(TARGETS panoplay panotool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man ${CMAKE_BINARY_DIR}/man)
  add_custom_command(
    OUTPUT ${man}/panoplay.6.gz ${man}/panotool.1.gz
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_SOURCE_DIR}/scripts/man-pages.sh $<TARGET_FILE:panoplay>
            $<TARGET_FILE:panotool> ${CMAKE_SOURCE_DIR} ${man}
    DEPENDS panoplay panotool ${CMAKE_SOURCE_DIR}/scripts/man-pages.sh
            ${CMAKE_SOURCE_DIR}/shell/desktop/panoplay.h2m ${CMAKE_SOURCE_DIR}/tools/panotool.h2m
    COMMENT "Writing the manual pages")
  add_custom_target(man_pages ALL DEPENDS ${man}/panoplay.6.gz ${man}/panotool.1.gz)
  install(FILES ${man}/panoplay.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${man}/panotool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages (scripts/setup.sh installs it)")
endif()

install(FILES ${CMAKE_SOURCE_DIR}/shell/desktop/panoplay.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/shell/desktop/panoplay.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME panoplay)
set(CPACK_PACKAGE_VENDOR panoplay)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "player for point-and-click adventure games built from panoramic scenes")
set(CPACK_PACKAGE_DESCRIPTION
    "panoplay plays point-and-click adventure games built from panoramic scenes, from their\n\
folders or from disc images; panotool makes their packages and panoramas, checks their\n\
scripts and writes a demo game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "panoplay developers <panoplay@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The dependencies are the Debian packages of the shared libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
