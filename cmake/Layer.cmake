# vornel_layer(NAME DEPS...): one library per source folder.
#
# The folder's own .cpp files form `vornel_NAME`, a Qt-free static library.
# Its `dialogs/` subfolder, when it has sources and the GUI is built, forms
# `vornel_NAME_dialogs`, the only place besides src/app where Qt may be used.
function(vornel_layer name)
  file(GLOB logic_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(logic_src)
    add_library(vornel_${name} STATIC ${logic_src})
    target_include_directories(vornel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vornel_${name} PUBLIC ${ARGN})
  else()
    add_library(vornel_${name} INTERFACE)
    target_include_directories(vornel_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vornel_${name} INTERFACE ${ARGN})
  endif()

  file(GLOB dialog_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/*.cpp)
  if(VORNEL_GUI AND dialog_src)
    file(GLOB dialog_hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/*.h)
    add_library(vornel_${name}_dialogs STATIC ${dialog_src} ${dialog_hdr})
    set_target_properties(vornel_${name}_dialogs PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(vornel_${name}_dialogs PUBLIC vornel_${name} Qt6::Widgets)
    # Every layer's dialogs share the widgets of the core's.
    if(NOT name STREQUAL "core")
      target_link_libraries(vornel_${name}_dialogs PUBLIC vornel_core_dialogs)
    endif()
    set_property(GLOBAL APPEND PROPERTY VORNEL_DIALOG_LIBS vornel_${name}_dialogs)
  endif()
endfunction()

# vornel_gtest(NAME LIBS...): one GoogleTest binary from the folder's .cpp files.
function(vornel_gtest name)
  file(GLOB test_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT test_src)
    return()
  endif()
  add_executable(${name} ${test_src})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} vornel_testsupport GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
