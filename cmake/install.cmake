# Installation and packaging: `cmake --install` puts the program in bin/, its manual page,
# compressed, in share/man/man1/ and the copyright file and changelog in share/doc/velko/;
# the package workflow makes a Debian package of the same files under /usr, in build/package:
# CPack's own install rewrites the build directory's install_manifest.txt, which lists what
# `cmake --install` put under a prefix and is how that copy is removed again.
include(GNUInstallDirs)

set(VELKO_MAINTAINER "velko developers <velko@example.org>"
    CACHE STRING "The package's maintainer, as name <address>")

# Debian compresses manual pages and changelogs with gzip -9n: no name or time stamp inside,
# so the same source gives the same bytes.
function(velko_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
velko_gzip(${PROJECT_SOURCE_DIR}/docs/velko.1 ${CMAKE_BINARY_DIR}/velko.1.gz)
velko_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(velko_compressed_docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/velko.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
# The demo workflow builds only the demo target; `cmake --install` right after it needs the
# compressed pages as well as the program.
add_dependencies(demo velko_compressed_docs)

install(TARGETS velko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/velko.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velko)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELKO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split a transfer log by the letter case of each item")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # velko_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELKO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# apt shows the summary and, below it, this text; CPack indents each line by one blank, as a
# Debian control file needs.
set(CPACK_PACKAGE_DESCRIPTION "velko reads the transfer log that a DOS file-transfer driver writes
(one line per file sent or received) item by item and writes two files
beside it, named as the log in capitals with U and with D added (LOG.1U
and LOG.1D for log.1): the U file gets the items whose first byte is not
a small letter, the D file those whose first byte is not a capital. It
shows on a text console what went where. A comma ends an item as a line
end does, and a double quote at the start of an item keeps its commas.")
# The dependencies are read off the installed binary (dpkg-shlibdeps, from dpkg-dev), and
# libtinfo, which the binary loads by its soname only when a terminal needs it, is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6 (>= 6)")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
