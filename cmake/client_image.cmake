# The client executable packed into an image at build time by the host tools (pack and
# embed from the host tree), as the library client_image: client_image.h declares the
# array, its two length constants and the client's CRC-32. client_image_damaged is the
# same with one byte of the image inverted, for tests. The client's path is the
# libraries' CLIENT_FILE property, for tests.
set(CHAT_CLIENT_EXE "" CACHE FILEPATH
    "Client executable carried by the setup program (empty: the sample client)")
set(CHAT_HOST_TOOLS "${PROJECT_SOURCE_DIR}/build/host/bin" CACHE PATH
    "Folder holding the host build's pack and embed tools")

if(CHAT_CLIENT_EXE)
    set(client_file ${CHAT_CLIENT_EXE})
    set(client_depends ${CHAT_CLIENT_EXE})
else()
    set(client_file $<TARGET_FILE:sample_client>)
    set(client_depends sample_client)
endif()

set(image_dir ${CMAKE_BINARY_DIR}/client_image)
set(damaged_dir ${CMAKE_BINARY_DIR}/client_image_damaged)
add_custom_command(
    OUTPUT ${image_dir}/client_image.bin ${image_dir}/client_image.h ${image_dir}/client_image.cpp
           ${damaged_dir}/client_image.h ${damaged_dir}/client_image.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${image_dir} ${damaged_dir}
    COMMAND ${CHAT_HOST_TOOLS}/pack --image ${client_file} ${image_dir}/client_image.bin
    COMMAND ${CHAT_HOST_TOOLS}/embed ${image_dir}/client_image.bin ${client_file}
            ${image_dir}/client_image
    COMMAND ${CHAT_HOST_TOOLS}/embed --damage ${image_dir}/client_image.bin ${client_file}
            ${damaged_dir}/client_image
    DEPENDS ${client_depends} ${CHAT_HOST_TOOLS}/pack ${CHAT_HOST_TOOLS}/embed
    COMMENT "Packing the client executable")

add_library(client_image STATIC ${image_dir}/client_image.cpp)
target_include_directories(client_image PUBLIC ${image_dir})
add_library(client_image_damaged STATIC ${damaged_dir}/client_image.cpp)
target_include_directories(client_image_damaged PUBLIC ${damaged_dir})
set_target_properties(client_image client_image_damaged PROPERTIES CLIENT_FILE "${client_file}")
