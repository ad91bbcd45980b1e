// What screen readers and other assistive programs read of the window: the client area
// as an accessible object whose children are the objects of the current screen, and the
// events that tell them what changed. The window thread answers their questions from the
// screens under screen_lock; the accessibility library is loaded only when one asks.
#pragma once

#include <windows.h>

#include "win_internal.h"

// The answer to WM_GETOBJECT: the client area's object for OBJID_CLIENT, else 0 (the
// system answers for the title bar, the frame and the rest). Window thread.
LRESULT answer_get_object(HWND window, WPARAM flags, LPARAM object_id);

// Tells listeners that o, an object of the current screen, changed (EVENT_OBJECT_FOCUS,
// EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_STATECHANGE); an object
// of a screen below the current one is not seen. A focus event is sent only while the
// window has the focus. Any thread, without screen_lock held.
void notify_object(DWORD what, const object *o);

// Tells listeners that the current screen is an alert (a message box), whose texts and
// button they may read at once.
void notify_alert(void);

// The default action that an assistive program asked for, which the application
// thread carries out at its next input: the object and the screen it belongs to, under
// key_lock, with IN_DEFAULT_ACTION in the key queue.
extern object *default_action_object;
extern screen *default_action_screen;
