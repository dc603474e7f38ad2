# The include rule between the application's areas (see ARCHITECTURE.md), checked when the
# build is configured: a source of an area may include only the areas listed for it.
# Platform headers ("ui/...", "foundation/...") are not areas of the application.

# Areas from the bottom up; each sees only the areas below it, so no two can include each other.
set(PAGEWICK_APP_AREAS common shell shared viewers settings Wi-Fi FTP cloud library app)
set(PAGEWICK_AREA_ALLOWS_common "")
set(PAGEWICK_AREA_ALLOWS_shell common)
set(PAGEWICK_AREA_ALLOWS_shared common shell)
set(PAGEWICK_AREA_ALLOWS_viewers common shell shared)
set(PAGEWICK_AREA_ALLOWS_settings common shell shared)
set(PAGEWICK_AREA_ALLOWS_Wi-Fi common shell shared)
set(PAGEWICK_AREA_ALLOWS_FTP common shell shared)
set(PAGEWICK_AREA_ALLOWS_cloud common shell shared)
set(PAGEWICK_AREA_ALLOWS_library common shell shared viewers settings Wi-Fi FTP cloud)
set(PAGEWICK_AREA_ALLOWS_app common shell shared viewers settings Wi-Fi FTP cloud library)

# pagewick_check_app_areas(<PDFViewer folder>): a fatal error listing every include that
# breaks the rule, and every folder that is not a known area.
function(pagewick_check_app_areas root)
  set(_problems "")
  file(GLOB _entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  foreach(_entry IN LISTS _entries)
    if(IS_DIRECTORY "${root}/${_entry}" AND NOT _entry IN_LIST PAGEWICK_APP_AREAS)
      string(APPEND _problems "\n  ${_entry}/ is not an area listed in ARCHITECTURE.md")
    endif()
  endforeach()
  foreach(_area IN LISTS PAGEWICK_APP_AREAS)
    file(GLOB_RECURSE _files "${root}/${_area}/*.h" "${root}/${_area}/*.cpp")
    foreach(_file IN LISTS _files)
      file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
      foreach(_line IN LISTS _includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" _header "${_line}")
        string(REGEX MATCH "^[^/]+" _target "${_header}")
        # Only a header that exists in an area of the application counts ("cloud/" is also a
        # platform folder).
        if(NOT _target IN_LIST PAGEWICK_APP_AREAS OR NOT EXISTS "${root}/${_header}" OR _target STREQUAL _area)
          continue()
        endif()
        if(NOT _target IN_LIST PAGEWICK_AREA_ALLOWS_${_area})
          file(RELATIVE_PATH _rel "${root}" "${_file}")
          string(APPEND _problems "\n  ${_rel} includes \"${_header}\": ${_area}/ may not include ${_target}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(_problems)
    message(FATAL_ERROR "Application areas break the include rule of ARCHITECTURE.md:${_problems}")
  endif()
endfunction()
