# Warnings for the project's own targets: call sb_warnings(target).
function(sb_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion
      -Wno-sign-conversion -Werror=return-type>)
endfunction()
