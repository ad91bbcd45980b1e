// The setup program's entry point: the steps of the C runtime's start-up that the
// program needs before the layer's WinMain, and nothing else.
//
// The runtime's own start-up code (mingw's, about 8 KB with its tables) also runs
// constructors, thread-local callbacks and pseudo-relocations, installs an exception
// filter that passes every exception on unless a signal handler is set, and copies the
// arguments into the heap. The setup program has no constructor, no thread-local datum,
// no pseudo-relocation and no signal handler, and it takes its words from the command
// line itself, so none of that does anything for it. Its link fails should it gain a
// constructor, a thread-local datum or a pseudo-relocation (CMakeLists.txt,
// cmake/setup_stub.ld); a handler for a processor fault (signal) would need the
// runtime's exception filter back. What the program sees is the same: the same WinMain
// arguments, the same C library settings, the same exit.
#include <windows.h>
#include <stdlib.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the program's own image, defined by the linker
extern "C" void __cdecl __set_app_type(int type);
extern "C" __declspec(dllimport) int *__cdecl __p__commode(void);

namespace {

// The C library's name for a program with windows: it then reports a failed assertion
// or an abort in a message box rather than on a console the program does not have.
const int GUI_APP = 2;

// The command line after the program's name and the blanks that follow it. The name
// ends at the first blank outside double quotes. A byte counts as a blank when, taken
// as a signed character, it is at most a space: so do bytes of 0x80 and above, as in
// the runtime's start-up that this replaces, which the program's words must match.
char *after_program_name(char *line)
{
    bool quoted = false;
    while (*line != '\0' && ((signed char)*line > ' ' || quoted)) {
        if (*line == '"')
            quoted = !quoted;
        line++;
    }
    while (*line != '\0' && (signed char)*line <= ' ')
        line++;
    return line;
}

}  // namespace

// The linker's entry point (-e). The stack is aligned to 16 bytes first, as the
// runtime's start-up aligns it for WinMain, whose callees keep that alignment.
extern "C" __attribute__((used, force_align_arg_pointer)) void program_start(void)
{
    __set_app_type(GUI_APP);
    // The C library's defaults for the files the program opens, set as the runtime's
    // start-up sets them: files opened without "b" or "t" are text (0; the library
    // itself may start with _O_TEXT), and fflush does not commit to disk.
    *__p__fmode() = 0;
    *__p__commode() = 0;
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    // exit() rather than ExitProcess: the C library flushes its files and runs what was
    // registered with atexit, as after the runtime's start-up.
    exit(WinMain((HINSTANCE)&__ImageBase, nullptr, after_program_name(GetCommandLineA()), show));
}
