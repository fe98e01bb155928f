# The layers of the code and the rule between them: a file may include only from its own
# layer's folders and from the layers its library links to, directly or through them. Each
# layer's library gets a build step that checks every include of its folders, so an include
# that climbs a layer fails the build of that layer, naming the file and the include.
#
#   marivelle_layer(NAME FOLDERS dir... [ALLOW header-or-dir...] [ONLY] [FORBID regex...])
#
# FOLDERS are the folders the layer owns, each without its sub-folders; ALLOW lets it reach
# single headers (or folders) that no link gives it; ONLY makes ALLOW the whole of what it
# reaches beyond its own folders, whatever it links to (the saver links the services it
# calls but includes only their declarations); FORBID rejects includes whatever the links
# say (the tools' "no internal headers"). Call it after the target's target_link_libraries,
# for every library and program that should be checked.

set(MARIVELLE_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

# The folders a target may include from through its links, its own included.
function(_marivelle_reachable_folders target out)
  set(folders "")
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(own ${t} MARIVELLE_FOLDERS)
    if(own)
      list(APPEND folders ${own})
    endif()
    get_target_property(type ${t} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links ilinks)
      if(l AND TARGET ${l})
        list(APPEND pending ${l})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(marivelle_layer target)
  cmake_parse_arguments(L "ONLY" "" "FOLDERS;ALLOW;FORBID" ${ARGN})
  set_property(TARGET ${target} PROPERTY MARIVELLE_FOLDERS ${L_FOLDERS})
  if(L_ONLY)
    set(allowed ${L_FOLDERS})
  else()
    _marivelle_reachable_folders(${target} allowed)
  endif()
  list(APPEND allowed ${L_ALLOW})
  set(files "")
  foreach(dir IN LISTS L_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(args ${CMAKE_CURRENT_BINARY_DIR}/layers/${target}.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers/${target}.checked)
  file(CONFIGURE OUTPUT ${args} CONTENT [[
set(LAYER "@target@")
set(ROOT "@CMAKE_SOURCE_DIR@")
set(ALLOWED "@allowed@")
set(FORBID "@L_FORBID@")
set(FILES "@files@")
]] @ONLY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DARGS=${args} -DSTAMP=${stamp} -P ${MARIVELLE_LAYER_CHECK}
    DEPENDS ${files} ${args} ${MARIVELLE_LAYER_CHECK}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
