// The setup window read as a screen reader reads it, from a process of its own: the
// client area's accessible object and its children, the events the window sends, and
// a child's default action. Text is printed in UTF-8.
//
//   setup_reader tree TITLE           the window titled TITLE: the client, then one line
//                                     per child: number, role, name, value, states,
//                                     keyboard shortcut, default action, place (screen
//                                     pixels: left top width height)
//   setup_reader events READY STOP    the events of windows of class "C", one line
//                                     each, until the file STOP exists (60 s at most);
//                                     creates the file READY once it listens. An alert
//                                     is followed by the lines of its children.
//   setup_reader press TITLE N        does child N's default action
//   setup_reader texts TITLE          a system box titled TITLE: the text of each of its
//                                     controls, one line each, as a reader reads them
//
// Exit status 0 when done, 1 when the window or the child is not there, 2 for a bad
// command line.
#include <windows.h>
#include <oleacc.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

std::string utf8(BSTR s)
{
    if (!s)
        return "-";
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, s, -1, &out[0], n, nullptr, nullptr);
    SysFreeString(s);
    return "\"" + out + "\"";
}

const char *role_name(LONG role)
{
    switch (role) {
    case ROLE_SYSTEM_CLIENT: return "client";
    case ROLE_SYSTEM_STATICTEXT: return "text";
    case ROLE_SYSTEM_TEXT: return "editable-text";
    case ROLE_SYSTEM_PUSHBUTTON: return "push-button";
    case ROLE_SYSTEM_CHECKBUTTON: return "check-box";
    case ROLE_SYSTEM_LIST: return "list";
    case ROLE_SYSTEM_GRAPHIC: return "graphic";
    }
    return "other";
}

std::string state_names(LONG state)
{
    static const struct {
        LONG bit;
        const char *name;
    } names[] = {
        {STATE_SYSTEM_FOCUSABLE, "focusable"}, {STATE_SYSTEM_FOCUSED, "focused"},
        {STATE_SYSTEM_CHECKED, "checked"},     {STATE_SYSTEM_DEFAULT, "default"},
        {STATE_SYSTEM_READONLY, "read-only"},  {STATE_SYSTEM_UNAVAILABLE, "unavailable"},
        {STATE_SYSTEM_PRESSED, "pressed"},
    };
    std::string out;
    for (const auto &n : names) {
        if (state & n.bit)
            out += (out.empty() ? "" : ",") + std::string(n.name);
    }
    return out.empty() ? "none" : out;
}

