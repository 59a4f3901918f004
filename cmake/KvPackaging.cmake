# Installation and the Debian package.
#
#   cmake --install <build dir> [--prefix DIR]    programs, sample test page, desktop entries,
#                                                 icons, AppStream metadata
#   cpack --config <build dir>/CPackConfig.cmake -G DEB -B <out dir>
#                                                 kelvaro_<version>-<release>_<arch>.deb
#
# The package's run-time dependencies: the shared libraries the programs link (Qt 6 Widgets, the
# DICOM toolkit, SQLite, the C++ runtime) as dpkg-shlibdeps finds them, plus what they run or load by
# name: Qt's platform plugins, the Liberation fonts the dialogs are measured in, rlpr, the
# LPR client that sends the test page, and Qt's image format plugins, through which scans in
# TIFF are read.

set(KV_DEBIAN_RELEASE 1)
set(KV_MAINTAINER "Kelvaro developers <kelvaro-devel@example.org>")

# Sanitizer builds are for the tests only: nothing of them is installed or packaged.
if(KV_BUILD_UI AND NOT KV_SANITIZE)
  add_subdirectory(packaging)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "Kelvaro developers")
set(CPACK_PACKAGE_CONTACT "${KV_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${KV_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration and tone-curve tools for a DICOM print server")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KV_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2, rlpr, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary above this text: it is the extended description only.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Kelvaro edits the configuration file of a DICOM PostScript print server:
printers, paper sizes and header bitmaps, DICOM settings and page layout. It
checks the configuration, shows what a save changes before it writes, keeps
backups, restarts the server and checks that it answers a DICOM verification
request, pings printers and sends them a PostScript test page over LPR.
.
Lumetra shapes the server's tone curves by key points with a live preview and
saves them as graduation files; lumetra-calibrate computes a printer's gray
curve from measured optical densities, also read from a flatbed scan of a
printed target beside a reflection step tablet, and judges its conformance to
the DICOM grayscale standard; lumetra-qa keeps a printer's acceptance and
constancy tests in an SQLite database and writes their PDF report.")

include(CPack)
