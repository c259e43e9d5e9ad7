# Embeds the evaluation network's weight file in the engine: a source file
# whose assembly takes in the file's bytes as they are (.incbin), rebuilt
# whenever the file changes. Tournaments cap the whole engine at 8 MB, so
# the file may hold at most 6 MB.
set(MORROW_NETWORK_FILE ${CMAKE_SOURCE_DIR}/src/board/weights/exact5.mnet CACHE FILEPATH
    "Weight file of the evaluation network built into the engine")
file(SIZE ${MORROW_NETWORK_FILE} MORROW_NETWORK_BYTES)
if(MORROW_NETWORK_BYTES GREATER 6291456)
  message(FATAL_ERROR "${MORROW_NETWORK_FILE} holds ${MORROW_NETWORK_BYTES} bytes; the engine embeds at most 6 MB")
endif()
set(MORROW_NETWORK_SOURCE ${CMAKE_BINARY_DIR}/generated/built_in_network.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/built_in_network.cpp.in ${MORROW_NETWORK_SOURCE} @ONLY)
set_source_files_properties(${MORROW_NETWORK_SOURCE} PROPERTIES OBJECT_DEPENDS ${MORROW_NETWORK_FILE})
