# Installation layout and the Debian package.
include(GNUInstallDirs)

set(TICKVANE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tickvane)

install(TARGETS tickvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tickvane-feed)
  install(TARGETS tickvane-feed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Man pages and the changelog are installed compressed, as Debian expects.
# The pages carry the project's version, written in when they are configured.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(page tickvane.1 tickvane-feed.1)
  set(source ${CMAKE_BINARY_DIR}/man/${page})
  if(EXISTS ${CMAKE_SOURCE_DIR}/docs/man/${page}.in)
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${source} @ONLY)
    set(output ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
      DEPENDS ${source} VERBATIM)
    list(APPEND compressed ${output})
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
# The changelog's newest entry takes the project's version, so the package and
# its changelog cannot disagree.
set(changelog_text ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${changelog_text} @ONLY)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP_PROGRAM} -9nc ${changelog_text} > ${changelog}
  DEPENDS ${changelog_text} VERBATIM)
add_custom_target(tickvane_docs ALL DEPENDS ${compressed} ${changelog})

install(FILES README.md LICENSE packaging/copyright ${changelog} DESTINATION ${TICKVANE_DOC_DIR})
# The documents the README links, at the same relative paths, so that its
# links work where it is installed.
install(FILES docs/feed-format.md docs/tickvane-feed.md docs/departures.md DESTINATION ${TICKVANE_DOC_DIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tickvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The tickvane developers <maintainers@tickvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal client for a live stock-market scanner")
set(CPACK_PACKAGE_DESCRIPTION "A full-screen, keyboard-driven terminal client that shows a live
stock-market scanner feed received over WebSocket (ws or wss): a summary
panel of market breadth, hot sectors, dollar-volume leaders and new highs,
above a table of symbols in eight tabs with search, scrolling and paging.
Also ships tickvane-feed: a demo scanner server, a message checker, and a
prober and recorder for real servers whose recordings it plays back.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
