# write_if_changed(<file> <text>): writes the text only when the file does not
# already hold it, so that an unchanged generated source compiles nothing.
function(write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()
