# Installation and packaging: each library (static and shared, see QuorlithLibrary.cmake) with
# its pkg-config files, the headers, the CMake package (exported targets, QuorlithConfig.cmake,
# QuorlithConfigVersion.cmake), the README, LICENSE and examples, and the Debian packages that
# `cpack -G DEB` makes of them, split as Debian ships a library:
#   libquorlith-<name><major>  one per library: the shared library (component runtime_<name>)
#   libquorlith-dev            headers, the .so links, static archives, CMake and pkg-config
#                              files (component development)
#   quorlith                   the program, its manual page and the documentation with the
#                              examples (component tool; viewer/ installs the program)
# Files only a Debian package has (each package's copyright and changelog in its own
# documentation directory) are installed by cpack alone, not by `cmake --install`.
include(CMakePackageConfigHelpers)

set(QUORLITH_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorlith)
set(QUORLITH_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(QUORLITH_DEV_PACKAGE libquorlith-dev)
set(QUORLITH_PACKAGE_MAINTAINER "The Quorlith developers <quorlith@example.org>" CACHE STRING
  "The Debian packages' maintainer, as Name <address>")

# ---------------------------------------------------------------------------------------------
# Debian's documentation files: the copyright file (machine-readable format) with the LICENSE's
# text, and a changelog, which a native package keeps as changelog.gz.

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
# The date honours SOURCE_DATE_EPOCH, so a reproducible build can fix it.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog
  "quorlith (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}; CHANGELOG.md in the quorlith package says what it holds.\n\n"
  " -- ${QUORLITH_PACKAGE_MAINTAINER}  ${changelog_date}\n")
quorlith_gzip(${PROJECT_BINARY_DIR}/debian/changelog)

# Installs package <package>'s copyright and changelog, for cpack only, as component <component>.
function(quorlith_install_debian_documents package component)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()

# ---------------------------------------------------------------------------------------------
# The libraries

# Writes the pkg-config file <module>.pc for the library target `target`: Libs are `libs`;
# `static` makes the private modules public, since a static archive leaves its own
# dependencies to the program's link (a plain `pkg-config --libs` must be enough to link).
function(quorlith_write_pkg_config module target libs static)
  get_target_property(QUORLITH_PC_REQUIRES ${target} QUORLITH_PC_REQUIRES)
  get_target_property(QUORLITH_PC_REQUIRES_PRIVATE ${target} QUORLITH_PC_REQUIRES_PRIVATE)
  # Compile definitions the library's users need, such as the libepoxy build's (none: empty).
  get_target_property(QUORLITH_PC_CFLAGS ${target} QUORLITH_PC_CFLAGS)
  if(NOT QUORLITH_PC_CFLAGS)
    set(QUORLITH_PC_CFLAGS "")
  endif()
  if(static)
    list(APPEND QUORLITH_PC_REQUIRES ${QUORLITH_PC_REQUIRES_PRIVATE})
    set(QUORLITH_PC_REQUIRES_PRIVATE "")
  endif()
  list(JOIN QUORLITH_PC_REQUIRES " " QUORLITH_PC_REQUIRES)
  list(JOIN QUORLITH_PC_REQUIRES_PRIVATE " " QUORLITH_PC_REQUIRES_PRIVATE)
  set(QUORLITH_PC_NAME ${module})
  set(QUORLITH_PC_LIBS "${libs}")
  file(RELATIVE_PATH QUORLITH_PC_PREFIX_FROM_PCFILEDIR /prefix/${QUORLITH_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" QUORLITH_PC_PREFIX_FROM_PCFILEDIR
    "${QUORLITH_PC_PREFIX_FROM_PCFILEDIR}")
  cmake_path(APPEND QUORLITH_PC_LIBDIR "\${prefix}" ${CMAKE_INSTALL_LIBDIR})
  cmake_path(APPEND QUORLITH_PC_INCLUDEDIR "\${prefix}" ${CMAKE_INSTALL_INCLUDEDIR})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/quorlith.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc
    DESTINATION ${QUORLITH_PKGCONFIG_DIR} COMPONENT development)
endfunction()

