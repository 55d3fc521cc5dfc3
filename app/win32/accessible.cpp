// SPDX-License-Identifier: MIT
#include "app/win32/accessible.h"

#include "app/back.h"
#include "app/geometry.h"
#include "app/keyboard_mode.h"
#include "app/win32/artwork.h"
#include "app/win32/uia_api.h"
#include "app/win32/uia_provider.h"
#include "app/win32/wide.h"

#include <oleacc.h>

#include <utility>

namespace mofu::win32 {

namespace {

// UI Automation's LiveSetting property, which Windows' proxy reads from an MSAA server's
// annotation; mingw-w64 10 declares no such GUID.
constexpr GUID live_setting_property { 0xc12bcd8e, 0x2a8e, 0x4950, { 0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb } };
constexpr LONG live_polite = 1;

// Child ids: 0 is the window's client area itself, the children follow from 1 in reading order.
LONG child_id(accessible::Item item)
{
    // A child's zero-based index moves up by one, since 0 already means the window: index 0
    // becomes id 1. `item_of` does the reverse.
    return item == accessible::Item::window ? CHILDID_SELF : static_cast<LONG>(accessible::child_index(item)) + 1;
}

// oleacc and oleaut32 from the system folder only, when first asked: neither is a known DLL, so a
// static import would load a copy dropped beside the program. Without them the window answers as
// any window does.
struct Libraries {
    // `decltype` takes the function's type without evaluating anything, so these lines make no
    // link-time reference to the libraries.
    decltype(&LresultFromObject) lresult_from_object = nullptr;
    decltype(&AccessibleObjectFromWindow) object_from_window = nullptr;
    decltype(&SysAllocStringLen) allocate_string = nullptr;

