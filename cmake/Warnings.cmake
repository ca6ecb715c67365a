# Warnings for our own targets: call zumbak_warnings(target) on each one.
# ZUMBAK_WERROR turns them into errors; the test command sets it, while a
# plain build leaves it off so that a newer compiler's new warnings cannot
# stop a user's build.
option(ZUMBAK_WERROR "Treat compiler warnings in our own targets as errors" OFF)

function(zumbak_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(ZUMBAK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
