# The client executable packed into an image at build time by the host tools (pack and
# embed from the host tree), as the library client_image, which defines what
# installer/client_image.h declares. For tests of bad images, client_image_damaged has
# one byte of the image inverted, and client_image_altered is a stored image whose data
# differs from the client in one byte. The client's path is the libraries' CLIENT_FILE
# property, for tests.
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
add_custom_command(
    OUTPUT ${image_dir}/client_image.bin ${image_dir}/client_image.cpp
           ${image_dir}/client_image_damaged.cpp ${image_dir}/client_image_altered.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${image_dir}
    COMMAND ${CHAT_HOST_TOOLS}/pack --image ${client_file} ${image_dir}/client_image.bin
    COMMAND ${CHAT_HOST_TOOLS}/embed ${image_dir}/client_image.bin ${client_file}
            ${image_dir}/client_image.cpp
    COMMAND ${CHAT_HOST_TOOLS}/embed --damage ${image_dir}/client_image.bin ${client_file}
            ${image_dir}/client_image_damaged.cpp
    COMMAND ${CHAT_HOST_TOOLS}/embed --alter ${image_dir}/client_image.bin ${client_file}
            ${image_dir}/client_image_altered.cpp
    DEPENDS ${client_depends} ${CHAT_HOST_TOOLS}/pack ${CHAT_HOST_TOOLS}/embed
    COMMENT "Packing the client executable")

foreach(variant client_image client_image_damaged client_image_altered)
    add_library(${variant} STATIC ${image_dir}/${variant}.cpp)
    target_include_directories(${variant} PUBLIC ${PROJECT_SOURCE_DIR}/installer)
    set_target_properties(${variant} PROPERTIES CLIENT_FILE "${client_file}")
endforeach()