    [[nodiscard]] bool loaded() const
    {
        // All three or nothing: `get_object` asks this before it hands the object out, so the
        // object's methods call through the pointers without checking them again.
        return lresult_from_object != nullptr && object_from_window != nullptr && allocate_string != nullptr;
    }
};

// `Function` is deduced from the field that receives the pointer, so the cast always matches that
// field's declared type.
template <typename Function>
void look_up(HMODULE library, char const* name, Function& function)
{
    // When the library did not load, the field keeps its null, and `loaded()` then reports false;
    // an export that is not found ends the same way.
    if (library != nullptr)
        function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

Libraries const& libraries()
{
    // A local static is initialised once, even when several threads arrive together. The module
    // handles are not freed, so the stored pointers stay valid for the rest of the process.
    static Libraries const loaded = [] {
        Libraries found;
        HMODULE const oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        HMODULE const oleaut = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        look_up(oleacc, "LresultFromObject", found.lresult_from_object);
        look_up(oleacc, "AccessibleObjectFromWindow", found.object_from_window);
        look_up(oleaut, "SysAllocStringLen", found.allocate_string);
        return found;
    }();
    return loaded;
}

// Turns a reader's child id back into an item; callers answer E_INVALIDARG when there is none.
std::optional<accessible::Item> item_of(VARIANT const& child)
{
    // The range has to be checked before the cast below, where a negative id would become a huge
    // index. With three children, ids 0 to 3 pass; 4, or a VARIANT of another type, does not.
    if (child.vt != VT_I4 || child.lVal < 0 || child.lVal > static_cast<LONG>(accessible::child_count))
        return std::nullopt;
    return child.lVal == CHILDID_SELF ? accessible::Item::window
                                      : accessible::child(static_cast<std::size_t>(child.lVal) - 1);
}

// Used for roles and state flags as well as child ids: all of them travel as a VT_I4.
void set_child(VARIANT* out, LONG id)
{
    out->vt = VT_I4;
    out->lVal = id;
}

// A BSTR for a reader; S_FALSE and none for an empty text.
HRESULT give_text(std::string const& text, BSTR* out)
{
    // The callers clear their out pointer only when it is not null and leave the refusal to this
    // check, so a null pointer is reported after a lost window or a bad child id.
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (text.empty())
        return S_FALSE;
    // The length is passed explicitly, in UTF-16 units and without the terminator, which
    // SysAllocStringLen adds itself. The BSTR then belongs to the reader, who frees it.
    std::wstring const wide_text = wide(text);
    *out = libraries().allocate_string(wide_text.data(), static_cast<UINT>(wide_text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

LONG role_of(accessible::Role role)
{
    switch (role) {
    case accessible::Role::window:
        return ROLE_SYSTEM_CLIENT;
    case accessible::Role::static_text:
        return ROLE_SYSTEM_STATICTEXT;
    case accessible::Role::push_button:
        return ROLE_SYSTEM_PUSHBUTTON;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can still warn when a new role is left out.
    return ROLE_SYSTEM_CLIENT;
}

}

std::string title_of(HWND window)
{
    int const length = GetWindowTextLengthW(window);
    // One unit more than the reported length, because GetWindowTextW counts the terminating null
    // in the size it is given.
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    // Cut to what was really copied: the reported length may exceed the text, and the title may
    // change between the two calls. A failed copy returns 0 and leaves an empty title.
    title.resize(static_cast<std::size_t>(GetWindowTextW(window, title.data(), length + 1)));
    return utf8(title);
}

RECT screen_place(AccessibleHost const& host, HWND window, accessible::Item item)
{
    // The scale is relative to 96 dpi, so 144 dpi gives 1.5. The result is relative to the client
    // area until the offset below moves it to the screen.
    RECT place = device_rect(accessible::entry(item).place, host.dpi() / 96.0);
    POINT corner { 0, 0 };
    ClientToScreen(window, &corner);
    OffsetRect(&place, corner.x, corner.y);
    return place;
}

std::optional<accessible::Item> item_at_screen(AccessibleHost const& host, HWND window, POINT at)
{
    // The opposite way to `screen_place`: from the screen to the client area, then from device
    // pixels to twips.
    ScreenToClient(window, &at);
    RECT client {};
    GetClientRect(window, &client);
    // PtInRect leaves out the right and bottom edges, so in a client area 100 pixels wide x = 99
    // is inside and x = 100 is not.
    if (PtInRect(&client, at) == FALSE)
        return std::nullopt;
    // The middle of the device pixel, in twips of the window's own scale.
    double const twips_per_device_pixel = 1440.0 / host.dpi();
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so x = 10 is looked up at 10.5 * 15 = 157.5; at
    // 144 dpi a pixel is 10 twips and the same x gives 105.
    return accessible::item_at(static_cast<float>((at.x + 0.5) * twips_per_device_pixel),
        static_cast<float>((at.y + 0.5) * twips_per_device_pixel));
}

bool keyboard_on(AccessibleHost const& host, HWND window, accessible::Item item)
{
    auto const focus = host.focus();
    // The window itself counts as focused only while it has the system's focus and no item inside
    // it holds the keyboard, so window and child are not both reported.
    if (item == accessible::Item::window)
        return GetFocus() == window && !focus;
    // An empty focus compares unequal to every item, so no separate test for it is needed.
    return focus == item;
}

// The client area and its three simple children (child ids, not objects of their own).
// Once the window is gone every method says so, before it looks at its arguments.
class WindowAccessible final : public IAccessible {
public:
    // Keeps the address of `host`, not a copy: the host has to stay where it is until `disconnect`
    // is called.
    explicit WindowAccessible(AccessibleHost const& host)
        : m_host(&host)
    {
    }

    // The window is gone: a reader still holding the object gets told so.
    void disconnect() { m_host = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three ids.
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            // The reference that goes with the returned pointer; the caller gives it back through
            // `Release`.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is judged by the value the decrement returned. Reading `m_references` again
        // would be wrong, as another thread's `Release` may have deleted the object by then.
        LONG const left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: readers call the vtable; no type library.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        return connected() ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return gone_or(E_NOTIMPL); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return gone_or(E_NOTIMPL);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return gone_or(E_NOTIMPL);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (parent == nullptr)
            return E_POINTER;
        *parent = nullptr;
        // Fetched once and tested, so that the call below uses the same handle that was found to
        // be alive.
        HWND const window = live_window();
        if (window == nullptr)
            return CO_E_OBJNOTCONNECTED;
        // This object stands for the client area, so its parent is the system's own object for the
        // window as a whole, the one that includes the frame.
        return libraries().object_from_window(
            window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch, reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        *count = static_cast<LONG>(accessible::child_count);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        // The children are simple elements: the reader asks this object about them.
        return item_of(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // Cleared before anything can fail, so a reader that ignores the result does not free a
        // stray pointer. The other text getters do the same.
        if (name != nullptr)
            *name = nullptr;
        HWND const window = live_window();
        if (window == nullptr)
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        return give_text(accessible::name(*item, m_host->back(), title_of(window)), name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        if (value != nullptr)
            *value = nullptr;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        // A valid child simply has no value; an id that names no child is a different error, and
        // the two are kept apart.
        return item_of(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (description != nullptr)
            *description = nullptr;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        return give_text(accessible::description(*item), description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (role == nullptr)
            return E_POINTER;
        // Emptied first, so that every failing return below leaves the reader a well-formed
        // VARIANT.
        role->vt = VT_EMPTY;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        set_child(role, role_of(accessible::entry(*item).role));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (state == nullptr)
            return E_POINTER;
        state->vt = VT_EMPTY;
        HWND const window = live_window();
        if (window == nullptr)
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        LONG flags = 0;
        // The window and the buttons can take the keyboard, a static text cannot; the flags that
        // depend on looks and visibility are added afterwards for any role.
        switch (accessible::entry(*item).role) {
        case accessible::Role::window:
        case accessible::Role::push_button:
            flags = STATE_SYSTEM_FOCUSABLE | (keyboard_on(*m_host, window, *item) ? STATE_SYSTEM_FOCUSED : 0);
            break;
        case accessible::Role::static_text:
            flags = STATE_SYSTEM_READONLY;
            break;
        }
        // The same test as in `follow_looks`, which raises the state-change event: the two must
        // agree, or a reader told of a change would find the old state here.
        if (accessible::covered(*item, m_host->back()))
            flags |= STATE_SYSTEM_PRESSED;
        // A hidden window marks its children invisible too, since the flag is added whichever item
        // was asked about.
        if (IsWindowVisible(window) == FALSE)
            flags |= STATE_SYSTEM_INVISIBLE;
        set_child(state, flags);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        if (help != nullptr)
            *help = nullptr;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        return item_of(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        if (file != nullptr)
            *file = nullptr;
        if (topic != nullptr)
            *topic = 0;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        return item_of(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        if (shortcut != nullptr)
            *shortcut = nullptr;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        // The window's own: the combination that brings it the keyboard.
        bool const told = item == accessible::Item::window && accessible::combination_reaches();
        // For any other item, or when the combination does not reach the window, the empty text
        // makes `give_text` answer S_FALSE with no string.
        return give_text(told ? keyboard::global_combination.text : "", shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override
    {
        if (focused == nullptr)
            return E_POINTER;
        focused->vt = VT_EMPTY;
        HWND const window = live_window();
        if (window == nullptr)
            return CO_E_OBJNOTCONNECTED;
        // An item that holds the keyboard comes before the window, in line with `keyboard_on`;
        // asked the other way round, the window would hide the focused item.
        if (auto const item = m_host->focus()) {
            set_child(focused, child_id(*item));
            return S_OK;
        }
        if (GetFocus() == window) {
            set_child(focused, CHILDID_SELF);
            return S_OK;
        }
        // Neither the window nor an item has the focus: the VARIANT stays empty.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override
    {
        if (selected == nullptr)
            return E_POINTER;
        selected->vt = VT_EMPTY;
        // Nothing can be selected here, so a live window reports an empty selection.
        return gone_or(S_FALSE);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        if (action != nullptr)
            *action = nullptr;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        return give_text(accessible::default_action(*item), action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override
    {
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        return item_of(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        // All four are checked before any is written, because the next line clears them together.
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return E_POINTER;
        *left = *top = *width = *height = 0;
        HWND const window = live_window();
        if (window == nullptr)
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        // The place comes as edges in screen pixels, while the reader expects a corner and a size,
        // hence the differences below.
        RECT const place = screen_place(*m_host, window, *item);
        *left = place.left;
        *top = place.top;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        if (end == nullptr)
            return E_POINTER;
        end->vt = VT_EMPTY;
        if (!connected())
            return CO_E_OBJNOTCONNECTED;
        auto const from = item_of(start);
        if (!from)
            return E_INVALIDARG;
        // The moves work on ids, where neighbours differ by one. With three children, FIRSTCHILD
        // from 0 gives 1 and LASTCHILD gives 3; NEXT from 2 gives 3, while NEXT from 3 and
        // PREVIOUS from 1 find nothing.
        LONG const id = child_id(*from);
        auto const last = static_cast<LONG>(accessible::child_count);
        // Stands for no target; 0 would not do, being the window's own id.
        LONG to = -1;
        if (id == CHILDID_SELF && direction == NAVDIR_FIRSTCHILD)
            to = 1;
        else if (id == CHILDID_SELF && direction == NAVDIR_LASTCHILD)
            to = last;
        else if (id != CHILDID_SELF && (direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT) && id < last)
            to = id + 1;
        else if (id != CHILDID_SELF && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_LEFT) && id > 1)
            to = id - 1;
        // No neighbour that way, or a direction not handled above, such as up and down: S_FALSE,
        // with `end` still empty.
        if (to < 0)
            return S_FALSE;
        set_child(end, to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* found) override
    {
        if (found == nullptr)
            return E_POINTER;
        found->vt = VT_EMPTY;
        HWND const window = live_window();
        if (window == nullptr)
            return CO_E_OBJNOTCONNECTED;
        // The point is in screen pixels; outside the client area there is no item, and the answer
        // is S_FALSE rather than an error.
        auto const item = item_at_screen(*m_host, window, POINT { x, y });
        if (!item)
            return S_FALSE;
        set_child(found, child_id(*item));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (live_window() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        auto const item = item_of(child);
        if (!item)
            return E_INVALIDARG;
        // An item without an action cannot be pressed, so it is refused before anything is
        // dispatched.
        if (accessible::entry(*item).action == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        // A local copy, because `disconnect` sets `m_host` to null if the press brings the window
        // down; the lambda must not read the member. It captures locals by reference, so it has to
        // run before this method returns.
        AccessibleHost const* const host = m_host;
        host->dispatch([&] { accessible::press(*item, host->back()); });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return gone_or(E_NOTIMPL); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return gone_or(E_NOTIMPL); }

private:
    // Private, so that only `Release` can destroy the object: readers in other processes may hold
    // it longer than its creator does.
    ~WindowAccessible() = default;

    // The window can be gone in two ways: `disconnect` has cut the host off, or the host no longer
    // has a window. Both give null here.
    [[nodiscard]] HWND live_window() const { return m_host != nullptr ? m_host->window() : nullptr; }
    [[nodiscard]] bool connected() const { return live_window() != nullptr; }
    // For methods whose answer does not depend on their arguments: the lost window still takes
    // precedence over that answer.
    [[nodiscard]] HRESULT gone_or(HRESULT answer) const { return connected() ? answer : CO_E_OBJNOTCONNECTED; }

    // Starts at 1 for the reference that `Accessibility` holds and releases in its destructor.
    LONG m_references = 1;
    // Not owned; null after `disconnect`.
    AccessibleHost const* m_host;
};

// The object is given the member `m_host`, not the argument, which has been moved from. It keeps
// that member's address, so this `Accessibility` must not move while the object is connected.
Accessibility::Accessibility(AccessibleHost host)
    : m_host(std::move(host))
    , m_object(new WindowAccessible(m_host))
{
    // Without UI Automation `m_automation` stays null and MSAA alone serves the readers; the
    // methods below test for that.
    if (UiaProvider::available())
        m_automation = std::make_unique<UiaProvider>(m_host);
}

Accessibility::~Accessibility()
{
    // Must come before `m_host` is destroyed: a reader's reference can keep the object alive past
    // the `Release` below, and by then it must no longer point at the host.
    withdraw(m_host.window());
    m_object->Release();
}

LRESULT Accessibility::get_object(WPARAM wparam, LPARAM lparam)
{
    HWND const window = m_host.window();
    // Object ids are signed 32-bit numbers: OBJID_CLIENT is 0xFFFFFFFC, or -4. Cut to a LONG, the
    // parameter compares equal whether it arrived sign-extended or zero-extended to 64 bits.
    auto const object = static_cast<LONG>(lparam);
    // UI Automation's request is tried first; without a provider it falls through to the default
    // answer below, since its id is not that of the client area.
    if (window != nullptr && !m_withdrawn && object == uia::root_object_id && m_automation != nullptr)
        return m_automation->get_object(window, wparam, lparam);
    // Other objects of the window, such as its frame, are left to the system, and so is the client
    // area once withdrawn or when oleacc or oleaut32 could not be used.
    if (object != static_cast<LONG>(OBJID_CLIENT) || window == nullptr || m_withdrawn || !libraries().loaded())
        return DefWindowProcW(window, WM_GETOBJECT, wparam, lparam);
    // The reference held in `m_object` is not handed over: LresultFromObject takes what it needs
    // for the reader.
    return libraries().lresult_from_object(IID_IAccessible, wparam, static_cast<IAccessible*>(m_object));
}

namespace {

// The caller releases the service. Null when it cannot be created, which includes a thread on
// which COM is not initialised.
IAccPropServices* annotation_services()
{
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
            reinterpret_cast<void**>(&services))))
        return nullptr;
    return services;
}

}

void Accessibility::headline_renamed()
{
    HWND const window = m_host.window();
    if (window == nullptr || m_withdrawn)
        return;
    LONG const headline = child_id(accessible::Item::headline);
    if (!m_live_set) {
        // Windows' proxy gives an MSAA client the headline as a polite live region. Wine has no
        // annotation service (E_NOTIMPL), and a system without one still hears the events.
        m_live_set = true;
        // `m_live_set` is already up at this point, so a missing service is asked for once and not
        // again with each headline.
        if (IAccPropServices* const services = annotation_services()) {
            VARIANT polite {};
            polite.vt = VT_I4;
            polite.lVal = live_polite;
            services->SetHwndProp(
                window, static_cast<DWORD>(OBJID_CLIENT), static_cast<DWORD>(headline), live_setting_property, polite);
            services->Release();
        }
    }
    // NVDA speaks a name change only of the focused object, a live-region change whatever has the focus.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, headline);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, window, OBJID_CLIENT, headline);
    if (m_automation != nullptr)
        m_automation->headline_renamed();
}

void Accessibility::focus_moved(accessible::Item item)
{
    HWND const window = m_host.window();
    // After `withdraw` no event goes out, as a reader following it up would only be told that the
    // object is disconnected.
    if (window == nullptr || m_withdrawn)
        return;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, child_id(item));
    if (m_automation != nullptr)
        m_automation->focus_moved(item);
}

void Accessibility::follow_looks()
{
    HWND const window = m_host.window();
    if (window == nullptr || m_withdrawn)
        return;
    // Compares each child's look with the one last announced and reports only the differences, so
    // calling this again without a change raises no event.
    for (std::size_t n = 0; n < accessible::child_count; ++n) {
        accessible::Item const item = accessible::child(n);
        bool const pressed = accessible::covered(item, m_host.back());
        if (pressed == m_pressed_look.at(n))
            continue;
        // The array is indexed from 0 while the event carries the child id, one higher: entry 0
        // belongs to id 1.
        m_pressed_look.at(n) = pressed;
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, child_id(item));
        if (m_automation != nullptr)
            m_automation->look_changed(item);
    }
}

void Accessibility::withdraw(HWND window)
{
    // May be called more than once: the destructor calls it again after an earlier explicit call,
    // and the second call does nothing.
    if (m_withdrawn)
        return;
    // Set first, so that from here on `get_object` gives the default answer and the event methods
    // return early.
    m_withdrawn = true;
    if (m_automation != nullptr)
        m_automation->withdraw(window);
    // Takes back what `headline_renamed` annotated, under the same object and child id. Without a
    // window there is no handle to clear it by, and if no headline was announced there is nothing
    // to clear.
    if (m_live_set && window != nullptr) {
        if (IAccPropServices* const services = annotation_services()) {
            MSAAPROPID const live = live_setting_property;
            services->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT),
                static_cast<DWORD>(child_id(accessible::Item::headline)), &live, 1);
            services->Release();
        }
    }
    // Done even when `window` is null, because readers may still hold the object.
    m_object->disconnect();
}

void Accessibility::follow_screen_reader()
{
    HWND const window = m_host.window();
    BOOL reader = FALSE;
    // If the query fails, the window order stays as it is rather than being treated as if no
    // reader were running.
    if (window == nullptr || SystemParametersInfoW(SPI_GETSCREENREADER, 0, &reader, 0) == FALSE)
        return;
    // Readers drop events from background windows unless they are topmost. Without a reader
    // the window keeps the ordinary order: it was made topmost here only while one runs.
    if ((reader != FALSE) == m_made_topmost)
        return;
    // Remembers what was done here, so the order changes only when a reader starts or stops: the
    // first call with a reader raises the window, further calls return above, and the first call
    // without one lowers it again.
    m_made_topmost = reader != FALSE;
    // The zeros for place and size are ignored because of SWP_NOMOVE and SWP_NOSIZE;
    // SWP_NOACTIVATE keeps the change from taking the focus from the program in use.
    SetWindowPos(
        window, m_made_topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}
