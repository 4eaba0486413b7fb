# Sources of the capture program's input side. Pure pieces the tests link go in
# the first list, the rest (XCB, XInput2, XComposite, tray) in the second.
set(VANTREL_RECORDER_INPUT_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/ExcludeProcess.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/InputEvents.cpp
)
set(VANTREL_RECORDER_INPUT_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/InputSide.cpp
)

# The X-facing pieces (monitors, cursor words, the composited picture) in a
# library of their own, which the program and the tests link.
pkg_check_modules(RECORDER_X11 REQUIRED IMPORTED_TARGET GLOBAL x11 xcursor xcb-render)
add_library(vantrel_recorder_input STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CaptureScreen.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CompositeFrameSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HoleFill.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CursorClassifier.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HotKeyGrab.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/InputMonitor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TrayItem.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XEventThread.cpp
)
target_include_directories(vantrel_recorder_input PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vantrel_recorder_input PUBLIC
  vantrel_recorder_core PkgConfig::XCB PkgConfig::RECORDER_X11 Threads::Threads)
set(VANTREL_RECORDER_INPUT_LIBS vantrel_recorder_input)
