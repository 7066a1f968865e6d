include(${CMAKE_CURRENT_LIST_DIR}/TavoroDependencies.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TavoroTargets.cmake)
