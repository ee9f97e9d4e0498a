# How a Quorlith library is built: once as a static archive and once as a shared library, from
# the same objects (compiled once, position-independent, with hidden visibility: only what the
# headers mark QUORLITH_EXPORT is exported from the shared library).
#
#   quorlith_add_library(<name> SOURCES <file>...
#                        [PUBLIC <target>...] [PRIVATE <target>...]
#                        PC_NAME <module> [PC_REQUIRES <module>...]
#                        [PC_REQUIRES_PRIVATE <module>...])
#
# makes the targets
#   quorlith_<name>         static, libquorlith_<name>.a,   alias and exported name Quorlith::<name>
#   quorlith_<name>_shared  shared, libquorlith_<name>.so.<major>, alias Quorlith::<name>_shared
# both with the public include directory, and records <name> in the global property
# QUORLITH_LIBRARIES, which cmake/QuorlithInstall.cmake installs and packages one by one. The
# PC_ arguments name the library's pkg-config files, <module>.pc (the static archive) and
# <module>-shared.pc, and the pkg-config modules of its PUBLIC and PRIVATE targets. As someone
# else's subproject the shared library is built only when the parent links it.
function(quorlith_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PC_NAME"
    "SOURCES;PUBLIC;PRIVATE;PC_REQUIRES;PC_REQUIRES_PRIVATE")
  set(objects quorlith_${name}_objects)
  set(static quorlith_${name})
  set(shared quorlith_${name}_shared)
  set(include_dir ${PROJECT_SOURCE_DIR}/framebuffer/include)

  add_library(${objects} OBJECT ${arg_SOURCES})
  set_target_properties(${objects} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${objects} PRIVATE ${include_dir})
  target_link_libraries(${objects} PRIVATE ${arg_PUBLIC} ${arg_PRIVATE})

  add_library(${static} STATIC $<TARGET_OBJECTS:${objects}>)
  add_library(${shared} SHARED $<TARGET_OBJECTS:${objects}>)
  if(NOT PROJECT_IS_TOP_LEVEL)
    set_target_properties(${shared} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  set_target_properties(${static} PROPERTIES EXPORT_NAME ${name})
  set_target_properties(${shared} PROPERTIES
    EXPORT_NAME ${name}_shared
    OUTPUT_NAME quorlith_${name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  # Every symbol the library uses is resolved when it is linked, not left to the program. The
  # sanitizers' run-time is linked into programs only, so a sanitized library cannot say that.
  if(NOT QUORLITH_SANITIZE)
    target_link_options(${shared} PRIVATE LINKER:--no-undefined)
  endif()
  add_library(Quorlith::${name} ALIAS ${static})
  add_library(Quorlith::${name}_shared ALIAS ${shared})
  foreach(target IN ITEMS ${static} ${shared})
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${include_dir}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    set_target_properties(${target} PROPERTIES
      QUORLITH_PC_NAME "${arg_PC_NAME}"
      QUORLITH_PC_REQUIRES "${arg_PC_REQUIRES}"
      QUORLITH_PC_REQUIRES_PRIVATE "${arg_PC_REQUIRES_PRIVATE}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUORLITH_LIBRARIES ${name})
endfunction()
