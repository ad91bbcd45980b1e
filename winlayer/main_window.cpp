// The program's one window handle, apart from the rest of the layer so that code that
// only tells the window apart links nothing else.
#include "main_window.h"

HWND__ *main_window = nullptr;
