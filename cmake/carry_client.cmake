# The client that Windows programs of this build carry, and how they come to carry it.
#
# CHAT_CLIENT_FILE is the client executable: CHAT_CLIENT_EXE, or the sample client.
# chat_carry_client(TARGET [DAMAGE MODE]) makes the program TARGET carry it once it is
# linked, with the host tree's `pack --setup` (the one step that makes setup programs),
# and relinks it when the client or the tool changes. For tests of a bad image, MODE is
# passed to the host tool damage_client afterwards: "image" inverts one byte of the
# packed image, "alter" carries a stored image whose data differs from the client in
# one byte (see tests/tools/damage_client.cpp).
set(CHAT_CLIENT_EXE "" CACHE FILEPATH
    "Client executable carried by the setup program (empty: the sample client)")
set(CHAT_HOST_TOOLS "${PROJECT_SOURCE_DIR}/build/host/bin" CACHE PATH
    "Folder holding the host build's pack and damage_client tools")

if(CHAT_CLIENT_EXE)
    set(CHAT_CLIENT_FILE "${CHAT_CLIENT_EXE}")
else()
    set(CHAT_CLIENT_FILE $<TARGET_FILE:sample_client>)
endif()

function(chat_carry_client target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DAMAGE" "")
    set(program $<TARGET_FILE:${target}>)
    set(damage)
    if(arg_DAMAGE)
        set(damage COMMAND "${CHAT_HOST_TOOLS}/damage_client" --${arg_DAMAGE} "${program}"
                   "${CHAT_CLIENT_FILE}")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CHAT_HOST_TOOLS}/pack" --setup "${program}" "${CHAT_CLIENT_FILE}" "${program}"
        ${damage}
        VERBATIM)
    if(NOT CHAT_CLIENT_EXE)
        add_dependencies(${target} sample_client)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
                 "${CHAT_CLIENT_FILE}" "${CHAT_HOST_TOOLS}/pack" "${CHAT_HOST_TOOLS}/damage_client")
endfunction()