# Installs library <name>: the static archive, the shared library (its runtime package, and
# the .so link in the development package) and their pkg-config files; declares the runtime
# package, and appends it to QUORLITH_RUNTIME_PACKAGES for the development package's Depends.
function(quorlith_install_library name)
  set(static quorlith_${name})
  set(shared quorlith_${name}_shared)
  set(component runtime_${name})
  get_target_property(soversion ${shared} SOVERSION)
  string(REPLACE "_" "-" package_stem ${name})
  set(package libquorlith-${package_stem}${soversion})
  string(TOUPPER ${component} COMPONENT)

  install(TARGETS ${static} EXPORT QuorlithTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(TARGETS ${shared} EXPORT QuorlithTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component}
            NAMELINK_COMPONENT development)
  quorlith_install_debian_documents(${package} ${component})

  # The static archive is named by its file: with the shared library beside it, -l would take
  # the shared one.
  get_target_property(module ${static} QUORLITH_PC_NAME)
  quorlith_write_pkg_config(${module} ${static}
    "\${libdir}/${CMAKE_STATIC_LIBRARY_PREFIX}quorlith_${name}${CMAKE_STATIC_LIBRARY_SUFFIX}" ON)
  quorlith_write_pkg_config(${module}-shared ${shared} "-L\${libdir} -lquorlith_${name}" OFF)

  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_SECTION libs PARENT_SCOPE)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/library/triggers PARENT_SCOPE)
  set(CPACK_COMPONENT_${COMPONENT}_DESCRIPTION "OpenGL framebuffer object class (shared library)
${PROJECT_DESCRIPTION}.
This package holds the shared library libquorlith_${name}.so.${soversion}, which
programs linked with it load at run time." PARENT_SCOPE)
  set(QUORLITH_RUNTIME_PACKAGES ${QUORLITH_RUNTIME_PACKAGES} ${package} PARENT_SCOPE)
  set(QUORLITH_RUNTIME_COMPONENTS ${QUORLITH_RUNTIME_COMPONENTS} ${component} PARENT_SCOPE)
endfunction()

set(QUORLITH_RUNTIME_PACKAGES "")
set(QUORLITH_RUNTIME_COMPONENTS "")
get_property(quorlith_libraries GLOBAL PROPERTY QUORLITH_LIBRARIES)
foreach(library IN LISTS quorlith_libraries)
  quorlith_install_library(${library})
endforeach()
install(DIRECTORY framebuffer/include/quorlith DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development)
quorlith_install_debian_documents(${QUORLITH_DEV_PACKAGE} development)

# ---------------------------------------------------------------------------------------------
# CMake package

install(EXPORT QuorlithTargets NAMESPACE Quorlith:: DESTINATION ${QUORLITH_CMAKE_PACKAGE_DIR}
  COMPONENT development)
configure_package_config_file(cmake/QuorlithConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuorlithConfig.cmake
  INSTALL_DESTINATION ${QUORLITH_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorlithConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuorlithConfig.cmake
              ${PROJECT_BINARY_DIR}/QuorlithConfigVersion.cmake
  DESTINATION ${QUORLITH_CMAKE_PACKAGE_DIR} COMPONENT development)

# ---------------------------------------------------------------------------------------------
# Documentation, installed with the program

install(FILES README.md LICENSE CHANGELOG.md ${PROJECT_BINARY_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool EXCLUDE_FROM_ALL)
# The pictures the README shows and the pages it links, at the places its links name.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT tool
  FILES_MATCHING PATTERN "*.png" PATTERN "*.txt" PATTERN "*.md")
# The examples as sources a user copies, with the CMake file that builds them on their own.
install(FILES examples/CMakeLists.txt examples/glut-window.cpp examples/egl-headless.cpp
              examples/core-profile.cpp examples/capture.cpp examples/deferred-shading.cpp
              examples/picking.cpp examples/opengl-es.cpp examples/point-light-shadow.cpp
              examples/environment-map.cpp
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT tool)

# ---------------------------------------------------------------------------------------------
# Debian packages. Each package's run-time libraries are found by dpkg-shlibdeps (dpkg-dev);
# what compiling against the headers and linking the static archives needs is declared.

# As a subproject, Quorlith leaves the parent's packaging alone.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${QUORLITH_RUNTIME_COMPONENTS} development tool)
set(CPACK_PACKAGE_NAME quorlith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorlith developers")
set(CPACK_PACKAGE_CONTACT "${QUORLITH_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file of each library package: programs linked with it depend on this version on.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Each package's synopsis is the first line of its component's description; without this the
# project's description would be put before it as a shared one.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/QuorlithCPackOptions.cmake)
set(CPACK_STRIP_FILES ON)

string(REPLACE ";" " (= ${PROJECT_VERSION}), " runtime_depends
  "${QUORLITH_RUNTIME_PACKAGES};")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${QUORLITH_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "${runtime_depends}libglew-dev, libgl-dev, libglu1-mesa-dev, libegl-dev")
# The libepoxy build's header includes epoxy's.
if(QUORLITH_BUILD_EPOXY)
  string(APPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ", libepoxy-dev")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS quorlith)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "OpenGL framebuffer object class (development files)
${PROJECT_DESCRIPTION}.
This package holds what building a program with the class needs: the headers,
the static archives, the links to the shared libraries, and the CMake and
pkg-config files. The quorlith package holds the documentation and examples.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME quorlith)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_TOOL_DESCRIPTION "shows and reports the attachments of an OpenGL framebuffer object
The quorlith program renders into Quorlith's FramebufferObject class and shows
its attachments, reports what the GL makes of each layout, probes which layouts
a driver supports and explains mode strings. This package also holds the
class's documentation and examples.")
include(CPack)
