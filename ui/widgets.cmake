# The painted shape and the labelled edit box used by the window definitions.
add_library(psxpad_widgets STATIC
    ${CMAKE_SOURCE_DIR}/ui/shape.h
    ${CMAKE_SOURCE_DIR}/ui/shape.cpp
    ${CMAKE_SOURCE_DIR}/ui/labeled_edit.h
    ${CMAKE_SOURCE_DIR}/ui/labeled_edit.cpp
    ${CMAKE_SOURCE_DIR}/ui/tcolor.h
)
target_include_directories(psxpad_widgets PUBLIC ${CMAKE_SOURCE_DIR}/ui)
target_link_libraries(psxpad_widgets PUBLIC Qt6::Widgets)
