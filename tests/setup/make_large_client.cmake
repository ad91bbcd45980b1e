# cmake -DHEAD=EXE -DOUT=FILE -P make_large_client.cmake
# Writes a stand-in for a large client executable, 23.8 MB: the Windows program EXE
# (so that it has the headers that a client must have), then lines of numbers that
# repeat every 11,640 bytes, so that its packed image stays small while the setup
# program still writes the whole size.
set(line "")
foreach(i RANGE 0 99)
    string(APPEND line "${i}:")
endforeach()
string(REPEAT "${line}\n" 40 block)
string(REPEAT "${block}" 2048 all)
file(WRITE ${OUT}.tail "${all}")
execute_process(COMMAND cat ${HEAD} ${OUT}.tail OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
file(REMOVE ${OUT}.tail)
if(failed)
    message(FATAL_ERROR "cannot write ${OUT}")
endif()
