# Shared build settings and the small functions every subsystem uses.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# ccache keeps rebuilds on a two-core machine short; its sloppiness settings let
# it cache translation units that use precompiled headers.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives deep inside the standard library at -O2.
  add_compile_options(-Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds -Wno-restrict)
endif()

option(VANTREL_TSAN "Build with ThreadSanitizer" OFF)
if(VANTREL_TSAN)
  add_compile_options(-fsanitize=thread -g)
  add_link_options(-fsanitize=thread)
endif()
option(VANTREL_ASAN "Build with AddressSanitizer and UBSan" OFF)
if(VANTREL_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# Standard-library headers shared by every pure C++ library.
set(VANTREL_STD_PCH <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional>
    <string> <string_view> <utility> <vector>)
# Qt headers for libraries that paint or use Qt types.
set(VANTREL_QT_PCH <QtCore/QString> <QtCore/QObject> <QtGui/QImage> <QtGui/QPainter>
    <QtGui/QColor> <QtGui/QPainterPath>)

# vantrel_library(NAME [QT] SOURCES ...): a static library for one subsystem.
# Its folder is its include root (headers are included as "Folder/Type.h").
function(vantrel_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_precompile_headers(${name} PRIVATE ${VANTREL_STD_PCH} ${VANTREL_QT_PCH})
  else()
    target_precompile_headers(${name} PRIVATE ${VANTREL_STD_PCH})
  endif()
endfunction()
