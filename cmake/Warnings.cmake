# Warnings for our own targets: call zumbak_warnings(target) on each one.
function(zumbak_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()
