// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#include "app/win32/uia_provider.h"

#include "app/back.h"
#include "app/keyboard_mode.h"
#include "app/win32/accessible.h"
#include "app/win32/uia_api.h"
#include "app/win32/wide.h"

#include <array>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

namespace mofu::win32 {

namespace uia {

// Shows one window to UI Automation as a small tree: a root and its children, each an Element that
// answers COM calls from a shared UiaTree. UiaProvider builds the tree, hands the root to the
// system in get_object, raises events when the program reports a change, and takes everything back
// in withdraw. The tree's host pointer is the shared switch: while it is set, elements read the
// host and the model; once it is null, they answer that the element is not available. The system
// functions come from one table, filled on first use.
Core const& core()
{
    // Filled once, on the first call, and kept until the process ends. The libraries are not
    // freed, so the pointers stay good; an export that isn't found leaves a null entry, which is
    // why several callers test theirs first.
    static Core const loaded = [] {
        Core found;
        // The target type is taken from the table's own field. The reference must come off first,
        // because decltype of an auto& parameter is a reference, and the cast needs the plain
        // function pointer type.
        auto const bind = [](HMODULE library, char const* name, auto& function) {
            if (library != nullptr)
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    reinterpret_cast<void*>(GetProcAddress(library, name)));
        };
        // The search flag confines the lookup to the System32 directory, so a DLL of the same name
        // beside the program is not picked up.
        HMODULE const automation = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        HMODULE const oleaut = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        bind(automation, "UiaReturnRawElementProvider", found.return_raw_element_provider);
        bind(automation, "UiaHostProviderFromHwnd", found.host_provider_from_hwnd);
        bind(automation, "UiaRaiseAutomationEvent", found.raise_automation_event);
        bind(automation, "UiaRaiseAutomationPropertyChangedEvent", found.raise_property_changed_event);
        bind(automation, "UiaDisconnectProvider", found.disconnect_provider);
        bind(oleaut, "SysAllocStringLen", found.allocate_string);
        bind(oleaut, "SysFreeString", found.free_string);
        bind(oleaut, "SafeArrayCreateVector", found.create_vector);
        bind(oleaut, "SafeArrayPutElement", found.put_element);
        return found;
    }();
    return loaded;
}

}

namespace {

class Element;

CONTROLTYPEID control_type_of(accessible::Role role)
{
    switch (role) {
    case accessible::Role::window:
        return uia::window_control;
    case accessible::Role::static_text:
        return uia::text_control;
    case accessible::Role::push_button:
        return uia::button_control;
    }
    return uia::window_control;
}

// Stable names for test tools and scripts, in no language.
char const* automation_id_of(accessible::Item item)
{
    switch (item) {
    case accessible::Item::window:
        return "window";
    case accessible::Item::headline:
        return "headline";
    case accessible::Item::launch:
        return "launch";
    case accessible::Item::close:
        return "close";
    }
    return "";
}

// The tag and the union member must go together, since whoever reads the VARIANT picks the member
// by vt: VT_I4 means lVal.
void set_int(VARIANT* out, int value)
{
    out->vt = VT_I4;
    out->lVal = value;
}

// VARIANT_TRUE is -1, not 1, so a C++ bool must be translated and not stored as it is.
void set_bool(VARIANT* out, bool value)
{
    out->vt = VT_BOOL;
    out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// An empty text is no value: UI Automation then reads the property's default.
HRESULT set_text(VARIANT* out, std::string const& text)
{
    // Nothing is written here, so the caller must have set VT_EMPTY beforehand, as
    // GetPropertyValue does.
    if (text.empty())
        return S_OK;
    std::wstring const wide_text = wide(text);
    // The string is allocated by oleaut because its ownership passes out with the VARIANT; whoever
    // receives it frees it. The length counts UTF-16 units without the terminator.
    BSTR const value = uia::core().allocate_string(wide_text.data(), static_cast<UINT>(wide_text.size()));
    // vt is still VT_EMPTY on this path, so the receiver has nothing to free.
    if (value == nullptr)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = value;
    return S_OK;
}

}

// The four elements and what they read; the host is gone once the window is.
struct UiaTree {
    // Not owned. withdraw sets it to null, and the host has to stay alive until then.
    AccessibleHost const* host;
    // Indexed by the numeric value of accessible::Item. Each pointer carries one reference that
    // belongs to the tree and is given up in withdraw.
    std::array<Element*, accessible::items.size()> elements {};

