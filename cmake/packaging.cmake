# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it
# (scripts/package; docs/packaging.md):
#
#   bin/                                   torvane, torvane-cli, torvane-sim, torvane-daygen,
#                                          torvane-bridge
#   share/applications/torvane.desktop     the menu entry
#   share/metainfo/torvane.metainfo.xml    AppStream metadata
#   share/icons/hicolor/*/apps/torvane.*   the icon: SVG and PNGs of 16 to 256 pixels
#   share/man/man1/*.1.gz                  a manual page for every program
#   share/doc/torvane/                     changelog.gz and copyright
#
# The help pages are compiled into the window (src/app/help/help.qrc) and its fonts are Debian's
# (fonts-ipafont-gothic, a dependency), so nothing else is read from share/.
include(GNUInstallDirs)

set(TORVANE_PACKAGE_MAINTAINER "Torvane2 developers <torvane@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
# The date of this version's changelog entry and AppStream release (RFC 5322 and ISO 8601).
set(TORVANE_RELEASE_DATE_RFC "Mon, 14 Dec 2026 00:00:00 +0000")
set(TORVANE_RELEASE_DATE_ISO "2026-12-14")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/torvane)  # the package's name, not the project's
set(generated ${CMAKE_BINARY_DIR}/packaging)

set(programs torvane-cli torvane-sim torvane-daygen torvane-bridge)
if(TARGET torvane)
  list(PREPEND programs torvane)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog carry this version; both are compressed as Debian asks (gzip -n:
# no time stamp, so the package's bytes depend on the sources only).
function(torvane_gzip source destination)
  get_filename_component(name ${source} NAME)
  execute_process(COMMAND gzip -9nf ${source} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
  install(FILES ${source}.gz DESTINATION ${destination})
endfunction()

foreach(program IN LISTS programs)
  configure_file(${packaging}/man/${program}.1.in ${generated}/man/${program}.1 @ONLY)
  torvane_gzip(${generated}/man/${program}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
torvane_gzip(${generated}/changelog ${docdir})
install(FILES ${packaging}/copyright DESTINATION ${docdir})

if(TARGET torvane)
  install(FILES ${packaging}/torvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${packaging}/torvane.metainfo.xml.in ${generated}/torvane.metainfo.xml @ONLY)
  install(FILES ${generated}/torvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${packaging}/icons/torvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
    install(FILES ${packaging}/icons/torvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME torvane.png)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "odds movement analysis for JRA horse races")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # torvane_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries the programs link, as dpkg-shlibdeps finds them (Qt's platform plugins, xcb and
# offscreen, come with libqt6gui6), and what no binary names: the Japanese Gothic face of the
# window's tables and texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# CPack puts the summary above these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Torvane2 keeps race cards, results, payoffs and real-time odds of JRA
horse races as day files and analyses how the odds of every bet type move
between two snapshots of each race: the morning and a set number of minutes
before post.
.
The package holds the desktop window (torvane), the command-line tool
(torvane-cli), the JV-Link bridge (torvane-bridge) and the simulated JRA-VAN
service and meeting-day generator (torvane-sim, torvane-daygen) that make a
demo day without a JRA-VAN subscription.")
include(CPack)
