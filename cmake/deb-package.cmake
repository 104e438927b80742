# The Debian package: `cpack -G DEB` in a build folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does this from a Release build).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orva-demo-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ORVA Demo Project Configuration Conversion Tool developers")
set(ORVA_PACKAGE_MAINTAINER
    "ORVA Demo Config Developers <orva-demo-config@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ORVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "carry Android build settings into ORVA demo projects")
set(CPACK_PACKAGE_DESCRIPTION
    "A one-window tool for developers who build Android apps with the Lazarus or\n"
    "CodeTyphon IDE. It reads seven Android build settings (build system, NDK and\n"
    "SDK paths, output file name, library search paths, target CPU and custom\n"
    "compiler options) from the user's own project file (.lpi or .ctpr), shows\n"
    "them in a key/value grid, writes them into an ORVA demo project file and the\n"
    "demo's local.properties, and saves that file in the exact text form the IDE\n"
    "writes.\n"
    "\n"
    "The package holds the window, orva-demo-config, and its command-line\n"
    "companion, orva-transfer, which carries the same settings to many demo\n"
    "projects at once.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_ORVA_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-strip.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the programs link (dpkg-shlibdeps), so Qt 6 comes with it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
