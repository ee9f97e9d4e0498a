# Installation and packaging: the class's library and header, its CMake package (exported
# targets, QuorlithConfig.cmake, QuorlithConfigVersion.cmake), its pkg-config file, the README,
# LICENSE and examples, and the Debian package that `cpack -G DEB` makes of all of it together
# with the quorlith program (which viewer/ installs).
include(CMakePackageConfigHelpers)

set(QUORLITH_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorlith)
set(QUORLITH_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS quorlith_framebuffer EXPORT QuorlithTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY framebuffer/include/quorlith DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures the README shows, at the places its links name.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png"
  PATTERN "*.txt")
# Debian's copyright file (machine-readable format) with the LICENSE's text.
file(STRINGS LICENSE license_lines)
set(license_text "")
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    string(APPEND license_text " .\n")
  else()
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
file(READ LICENSE license_whole)
string(REGEX MATCH "Copyright \\(c\\) [^\n]*" copyright_line "${license_whole}")
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holder "${copyright_line}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: quorlith\n\n"
  "Files: *\n"
  "Copyright: ${copyright_holder}\n"
  "License: MIT\n"
  "${license_text}")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples as sources a user copies, with the CMake file that builds them on their own.
install(FILES examples/CMakeLists.txt examples/glut-window.cpp examples/egl-headless.cpp
              examples/core-profile.cpp examples/capture.cpp
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# ---------------------------------------------------------------------------------------------
# CMake package

install(EXPORT QuorlithTargets NAMESPACE Quorlith:: DESTINATION ${QUORLITH_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/QuorlithConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuorlithConfig.cmake
  INSTALL_DESTINATION ${QUORLITH_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorlithConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuorlithConfig.cmake
              ${PROJECT_BINARY_DIR}/QuorlithConfigVersion.cmake
  DESTINATION ${QUORLITH_CMAKE_PACKAGE_DIR})

# ---------------------------------------------------------------------------------------------
# pkg-config file

# The header includes GLEW's, and the class calls GL and GLU: those are public. GLX and EGL are
# only asked whether a context is current; a shared library hides them, but a static archive
# leaves them to the program's link, so there they are public too (a plain `pkg-config --libs`
# must be enough to link).
set(QUORLITH_PC_REQUIRES "glew gl glu")
set(QUORLITH_PC_REQUIRES_PRIVATE "egl")
if(NOT BUILD_SHARED_LIBS)
  string(APPEND QUORLITH_PC_REQUIRES " ${QUORLITH_PC_REQUIRES_PRIVATE}")
  set(QUORLITH_PC_REQUIRES_PRIVATE "")
endif()
file(RELATIVE_PATH QUORLITH_PC_PREFIX_FROM_PCFILEDIR /prefix/${QUORLITH_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" QUORLITH_PC_PREFIX_FROM_PCFILEDIR
  "${QUORLITH_PC_PREFIX_FROM_PCFILEDIR}")
cmake_path(APPEND QUORLITH_PC_LIBDIR "\${prefix}" ${CMAKE_INSTALL_LIBDIR})
cmake_path(APPEND QUORLITH_PC_INCLUDEDIR "\${prefix}" ${CMAKE_INSTALL_INCLUDEDIR})
configure_file(cmake/quorlith.pc.in ${PROJECT_BINARY_DIR}/quorlith.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quorlith.pc DESTINATION ${QUORLITH_PKGCONFIG_DIR})

# ---------------------------------------------------------------------------------------------
# Debian package: one package with the library, header, package files and program. The
# program's run-time libraries are found by dpkg-shlibdeps (dpkg-dev); what compiling against
# the header and linking the static archive needs is declared.

# As a subproject, Quorlith leaves the parent's packaging alone.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorlith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorlith developers")
set(CPACK_PACKAGE_CONTACT "The Quorlith developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libglew-dev, libgl-dev, libglu1-mesa-dev, libegl-dev")
include(CPack)
