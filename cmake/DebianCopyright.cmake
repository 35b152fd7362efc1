# Writes the machine-readable Debian copyright file from LICENSE, so that the
# licence text is kept in one place.
# Usage: cmake -DLICENSE=... -DOUTPUT=... -DCONTACT=... -P DebianCopyright.cmake
file(STRINGS "${LICENSE}" lines)

set(copyright "")
set(licence "")
set(inText FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Permission is hereby granted")
    set(inText TRUE)
  endif()
  if(inText)
    if(line STREQUAL "")
      string(APPEND licence " .\n")
    else()
      string(APPEND licence " ${line}\n")
    endif()
  endif()
endforeach()
if(copyright STREQUAL "" OR licence STREQUAL "")
  message(FATAL_ERROR "${LICENSE} holds no copyright line or no licence text")
endif()

file(WRITE "${OUTPUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: velor
Upstream-Contact: ${CONTACT}

Files: *
Copyright: ${copyright}
License: Expat
${licence}")
