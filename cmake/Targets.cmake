# The two kinds of target that the folders declare.

# tavoro_library(<name> [SOURCES ...] [PUBLIC <dependencies>] [PRIVATE <dependencies>])
#
# A static library, or a header-only one when it has no sources, installed as Tavoro::<name>. Its headers are
# included by their path under src/, and generated ones by the same path under the build folder's src/.
function(tavoro_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  if(arg_SOURCES)
    add_library(${name} STATIC ${arg_SOURCES})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME tavoro_${name})
    target_link_libraries(${name} PRIVATE ${arg_PRIVATE})
    set(visibility PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(visibility INTERFACE)
  endif()
  target_link_libraries(${name} ${visibility} ${arg_PUBLIC})
  target_compile_features(${name} ${visibility} cxx_std_23)
  target_include_directories(${name} ${visibility}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/tavoro>)
  install(TARGETS ${name} EXPORT TavoroTargets)
endfunction()

# tavoro_test(<name> SOURCES ... [LINK <dependencies>] [PROPERTIES <CTest properties>])
#
# The GoogleTest program <name>_test. Each of its tests runs in a process of its own, labelled <name>.
function(tavoro_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK;PROPERTIES")
  add_executable(${name}_test ${arg_SOURCES})
  target_link_libraries(${name}_test PRIVATE test_main ${arg_LINK})
  gtest_discover_tests(${name}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS ${name} ${arg_PROPERTIES})
endfunction()
