# Embeds the evaluation network's weight file in the engine: a source file
# of its bytes, made at configure time and again whenever the file changes.
set(MORROW_NETWORK_FILE ${CMAKE_SOURCE_DIR}/src/board/weights/exact5.mnet CACHE FILEPATH
    "Weight file of the evaluation network built into the engine")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MORROW_NETWORK_FILE})
file(READ ${MORROW_NETWORK_FILE} MORROW_NETWORK_HEX HEX)
file(SIZE ${MORROW_NETWORK_FILE} MORROW_NETWORK_BYTES)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," MORROW_NETWORK_BYTE_LIST "${MORROW_NETWORK_HEX}")
set(MORROW_NETWORK_SOURCE ${CMAKE_BINARY_DIR}/generated/built_in_network.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/built_in_network.cpp.in ${MORROW_NETWORK_SOURCE} @ONLY)