VARIANT child_id(LONG n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

// One element: "role name value states shortcut action place".
std::string describe(IAccessible *acc, LONG n)
{
    VARIANT id = child_id(n), role, state;
    VariantInit(&role);
    VariantInit(&state);
    BSTR name = nullptr, value = nullptr, shortcut = nullptr, action = nullptr;
    acc->get_accRole(id, &role);
    acc->get_accState(id, &state);
    acc->get_accName(id, &name);
    acc->get_accValue(id, &value);
    acc->get_accKeyboardShortcut(id, &shortcut);
    acc->get_accDefaultAction(id, &action);
    LONG x = 0, y = 0, w = 0, h = 0;
    acc->accLocation(&x, &y, &w, &h, id);
    char place[64];
    snprintf(place, sizeof place, "%ld %ld %ld %ld", x, y, w, h);
    return std::string(role.vt == VT_I4 ? role_name(role.lVal) : "?") + " name=" + utf8(name) +
           " value=" + utf8(value) + " state=" +
           (state.vt == VT_I4 ? state_names(state.lVal) : "?") + " shortcut=" + utf8(shortcut) +
           " action=" + utf8(action) + " at " + place;
}

void print_children(IAccessible *acc)
{
    LONG count = 0;
    acc->get_accChildCount(&count);
    for (LONG n = 1; n <= count; n++)
        printf("%ld %s\n", n, describe(acc, n).c_str());
}

IAccessible *client_of(const char *title)
{
    HWND window = FindWindowA("C", title);
    IAccessible *acc = nullptr;
    if (!window || FAILED(AccessibleObjectFromWindow(window, (DWORD)OBJID_CLIENT, IID_IAccessible,
                                                     (void **)&acc)))
        return nullptr;
    return acc;
}

int print_tree(const char *title)
{
    IAccessible *acc = client_of(title);
    if (!acc) {
        printf("no accessible window titled %s\n", title);
        return 1;
    }
    LONG count = 0;
    acc->get_accChildCount(&count);
    printf("client %s children=%ld\n", describe(acc, CHILDID_SELF).c_str(), count);
    print_children(acc);
    acc->Release();
    return 0;
}

int press(const char *title, LONG n)
{
    IAccessible *acc = client_of(title);
    if (!acc) {
        printf("no accessible window titled %s\n", title);
        return 1;
    }
    HRESULT result = acc->accDoDefaultAction(child_id(n));
    acc->Release();
    printf("pressed %ld: 0x%08lx\n", n, (unsigned long)result);
    return SUCCEEDED(result) ? 0 : 1;
}

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object_id, LONG child,
                       DWORD, DWORD)
{
    char cls[8] = "";
    if (object_id != OBJID_CLIENT || !window || !GetClassNameA(window, cls, sizeof cls) ||
        strcmp(cls, "C") != 0)
        return;
    const char *what = event == EVENT_OBJECT_FOCUS         ? "focus"
                       : event == EVENT_OBJECT_VALUECHANGE ? "value"
                       : event == EVENT_OBJECT_NAMECHANGE  ? "name"
                       : event == EVENT_OBJECT_STATECHANGE ? "state"
                       : event == EVENT_SYSTEM_ALERT       ? "alert"
                                                           : nullptr;
    if (!what)
        return;
    IAccessible *acc = nullptr;
    VARIANT id;
    VariantInit(&id);
    if (FAILED(AccessibleObjectFromEvent(window, object_id, child, &acc, &id)) || !acc) {
        printf("%s %ld: cannot resolve\n", what, child);
        return;
    }
    printf("%s %ld %s\n", what, child, describe(acc, id.vt == VT_I4 ? id.lVal : 0).c_str());
    if (event == EVENT_SYSTEM_ALERT)
        print_children(acc);
    fflush(stdout);
    acc->Release();
}

int listen(const char *ready, const char *stop)
{
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, on_event, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!hook) {
        printf("cannot listen\n");
        return 1;
    }
    CloseHandle(CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (DWORD start = GetTickCount();
         GetTickCount() - start < 60000 && GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    UnhookWinEvent(hook);
    return 0;
}

}  // namespace

BOOL CALLBACK print_text(HWND control, LPARAM)
{
    wchar_t text[1024];
    if (GetWindowTextW(control, text, 1024) > 0)
        printf("%s\n", utf8(SysAllocString(text)).c_str());
    return TRUE;
}

int print_texts(const char *title)
{
    HWND box = FindWindowA("#32770", title);
    if (!box) {
        printf("no box titled %s\n", title);
        return 1;
    }
    EnumChildWindows(box, print_text, 0);
    return 0;
}

int main(int argc, char **argv)
{
    CoInitialize(nullptr);
    int status = 2;
    if (argc == 3 && strcmp(argv[1], "tree") == 0)
        status = print_tree(argv[2]);
    else if (argc == 4 && strcmp(argv[1], "events") == 0)
        status = listen(argv[2], argv[3]);
    else if (argc == 3 && strcmp(argv[1], "texts") == 0)
        status = print_texts(argv[2]);
    else if (argc == 4 && strcmp(argv[1], "press") == 0)
        status = press(argv[2], strtol(argv[3], nullptr, 10));
    else
        fprintf(stderr, "usage: see the top of setup_reader.cpp\n");
    fflush(stdout);
    CoUninitialize();
    return status;
}
