include(${CMAKE_CURRENT_LIST_DIR}/TavoroDependencies.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TavoroTargets.cmake)

# Tells the libraries, in every program that links them, where their resources were installed.
get_target_property(_tavoro_resources Tavoro::platform_bundle TAVORO_RESOURCES)
if(NOT TARGET tavoro_resource_folder)
  cmake_path(ABSOLUTE_PATH _tavoro_resources BASE_DIRECTORY ${CMAKE_CURRENT_LIST_DIR} NORMALIZE)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tavoro_resource_folder.cpp
    CONTENT [[extern "C" const char* tavoroInstalledResourceFolder() { return R"(@_tavoro_resources@)"; }]] @ONLY)
  add_library(tavoro_resource_folder OBJECT ${CMAKE_BINARY_DIR}/tavoro_resource_folder.cpp)
  set_target_properties(tavoro_resource_folder PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
target_link_libraries(Tavoro::platform_bundle INTERFACE tavoro_resource_folder $<TARGET_OBJECTS:tavoro_resource_folder>)
unset(_tavoro_resources)
