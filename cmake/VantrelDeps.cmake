# Every third-party dependency, found once for the whole tree.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Test Network DBus)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample libavfilter libavdevice)
pkg_check_modules(LIBYUV IMPORTED_TARGET libyuv)
if(NOT LIBYUV_FOUND)
  # Debian's libyuv ships no pkg-config file in every release.
  find_library(LIBYUV_LIB yuv REQUIRED)
  add_library(PkgConfig::LIBYUV INTERFACE IMPORTED)
  set_target_properties(PkgConfig::LIBYUV PROPERTIES INTERFACE_LINK_LIBRARIES ${LIBYUV_LIB})
endif()
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET
  xcb xcb-shm xcb-xfixes xcb-randr xcb-xinput xcb-composite xcb-res xcb-xkb xcb-xtest)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# PocketSphinx: Debian's pkg-config file names an include folder that does not
# exist, so the target is put together from the real paths.
find_path(POCKETSPHINX_INCLUDE pocketsphinx.h PATH_SUFFIXES pocketsphinx REQUIRED)
find_path(SPHINXBASE_INCLUDE sphinxbase/err.h PATHS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE} REQUIRED)
find_library(POCKETSPHINX_LIB pocketsphinx REQUIRED)
find_library(SPHINXBASE_LIB sphinxbase REQUIRED)
add_library(Vantrel::PocketSphinx INTERFACE IMPORTED)
set_target_properties(Vantrel::PocketSphinx PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${POCKETSPHINX_INCLUDE};${SPHINXBASE_INCLUDE};${SPHINXBASE_INCLUDE}/sphinxbase"
  INTERFACE_LINK_LIBRARIES "${POCKETSPHINX_LIB};${SPHINXBASE_LIB}")
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
