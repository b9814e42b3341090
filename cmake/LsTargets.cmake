# Helpers so that a new source file never needs a CMake edit: every folder is globbed.
function(ls_warnings target)
  target_compile_options(${target} PRIVATE ${LS_WARNINGS})
endfunction()

function(ls_glob_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
