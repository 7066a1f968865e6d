# Code signatures, by which the extension knows its clients.

set(TAVORO_SIGNING_KEY "" CACHE FILEPATH "The PEM key that signs the programs; without one, the build makes its own")
set(TAVORO_SIGNING_CERTIFICATES "" CACHE FILEPATH "That key's PEM certificate, followed by its issuers'")

if(TAVORO_SIGNING_KEY AND TAVORO_SIGNING_CERTIFICATES)
  set(TAVORO_SIGNING_IDENTITY ${TAVORO_SIGNING_KEY} ${TAVORO_SIGNING_CERTIFICATES})
elseif(TAVORO_SIGNING_KEY OR TAVORO_SIGNING_CERTIFICATES)
  message(FATAL_ERROR "Give both TAVORO_SIGNING_KEY and TAVORO_SIGNING_CERTIFICATES, or neither")
else()
  set(key ${PROJECT_BINARY_DIR}/signing-key.pem)
  set(certificate ${PROJECT_BINARY_DIR}/signing-certificate.pem)
  if(NOT EXISTS ${key} OR NOT EXISTS ${certificate})
    execute_process(
      COMMAND openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc -days 3650
        -subj "/CN=Tavoro local build" -keyout ${key} -out ${certificate}
      ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(TAVORO_SIGNING_IDENTITY ${key} ${certificate})
  unset(key)
  unset(certificate)
endif()

# tavoro_sign(<program> [INSTALL])
#
# Signs the program whenever it is linked. INSTALL installs it and signs the copy again, which installing may have
# stripped.
function(tavoro_sign target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "" "")
  set(sign ${PROJECT_SOURCE_DIR}/scripts/sign-program ${TAVORO_SIGNING_IDENTITY})
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${sign} $<TARGET_FILE:${target}> VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sign})
  if(arg_INSTALL)
    install(TARGETS ${target})
    list(JOIN sign "\" \"" sign)
    install(CODE "
      set(program \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
      cmake_path(ABSOLUTE_PATH program BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\")
      execute_process(COMMAND \"${sign}\" \"\$ENV{DESTDIR}\${program}\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endfunction()
