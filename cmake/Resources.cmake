# Resource bundles, which lie at the same place in the build folder and in an install prefix.

set(TAVORO_RESOURCE_SUBFOLDER share/tavorovpn)
set(TAVORO_RESOURCE_FOLDER ${PROJECT_BINARY_DIR}/${TAVORO_RESOURCE_SUBFOLDER})

# tavoro_bundle(<target> <base name> [FILES ...] [FOLDER <folder>] [GENERATED <files>] [NO_INSTALL])
#
# Builds ${TAVORO_RESOURCE_FOLDER}/<base name>.bundle before <target>, and installs all that it then holds. FILES
# are copied to its top, and the content of FOLDER with its subfolders. GENERATED are the outputs of the caller's
# own commands, which write into it. The bundle named like a program is that program's main bundle.
function(tavoro_bundle target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "NO_INSTALL" "FOLDER" "FILES;GENERATED")
  set(bundle ${TAVORO_RESOURCE_FOLDER}/${name}.bundle)
  file(MAKE_DIRECTORY ${bundle})

  set(sources ${arg_FILES})
  list(TRANSFORM arg_FILES REPLACE "^.*/" "" OUTPUT_VARIABLE copies)
  if(arg_FOLDER)
    cmake_path(ABSOLUTE_PATH arg_FOLDER)
    file(GLOB_RECURSE content RELATIVE ${arg_FOLDER} CONFIGURE_DEPENDS ${arg_FOLDER}/*)
    list(APPEND copies ${content})
    list(TRANSFORM content PREPEND ${arg_FOLDER}/)
    list(APPEND sources ${content})
  endif()
  list(TRANSFORM copies PREPEND ${bundle}/)
  foreach(source copy IN ZIP_LISTS sources copies)
    cmake_path(ABSOLUTE_PATH source)
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy} DEPENDS ${source} VERBATIM)
  endforeach()

  add_custom_target(${name}_bundle DEPENDS ${copies} ${arg_GENERATED})
  add_dependencies(${target} ${name}_bundle)
  if(NOT arg_NO_INSTALL)
    install(DIRECTORY ${bundle} DESTINATION ${TAVORO_RESOURCE_SUBFOLDER})
  endif()
endfunction()
