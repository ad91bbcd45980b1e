#include "termw32.h"

HWND main_window = nullptr;
