#include "main_window.h"

HWND__ *main_window = nullptr;
