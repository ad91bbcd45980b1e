// The client area's accessible object. It is one static object for the window; its
// children are simple elements, numbered from 1 in the current screen's creation order
// (its focus order), hidden objects left out. Every question is answered on the window
// thread, which the system calls it on, from the screens under screen_lock, never
// waiting for the application thread.
#define CINTERFACE
// The table of calls is constant: it goes with the program's other constants.
#define CONST_VTABLE
#include "accessible.h"

#include <string.h>

#include <ole2.h>
#include <oleacc.h>

#include "events.h"
#include "main_window.h"
#include "scale.h"
#include "termw32.h"

object *default_action_object;
screen *default_action_screen;

namespace {

// The calls of the accessibility and automation libraries, looked up on the first
// question, so that a run nobody reads loads neither.
struct access_library {
    bool tried;
    bool ready;
    LRESULT(WINAPI *lresult_from_object)(REFIID, WPARAM, LPUNKNOWN);
    HRESULT(WINAPI *create_standard_object)(HWND, LONG, REFIID, void **);
    BSTR(WINAPI *alloc_string)(const OLECHAR *, UINT);
};
access_library library;

// {618736E0-3C3D-11CF-810C-00AA00389B71}
const IID iid_accessible = {0x618736e0, 0x3c3d, 0x11cf,
                            {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

template <typename F> void look_up(HMODULE module, const char *name, F *call)
{
    *call = module ? (F)(void *)GetProcAddress(module, name) : nullptr;
}

bool load_library(void)
{
    if (!library.tried) {
        library.tried = true;
        HMODULE acc = LoadLibraryA("oleacc.dll"), aut = LoadLibraryA("oleaut32.dll");
        look_up(acc, "LresultFromObject", &library.lresult_from_object);
        look_up(acc, "CreateStdAccessibleObject", &library.create_standard_object);
        look_up(aut, "SysAllocStringLen", &library.alloc_string);
        // The marshalling of the answer needs COM on this thread.
        library.ready = library.lresult_from_object && library.create_standard_object &&
                        library.alloc_string && SUCCEEDED(CoInitialize(nullptr));
    }
    return library.ready;
}

// A string for the caller from length bytes of text in code page (-1: up to the NUL).
BSTR make_string(UINT code_page, const char *text, int length)
{
    if (length < 0)
        length = (int)strlen(text);
    int n = MultiByteToWideChar(code_page, 0, text, length, nullptr, 0);
    BSTR s = library.alloc_string(nullptr, (UINT)n);
    if (s)
        MultiByteToWideChar(code_page, 0, text, length, s, n);
    return s;
}

// The same for a text that is read out, without the blanks around it (" Continue "
// reads as "Continue"); null text gives no string.
BSTR make_label(UINT code_page, const char *text)
{
    if (!text)
        return nullptr;
    int length = (int)strlen(text);
    while (*text == ' ')
        text++, length--;
    while (length > 0 && text[length - 1] == ' ')
        length--;
    return make_string(code_page, text, length > 0 ? length : 0);
}

// The n-th child (from 1) of the screen, null when there is none.
object *child(const screen *s, LONG n)
{
    object *o = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, o = o->next) {
        if (!o->hidden && --n == 0)
            return o;
    }
    return nullptr;
}

// The child number of o on the screen, 0 when it is not one of its children.
LONG child_number(const screen *s, const object *o)
{
    const object *p = s->first_object;
    LONG n = 0;
    for (int32_t i = 0; i < s->object_count; i++, p = p->next) {
        if (!p->hidden)
            n++;
        if (p == o)
            return o->hidden ? 0 : n;
    }
    return 0;
}

LONG child_count(const screen *s)
{
    LONG n = 0;
    const object *o = s ? s->first_object : nullptr;
    for (int32_t i = 0; o && i < s->object_count; i++, o = o->next)
        n += !o->hidden;
    return n;
}

// What a question is about: the client itself (*o null) or a child. False for an
// element that is not there.
bool element(VARIANT v, screen **s, object **o)
{
    *s = screen_top;
    *o = nullptr;
    if (v.vt != VT_I4 || !*s)
        return false;
    if (v.lVal == CHILDID_SELF)
        return true;
    *o = child(*s, v.lVal);
    return *o != nullptr;
}

void put_child(VARIANT *out, LONG n)
{
    out->vt = VT_I4;
    out->lVal = n;
}

// The text object that names o: the one the application gave, else the nearest text
// before it in creation order.
const object *label_of(const screen *s, const object *o)
{
    const object *p = s->first_object;
    if (o->label_id) {
        for (int32_t i = 0; i < s->object_count; i++, p = p->next) {
            if (p->id == o->label_id)
                return p->kind == OBJ_TEXT ? p : nullptr;
        }
        return nullptr;
    }
    for (p = o; p != s->first_object;) {
        p = p->prev;
        if (p->kind == OBJ_TEXT && !p->hidden)
            return p;
    }
    return nullptr;
}

// A line of a list without its header and trailing blanks.
BSTR list_line(object *list, int32_t line)
{
    char record[LIST_HEADER + EDIT_LENGTH_MAX];
    int32_t copied = 0, room = list->line_width + LIST_HEADER;
    if (line < 1 || room > (int32_t)sizeof record ||
        vm_list_get(&list->records, line, record, room, &copied) != 0 || copied < LIST_HEADER)
        return nullptr;
    int length = copied - LIST_HEADER;
    while (length > 0 && record[LIST_HEADER + length - 1] == ' ')
        length--;
    return make_string(CP_OEMCP, record + LIST_HEADER, length);
}

bool is_first_button(const screen *s, const object *o)
{
    const object *p = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, p = p->next) {
        if (p->kind == OBJ_BUTTON && !p->hidden)
            return p == o;
    }
    return false;
}

LONG role_of(const object *o)
{
    switch (o ? o->kind : 0) {
    case OBJ_TEXT: return ROLE_SYSTEM_STATICTEXT;
    case OBJ_EDIT: return ROLE_SYSTEM_TEXT;
    case OBJ_CHECKBOX: return ROLE_SYSTEM_CHECKBUTTON;
    case OBJ_LIST: return ROLE_SYSTEM_LIST;
    case OBJ_BUTTON: return ROLE_SYSTEM_PUSHBUTTON;
    case OBJ_BITMAP: return ROLE_SYSTEM_GRAPHIC;
    }
    return ROLE_SYSTEM_CLIENT;
}

LONG state_of(const screen *s, const object *o)
{
    if (!o)
        return STATE_SYSTEM_FOCUSABLE | (window_focused ? STATE_SYSTEM_FOCUSED : 0);
    LONG state = 0;
    if (o->kind == OBJ_TEXT || o->kind == OBJ_BITMAP)
        state |= STATE_SYSTEM_READONLY;
    if (takes_focus(o)) {
        state |= STATE_SYSTEM_FOCUSABLE;
        if (window_focused && s->focus == o)
            state |= STATE_SYSTEM_FOCUSED;
    }
    if (o->kind == OBJ_CHECKBOX && o->checked)
        state |= STATE_SYSTEM_CHECKED;
    if (o->kind == OBJ_BUTTON && o->pressed)
        state |= STATE_SYSTEM_PRESSED;
    if (o->kind == OBJ_BUTTON && is_first_button(s, o))
        state |= STATE_SYSTEM_DEFAULT;
    return state;
}

// IUnknown and IDispatch: the object lives as long as the program, and offers no type
// information (clients use the IAccessible calls themselves).
HRESULT STDMETHODCALLTYPE query_interface(IAccessible *self, REFIID iid, void **out)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, iid_accessible)) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE add_ref(IAccessible *) { return 2; }
ULONG STDMETHODCALLTYPE release(IAccessible *) { return 1; }
HRESULT STDMETHODCALLTYPE type_info_count(IAccessible *, UINT *count)
{
    *count = 0;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE type_info(IAccessible *, UINT, LCID, ITypeInfo **info)
{
    *info = nullptr;
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE ids_of_names(IAccessible *, REFIID, LPOLESTR *, UINT, LCID, DISPID *)
{
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE invoke(IAccessible *, DISPID, REFIID, LCID, WORD, DISPPARAMS *,
                                 VARIANT *, EXCEPINFO *, UINT *)
{
    return E_NOTIMPL;
}

// The window's own object, which the system makes, is the parent.
HRESULT STDMETHODCALLTYPE get_parent(IAccessible *, IDispatch **parent)
{
    return library.create_standard_object(main_window, OBJID_WINDOW, IID_IDispatch,
                                          (void **)parent);
}

HRESULT STDMETHODCALLTYPE get_child_count(IAccessible *, LONG *count)
{
    EnterCriticalSection(&screen_lock);
    *count = child_count(screen_top);
    LeaveCriticalSection(&screen_lock);
    return S_OK;
}

// What the default action does, in the words that assistive programs read out.
const char *action_of(const object *o)
{
    if (o && o->kind == OBJ_BUTTON)
        return "Press";
    if (o && o->kind == OBJ_CHECKBOX)
        return o->checked ? "Uncheck" : "Check";
    return nullptr;
}

// The questions about one element, answered by answer below: first those answered with
// a string.
enum question { ASK_NAME, ASK_VALUE, ASK_SHORTCUT, ASK_ACTION, ASK_ROLE, ASK_STATE, ASK_CHILD };

// The name: a text, a button and a check box say their own text, the other objects that
// of the text that labels them, the client its screen's title.
BSTR name_of(const screen *s, const object *o)
{
    if (!o)
        return make_label(CP_ACP, s->title);
    const object *named = o;
    if (o->kind != OBJ_TEXT && o->kind != OBJ_BUTTON && o->kind != OBJ_CHECKBOX)
        named = label_of(s, o);
    return named ? make_label(CP_OEMCP, named->text) : nullptr;
}

// The value: an edit field's text as shown, a list's chosen line (else its cursor's).
BSTR value_of(object *o)
{
    if (o && o->kind == OBJ_EDIT) {
        char image[EDIT_LENGTH_MAX];
        edit_display_image(o, image);
        return make_string(CP_OEMCP, image, o->text_length);
    }
    if (o && o->kind == OBJ_LIST)
        return list_line(o, o->selected_line > 0 ? o->selected_line : o->cursor_line);
    return nullptr;
}

BSTR shortcut_of(const object *o)
{
    char keys[] = "Alt+?";
    if (!o || !o->hotkey)
        return nullptr;
    keys[4] = o->hotkey;
    return make_string(CP_OEMCP, keys, -1);
}

// Answers a question about the element that id names, under screen_lock: a string into
// *(BSTR *)out, a number into *(VARIANT *)out. S_FALSE when the element has no such
// property, E_INVALIDARG when there is no such element.
HRESULT answer(VARIANT id, question q, void *out)
{
    screen *s;
    object *o;
    HRESULT result = E_INVALIDARG;
    BSTR text = nullptr;
    EnterCriticalSection(&screen_lock);
    if (element(id, &s, &o)) {
        result = S_OK;
        switch (q) {
        case ASK_NAME: text = name_of(s, o); break;
        case ASK_VALUE: text = value_of(o); break;
        case ASK_SHORTCUT: text = shortcut_of(o); break;
        case ASK_ACTION:
            text = action_of(o) ? make_string(CP_ACP, action_of(o), -1) : nullptr;
            break;
        case ASK_ROLE: put_child((VARIANT *)out, role_of(o)); break;
        case ASK_STATE: put_child((VARIANT *)out, state_of(s, o)); break;
        // The children are simple elements: the caller asks this object about them.
        case ASK_CHILD:
            result = S_FALSE;
            break;
        }
        if (q <= ASK_ACTION) {
            *(BSTR *)out = text;
            result = text ? S_OK : S_FALSE;
        }
    }
    LeaveCriticalSection(&screen_lock);
    return result;
}

HRESULT STDMETHODCALLTYPE get_child(IAccessible *, VARIANT id, IDispatch **child)
{
    *child = nullptr;
    return answer(id, ASK_CHILD, child);
}
HRESULT STDMETHODCALLTYPE get_name(IAccessible *, VARIANT id, BSTR *name)
{
    *name = nullptr;
    return answer(id, ASK_NAME, name);
}
HRESULT STDMETHODCALLTYPE get_value(IAccessible *, VARIANT id, BSTR *value)
{
    *value = nullptr;
    return answer(id, ASK_VALUE, value);
}
HRESULT STDMETHODCALLTYPE get_nothing(IAccessible *, VARIANT, BSTR *text)
{
    *text = nullptr;
    return S_FALSE;
}
HRESULT STDMETHODCALLTYPE get_role(IAccessible *, VARIANT id, VARIANT *role)
{
    return answer(id, ASK_ROLE, role);
}
HRESULT STDMETHODCALLTYPE get_state(IAccessible *, VARIANT id, VARIANT *state)
{
    return answer(id, ASK_STATE, state);
}
HRESULT STDMETHODCALLTYPE get_help_topic(IAccessible *, BSTR *file, VARIANT, LONG *topic)
{
    *file = nullptr;
    *topic = -1;
    return S_FALSE;
}
HRESULT STDMETHODCALLTYPE get_shortcut(IAccessible *, VARIANT id, BSTR *shortcut)
{
    *shortcut = nullptr;
    return answer(id, ASK_SHORTCUT, shortcut);
}
HRESULT STDMETHODCALLTYPE get_default_action(IAccessible *, VARIANT id, BSTR *action)
{
    *action = nullptr;
    return answer(id, ASK_ACTION, action);
}

HRESULT STDMETHODCALLTYPE get_focus(IAccessible *, VARIANT *focus)
{
    focus->vt = VT_EMPTY;
    EnterCriticalSection(&screen_lock);
    screen *s = screen_top;
    if (s && window_focused)
        put_child(focus, s->focus && takes_focus(s->focus) ? child_number(s, s->focus) : 0);
    LeaveCriticalSection(&screen_lock);
    return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE get_selection(IAccessible *, VARIANT *selection)
{
    selection->vt = VT_EMPTY;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE select(IAccessible *, LONG, VARIANT)
{
    return DISP_E_MEMBERNOTFOUND;
}

// The element's place in screen pixels: the application's rectangle at the window's
// scale, from the client area's origin.
HRESULT STDMETHODCALLTYPE location(IAccessible *, LONG *left, LONG *top, LONG *width,
                                   LONG *height, VARIANT id)
{
    screen *s;
    object *o;
    RECT r = {0, 0, 0, 0};
    EnterCriticalSection(&screen_lock);
    bool there = element(id, &s, &o);
    if (there) {
        int32_t x = s->origin_x + (o ? o->x : 0), y = s->origin_y + (o ? o->y : 0);
        r = device_rect(x, y, x + (o ? o->x_size : s->x_resolution),
                        y + (o ? o->y_size : s->y_resolution));
    }
    LeaveCriticalSection(&screen_lock);
    if (!there)
        return E_INVALIDARG;
    MapWindowPoints(main_window, nullptr, (POINT *)&r, 2);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE navigate(IAccessible *, LONG direction, VARIANT start, VARIANT *end)
{
    end->vt = VT_EMPTY;
    screen *s;
    object *o;
    EnterCriticalSection(&screen_lock);
    bool there = element(start, &s, &o);
    LONG count = there ? child_count(s) : 0, n = o ? child_number(s, o) : 0, to = 0;
    if (!o && direction == NAVDIR_FIRSTCHILD)
        to = count > 0 ? 1 : 0;
    else if (!o && direction == NAVDIR_LASTCHILD)
        to = count;
    else if (o && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN ||
                   direction == NAVDIR_RIGHT))
        to = n < count ? n + 1 : 0;
    else if (o && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP ||
                   direction == NAVDIR_LEFT))
        to = n - 1;
    LeaveCriticalSection(&screen_lock);
    if (!there)
        return E_INVALIDARG;
    if (to <= 0)
        return S_FALSE;
    put_child(end, to);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE hit_test(IAccessible *, LONG x, LONG y, VARIANT *found)
{
    found->vt = VT_EMPTY;
    POINT p = {x, y};
    ScreenToClient(main_window, &p);
    EnterCriticalSection(&screen_lock);
    // In the application's pixels, as the objects are placed.
    p.x = unscaled(p.x);
    p.y = unscaled(p.y);
    screen *s = screen_top;
    if (s && p.x >= s->origin_x && p.y >= s->origin_y && p.x < s->origin_x + s->x_resolution &&
        p.y < s->origin_y + s->y_resolution) {
        put_child(found, CHILDID_SELF);
        int32_t px = p.x - s->origin_x, py = p.y - s->origin_y;
        object *o = s->first_object;
        for (int32_t i = 0; i < s->object_count; i++, o = o->next) {
            if (!o->hidden && px >= o->x && px < o->x + o->x_size && py >= o->y &&
                py < o->y + o->y_size)
                found->lVal = child_number(s, o);
        }
    }
    LeaveCriticalSection(&screen_lock);
    return found->vt == VT_EMPTY ? S_FALSE : S_OK;
}

// A button's or a check box's action: the application thread carries it out at its next
// input, as for a click, so that it gets the same event.
HRESULT STDMETHODCALLTYPE do_default_action(IAccessible *, VARIANT id)
{
    screen *s;
    object *o;
    EnterCriticalSection(&screen_lock);
    bool there = element(id, &s, &o), acts = there && action_of(o);
    LeaveCriticalSection(&screen_lock);
    if (!there)
        return E_INVALIDARG;
    if (!acts)
        return DISP_E_MEMBERNOTFOUND;
    EnterCriticalSection(&key_lock);
    default_action_object = o;
    default_action_screen = s;
    LeaveCriticalSection(&key_lock);
    queue_key(IN_DEFAULT_ACTION);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE put_text(IAccessible *, VARIANT, BSTR)
{
    return DISP_E_MEMBERNOTFOUND;
}

const IAccessibleVtbl client_calls = {
    query_interface, add_ref, release, type_info_count, type_info, ids_of_names, invoke,
    get_parent, get_child_count, get_child, get_name, get_value,
    get_nothing,  // description
    get_role, get_state,
    get_nothing,  // help
    get_help_topic, get_shortcut, get_focus, get_selection, get_default_action, select,
    location, navigate, hit_test, do_default_action,
    put_text,  // name
    put_text,  // value
};
IAccessible client_object = {&client_calls};

}  // namespace

LRESULT answer_get_object(HWND, WPARAM flags, LPARAM object_id)
{
    if ((LONG)object_id != OBJID_CLIENT || !load_library())
        return 0;
    return library.lresult_from_object(iid_accessible, flags, (IUnknown *)&client_object);
}

void notify_object(DWORD what, const object *o)
{
    LONG n = 0;
    EnterCriticalSection(&screen_lock);
    if (screen_top && o && (what != EVENT_OBJECT_FOCUS || window_focused))
        n = child_number(screen_top, o);
    LeaveCriticalSection(&screen_lock);
    if (n > 0)
        NotifyWinEvent(what, main_window, OBJID_CLIENT, n);
}

void notify_alert(void)
{
    NotifyWinEvent(EVENT_SYSTEM_ALERT, main_window, OBJID_CLIENT, CHILDID_SELF);
}