    [[nodiscard]] HWND window() const { return host != nullptr ? host->window() : nullptr; }
};

namespace {

// One item of the model. The root answers as a fragment root as well; the buttons have the
// Invoke pattern. Every call reads the model anew, and none runs once the window is gone.
class Element final : public IRawElementProviderSimple,
                      public IRawElementProviderFragment,
                      public IRawElementProviderFragmentRoot,
                      public uia::InvokeProvider {
public:
    // Each element shares ownership of the tree, so a client that still holds an element after the
    // UiaProvider is gone can call it and find a null host instead of freed memory.
    Element(std::shared_ptr<UiaTree> tree, accessible::Item item)
        : m_tree(std::move(tree))
        , m_item(item)
    {
    }

    // The conversion goes through one named base because an Element has four IUnknown bases, and a
    // direct conversion to IUnknown would be ambiguous.
    IRawElementProviderSimple* simple() { return static_cast<IRawElementProviderSimple*>(this); }

    // IUnknown, once for all four interfaces.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // COM identifies an object by its IUnknown pointer, so that request must give the same
        // base each time. The casts matter too: each interface sits at its own offset within the
        // object. The last two are offered only by the elements that can serve them.
        if (id == IID_IUnknown || id == IID_IRawElementProviderSimple)
            *out = static_cast<IRawElementProviderSimple*>(this);
        else if (id == IID_IRawElementProviderFragment)
            *out = static_cast<IRawElementProviderFragment*>(this);
        else if (id == IID_IRawElementProviderFragmentRoot && m_item == accessible::Item::window)
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        else if (id == uia::invoke_provider_id && invokable())
            *out = static_cast<uia::InvokeProvider*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the members are gone after the delete.
        LONG const left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override
    {
        if (options == nullptr)
            return E_POINTER;
        // Called on the window's own thread, where the model lives. UseComThreading would let COM
        // bring the calls (the window's thread is a single-threaded apartment), but it hangs Wine 8.
        *options = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (m_tree->window() == nullptr)
            return uia::element_not_available;
        if (pattern == uia::invoke_pattern && invokable()) {
            *out = static_cast<uia::InvokeProvider*>(this);
            // The caller gets a reference of its own. A pattern the element lacks is not an error:
            // the answer is success with a null pointer.
            AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override
    {
        if (value == nullptr)
            return E_POINTER;
        // Only the tag is written, as the caller's VARIANT may hold anything. It comes before the
        // window test so that a failing call also leaves an empty value.
        value->vt = VT_EMPTY;
        HWND const window = m_tree->window();
        if (window == nullptr)
            return uia::element_not_available;
        // Good to dereference: window() can be non-null only while the host is set.
        AccessibleHost const& host = *m_tree->host;
        accessible::Entry const& entry = accessible::entry(m_item);
        switch (property) {
        case uia::control_type_property:
            set_int(value, control_type_of(entry.role));
            return S_OK;
        case uia::name_property:
            return set_text(value, accessible::name(m_item, host.back(), title_of(window)));
        case uia::help_text_property:
        case uia::full_description_property:
            return set_text(value, accessible::description(m_item));
        case uia::automation_id_property:
            return set_text(value, automation_id_of(m_item));
        case uia::accelerator_key_property:
            return m_item == accessible::Item::window ? set_text(value, keyboard::global_combination.text) : S_OK;
        case uia::is_keyboard_focusable_property:
            set_bool(value, entry.role != accessible::Role::static_text);
            return S_OK;
        case uia::has_keyboard_focus_property:
            set_bool(value, keyboard_on(host, window, m_item));
            return S_OK;
        case uia::is_enabled_property:
            set_bool(value, true);
            return S_OK;
        case uia::is_offscreen_property:
            // Goes by the window's visible state alone and gives the same answer for each element;
            // a window merely behind another one is not reported as off screen.
            set_bool(value, IsWindowVisible(window) == FALSE);
            return S_OK;
        case uia::is_invoke_pattern_available_property:
            set_bool(value, invokable());
            return S_OK;
        case uia::item_status_property:
            // A button that isn't covered gives an empty value, so the status disappears when the
            // pressed look does.
            return entry.role == accessible::Role::push_button && accessible::covered(m_item, host.back())
                ? set_text(value, accessible::pressed_status())
                : S_OK;
        case uia::live_setting_property:
            if (m_item == accessible::Item::headline)
                set_int(value, uia::live_setting_polite);
            return S_OK;
        case uia::native_window_handle_property:
            // The root's comes from the window's host provider.
            return S_OK;
        default:
            return S_OK;
        }
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override
    {
        if (host == nullptr)
            return E_POINTER;
        *host = nullptr;
        HWND const window = m_tree->window();
        if (window == nullptr)
            return uia::element_not_available;
        // The root stands for the window, whose own provider gives its handle, process and frame.
        return m_item == accessible::Item::window ? uia::core().host_provider_from_hwnd(window, host) : S_OK;
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (m_tree->window() == nullptr)
            return uia::element_not_available;
        // Signed, so that it can be compared with an index of -1.
        auto const last = static_cast<long>(accessible::child_count);
        long const index = m_item == accessible::Item::window ? -1 : static_cast<long>(accessible::child_index(m_item));
        // With three children, LastChild from the root gives 3 - 1 = 2. NextSibling from child 2
        // fails the test 3 < 3 and PreviousSibling from child 0 fails 0 > 0, so both stay at -2.
        // Parent from the root also stays there, since what lies above belongs to the window's
        // host provider.
        long target = -2; // none; -1 is the root
        if (index < 0 && direction == NavigateDirection_FirstChild)
            target = 0;
        else if (index < 0 && direction == NavigateDirection_LastChild)
            target = last - 1;
        else if (index >= 0 && direction == NavigateDirection_Parent)
            target = -1;
        else if (index >= 0 && direction == NavigateDirection_NextSibling && index + 1 < last)
            target = index + 1;
        else if (index > 0 && direction == NavigateDirection_PreviousSibling)
            target = index - 1;
        // Running off the end of the tree is success with a null pointer, not an error.
        if (target == -2)
            return S_OK;
        *out = fragment(target < 0 ? accessible::Item::window : accessible::child(static_cast<std::size_t>(target)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override
    {
        if (id == nullptr)
            return E_POINTER;
        *id = nullptr;
        if (m_tree->window() == nullptr)
            return uia::element_not_available;
        // The root's is made from the window handle by UI Automation; a child's is appended to it.
        if (m_item == accessible::Item::window)
            return S_OK;
        SAFEARRAY* const made = uia::core().create_vector(VT_I4, 0, 2);
        if (made == nullptr)
            return E_OUTOFMEMORY;
        // The second number only has to differ among siblings and stay the same for one child:
        // child 0 gets 1, child 2 gets 3.
        std::array<int, 2> parts { uia::append_runtime_id, static_cast<int>(accessible::child_index(m_item)) + 1 };
        // SafeArrayPutElement copies the integer, so the local array may go out of scope. The
        // finished SAFEARRAY belongs to the caller.
        for (LONG n = 0; n < 2; ++n)
            uia::core().put_element(made, &n, &parts.at(static_cast<std::size_t>(n)));
        *id = made;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override
    {
        if (rect == nullptr)
            return E_POINTER;
        *rect = {};
        HWND const window = m_tree->window();
        if (window == nullptr)
            return uia::element_not_available;
        // UiaRect wants a size where RECT has edges: left 100 and right 420 become left 100 and
        // width 320.
        RECT const place = screen_place(*m_tree->host, window, m_item);
        *rect = { static_cast<double>(place.left), static_cast<double>(place.top),
            static_cast<double>(place.right - place.left), static_cast<double>(place.bottom - place.top) };
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override
    {
        if (roots == nullptr)
            return E_POINTER;
        *roots = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override
    {
        HWND const window = m_tree->window();
        if (window == nullptr)
            return uia::element_not_available;
        // The keyboard comes to the window by its own key only (the window never takes it by
        // itself); an element that already has it keeps it.
        return keyboard_on(*m_tree->host, window, m_item) ? S_OK : uia::not_supported;
    }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override
    {
        if (root == nullptr)
            return E_POINTER;
        *root = nullptr;
        if (m_tree->window() == nullptr)
            return uia::element_not_available;
        // Slot 0 must be the window's element, which holds as long as Item::window has the value
        // 0. The window test above also guards this read, since withdraw clears the slots after
        // the host.
        Element* const element = m_tree->elements.at(0);
        element->AddRef();
        *root = static_cast<IRawElementProviderFragmentRoot*>(element);
        return S_OK;
    }

    // IRawElementProviderFragmentRoot (the window's element only)
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        HWND const window = m_tree->window();
        if (window == nullptr)
            return uia::element_not_available;
        // Rounds down, as a cast alone would cut towards zero: on a monitor left of the primary
        // one, x = -0.5 belongs to pixel -1, not 0.
        auto const found = item_at_screen(
            *m_tree->host, window, POINT { static_cast<LONG>(std::floor(x)), static_cast<LONG>(std::floor(y)) });
        if (found)
            *out = fragment(*found);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (m_tree->window() == nullptr)
            return uia::element_not_available;
        // None when the root itself has it, as UI Automation asks.
        if (auto const focus = m_tree->host->focus())
            *out = fragment(*focus);
        return S_OK;
    }

    // IInvokeProvider (the buttons only): the model's press, so a second press during a
    // countdown changes nothing, and while the mouse holds a button nothing either.
    HRESULT STDMETHODCALLTYPE Invoke() override
    {
        if (m_tree->window() == nullptr)
            return uia::element_not_available;
        // The press may end in the window going away, so the tree and the item are held in locals
        // and not read through this element afterwards.
        std::shared_ptr<UiaTree> const tree = m_tree;
        accessible::Item const item = m_item;
        // The lambda captures locals by reference, so it has to run before Invoke returns.
        tree->host->dispatch([&] { accessible::press(item, tree->host->back()); });
        // The window is asked for again after the press. If it is still there, withdraw has not
        // run and the tree still holds its reference to this element, so simple() is valid.
        if (tree->window() != nullptr && uia::core().raise_automation_event != nullptr)
            uia::core().raise_automation_event(simple(), uia::invoked_event);
        return S_OK;
    }

private:
    // Private, so that an Element can't live on the stack or be deleted from outside; Release is
    // the way it ends.
    ~Element() = default;

    // The one test behind QueryInterface, GetPatternProvider and the pattern's availability
    // property, so the three can't disagree.
    [[nodiscard]] bool invokable() const { return accessible::entry(m_item).action != nullptr; }

    // The result carries a new reference for the caller. Call it only after the window test, as
    // the slots are null once withdraw is done.
    IRawElementProviderFragment* fragment(accessible::Item item) const
    {
        Element* const element = m_tree->elements.at(static_cast<std::size_t>(item));
        element->AddRef();
        return static_cast<IRawElementProviderFragment*>(element);
    }

    // Starts at 1 for the reference the tree's slot holds, so the constructor's new needs no
    // AddRef. A LONG, as the Interlocked functions require.
    LONG m_references = 1;
    // Tree and elements refer to each other; the cycle is broken when withdraw releases the slots.
    std::shared_ptr<UiaTree> m_tree;
    accessible::Item m_item;
};

}

UiaProvider::UiaProvider(AccessibleHost const& host)
    : m_tree(std::make_shared<UiaTree>(UiaTree { &host, {} }))
{
    // The tree must exist before its elements, since each takes a share of it. Slots are filled by
    // item value, not by position in the list, so the order of items doesn't matter here.
    for (accessible::Entry const& entry : accessible::items)
        m_tree->elements.at(static_cast<std::size_t>(entry.item)) = new Element(m_tree, entry.item);
}

// Does nothing if withdraw has already run. Otherwise it breaks the cycle between tree and
// elements, which would keep both alive.
UiaProvider::~UiaProvider() { withdraw(nullptr); }

bool UiaProvider::available() { return uia::core().serves(); }

LRESULT UiaProvider::get_object(HWND window, WPARAM wparam, LPARAM lparam)
{
    // After withdraw the slots are null, so a late message gets the default handling.
    if (m_tree->host == nullptr)
        return DefWindowProcW(window, WM_GETOBJECT, wparam, lparam);
    // The window procedure must return this result unchanged: it is how UI Automation gets hold of
    // the provider.
    return uia::core().return_raw_element_provider(window, wparam, lparam, m_tree->elements.at(0)->simple());
}

void UiaProvider::headline_renamed()
{
    if (m_tree->window() == nullptr || uia::core().raise_automation_event == nullptr)
        return;
    Element* const headline = m_tree->elements.at(static_cast<std::size_t>(accessible::Item::headline));
    if (uia::core().raise_property_changed_event != nullptr) {
        // The old name isn't kept, so the event carries an empty value for it.
        VARIANT before {};
        VARIANT after {};
        if (SUCCEEDED(headline->GetPropertyValue(uia::name_property, &after))) {
            uia::core().raise_property_changed_event(headline->simple(), uia::name_property, before, after);
            // The string came from set_text and is ours to free once the event is raised. An empty
            // name leaves VT_EMPTY, with nothing to free.
            if (after.vt == VT_BSTR)
                uia::core().free_string(after.bstrVal);
        }
    }
    // Narrator speaks a live region's new name whatever has the focus.
    uia::core().raise_automation_event(headline->simple(), uia::live_region_changed_event);
}

// Only announces the move. A client that asks back is answered from the host's focus, so that
// should be up to date before this is called.
void UiaProvider::focus_moved(accessible::Item item)
{
    if (m_tree->window() == nullptr || uia::core().raise_automation_event == nullptr)
        return;
    uia::core().raise_automation_event(
        m_tree->elements.at(static_cast<std::size_t>(item))->simple(), uia::focus_changed_event);
}

void UiaProvider::look_changed(accessible::Item item)
{
    if (m_tree->window() == nullptr || uia::core().raise_property_changed_event == nullptr)
        return;
    Element* const element = m_tree->elements.at(static_cast<std::size_t>(item));
    VARIANT before {};
    VARIANT after {};
    // Read the same way a client would read it, so the event and a later query agree. When the
    // pressed look has gone, the new value is VT_EMPTY.
    if (FAILED(element->GetPropertyValue(uia::item_status_property, &after)))
        return;
    uia::core().raise_property_changed_event(element->simple(), uia::item_status_property, before, after);
    if (after.vt == VT_BSTR)
        uia::core().free_string(after.bstrVal);
}

// Safe to repeat: the first call clears the host and later ones return at once, as when the
// destructor follows an explicit withdraw.
void UiaProvider::withdraw(HWND window)
{
    if (m_tree->host == nullptr)
        return;
    // The host goes first: a client's call that comes in meanwhile finds the element gone.
    m_tree->host = nullptr;
    // A null provider with zero parameters tells UI Automation to drop what it keeps for this
    // window. The destructor passes no window and skips it.
    if (window != nullptr)
        uia::core().return_raw_element_provider(window, 0, 0, nullptr);
    // By reference, so that the slot itself is cleared. The UiaProvider's own share keeps the tree
    // alive while its elements go.
    for (Element*& element : m_tree->elements) {
        if (uia::core().disconnect_provider != nullptr)
            uia::core().disconnect_provider(element->simple());
        // Comes after the disconnect, since it may drop the last reference and delete the element.
        // One that a client still holds lives on until that client releases it.
        element->Release();
        element = nullptr;
    }
}

}
