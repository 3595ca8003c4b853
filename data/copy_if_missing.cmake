# Copies SRC to DEST only when DEST does not exist yet.
if(NOT EXISTS "${DEST}")
  get_filename_component(dir "${DEST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DEST}")
  message(STATUS "Installed the shipped database as ${DEST}")
endif()
