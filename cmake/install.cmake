# Installation and packaging: `cmake --install` puts the program in bin/ and its manual page in
# share/man/man1/; `cpack -G DEB` in the release build directory makes a Debian package of the
# same files under /usr.
include(GNUInstallDirs)

install(TARGETS velko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/velko.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velko)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "velko developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split a transfer log by the letter case of each item")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # velko_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "velko developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# apt shows the summary and, below it, this text; CPack indents each line by one blank, as a
# Debian control file needs.
set(CPACK_PACKAGE_DESCRIPTION "velko reads the transfer log that a DOS file-transfer driver writes
(one line per file sent or received) item by item and writes two files
beside it: NAMEU with the items whose first byte is not a small letter,
and NAMED with the items whose first byte is not a capital. It shows on
a text console what went where. A comma ends an item as a line end does,
and a double quote at the start of an item keeps its commas.")
# The dependencies are read off the installed binary (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
