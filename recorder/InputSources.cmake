# Sources of the capture program's input side. Pure pieces the tests link go in
# the first list, the rest (XCB, XInput2, XComposite, tray) in the second.
set(VANTREL_RECORDER_INPUT_CORE_SOURCES)
set(VANTREL_RECORDER_INPUT_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/InputSideStub.cpp
)
