# The include check of cmake/layers.cmake on a small tree of its own: a layer passes with
# includes of its own folder, of what it links to and of what it is allowed, and fails, naming
# the file, for an include that climbs and for one it is forbidden.
#   cmake -DCHECK=cmake/check_includes.cmake -DWORK=<scratch dir> -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/low ${WORK}/high)
file(WRITE ${WORK}/low/a.h "#pragma once\n#include <vector>\n#include \"low/b.h\"\n")
file(WRITE ${WORK}/low/ok.cpp "#include \"low/a.h\"\n#include \"base/single.h\"\n")

function(check name files forbid expect_ok expect_text)
  file(WRITE ${WORK}/${name}.cmake "set(LAYER \"low\")\nset(ROOT \"${WORK}\")\nset(ALLOWED \"low;base/single.h\")\nset(FORBID \"${forbid}\")\nset(FILES \"${files}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DARGS=${WORK}/${name}.cmake -DSTAMP=${WORK}/${name}.stamp -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: expected to pass, failed:\n${out}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${name}: expected to fail, passed")
  endif()
  if(expect_text AND NOT out MATCHES "${expect_text}")
    message(FATAL_ERROR "${name}: output lacks '${expect_text}':\n${out}")
  endif()
endfunction()

check(own_and_allowed "${WORK}/low/a.h;${WORK}/low/ok.cpp" "" TRUE "")
file(WRITE ${WORK}/low/climbs.cpp "#include \"low/a.h\"\n  #  include \"high/c.h\" // a comment\n")
check(climbs "${WORK}/low/ok.cpp;${WORK}/low/climbs.cpp" "" FALSE "low/climbs.cpp: includes \"high/c.h\"")
file(WRITE ${WORK}/low/internal.cpp "#include \"low/a_internal.h\"\n")
check(forbidden "${WORK}/low/internal.cpp" "_internal\\\\.h$" FALSE "low/internal.cpp: includes \"low/a_internal.h\"")
