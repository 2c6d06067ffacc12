# Fails when a source of the core (src/structure, src/translate) or of the base layer
# includes a header of the terminal, the process or the file system.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/base/* ${SOURCE_DIR}/src/structure/*
     ${SOURCE_DIR}/src/translate/*)
set(forbidden "<(unistd|termios|fcntl|signal|poll|dirent)\\.h>|<sys/|<(fstream|iostream|filesystem)>|\"control/|\"runnable/")
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^#include")
  foreach(line ${includes})
    if(line MATCHES "${forbidden}")
      list(APPEND found "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "The core reaches outside its layer:\n${report}")
endif()
