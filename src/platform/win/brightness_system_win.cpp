// The two ways to the screen brightness that Windows offers: WMI's monitor classes and the
// monitor configuration API. Neither is answered under wine; the fade over them is tested
// against fakes (brightness_win.h).

#include <windows.h>

#include <highlevelmonitorconfigurationapi.h>
#include <oleauto.h>
#include <physicalmonitorenumerationapi.h>
#include <wbemidl.h>
#include <wrl/client.h>

#include <stdexcept>
#include <vector>

#include "platform/win/brightness_win.h"
#include "platform/win/com_scope.h"
#include "platform/win/system_error.h"

namespace mavu::platform::win {
namespace {

using Microsoft::WRL::ComPtr;

// A VARIANT that is cleared when it goes.
struct Variant {
    VARIANT value;
    // VariantInit makes it VT_EMPTY, so the destructor's VariantClear is valid even when the call
    // meant to fill it failed and threw.
    Variant() { VariantInit(&value); }
    ~Variant() { VariantClear(&value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

// A BSTR that is freed when it goes.
struct Bstr {
    BSTR text;
    explicit Bstr(const wchar_t* t) : text(SysAllocString(t)) {
        // SysAllocString gives null when memory runs out, and also for a null text, so a Bstr that
        // exists always holds a string.
        if (!text) throw std::bad_alloc();
    }
    ~Bstr() { SysFreeString(text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};

// Each read or write opens its own COM scope, connection and query and keeps nothing afterwards,
// so calls may come from different threads and a changed monitor is found anew.
class WmiBrightness final : public BrightnessControl {
  public:
    std::string name() const override { return "WMI"; }

    int read() override {
        // Declared before every COM pointer: locals end in reverse order, so the pointers are
        // released before the scope uninitialises COM.
        ComScope com;
        const auto services = connect();
        const auto monitor = first_active(*services.Get(), L"WmiMonitorBrightness");
        Variant current;
        check_hresult(monitor->Get(L"CurrentBrightness", 0, &current.value, nullptr, nullptr),
                      "WmiMonitorBrightness.CurrentBrightness");
        // Converted in place to VT_I4, so that lVal is the member to read whatever integer type
        // WMI delivered.
        check_hresult(VariantChangeType(&current.value, &current.value, 0, VT_I4),
                      "VariantChangeType");
        return static_cast<int>(current.value.lVal);
    }

    // Calls WmiSetBrightness in WMI's own way: the monitor instance supplies the path to call on,
    // the class definition supplies the method's signature, and an instance of that signature
    // carries the arguments.
    void write(int percent) override {
        ComScope com;
        const auto services = connect();
        const auto monitor = first_active(*services.Get(), L"WmiMonitorBrightnessMethods");
        Variant path;
        check_hresult(monitor->Get(L"__PATH", 0, &path.value, nullptr, nullptr),
                      "WmiMonitorBrightnessMethods.__PATH");
        const Bstr class_name(L"WmiMonitorBrightnessMethods");
        ComPtr<IWbemClassObject> methods;
        // GetMethod works on a class definition only, not on the instance the query returned, so
        // the class is fetched separately.
        check_hresult(services->GetObject(class_name.text, 0, nullptr, &methods, nullptr),
                      "IWbemServices::GetObject(WmiMonitorBrightnessMethods)");
        ComPtr<IWbemClassObject> signature;
        check_hresult(methods->GetMethod(L"WmiSetBrightness", 0, &signature, nullptr),
                      "IWbemClassObject::GetMethod(WmiSetBrightness)");
        ComPtr<IWbemClassObject> arguments;
        check_hresult(signature->SpawnInstance(0, &arguments), "IWbemClassObject::SpawnInstance");
        Variant timeout;
        // WMI takes its 32-bit integers, unsigned ones too, as VT_I4.
        timeout.value.vt = VT_I4;
        timeout.value.lVal = 0;
        check_hresult(arguments->Put(L"Timeout", 0, &timeout.value, 0), "Put(Timeout)");
        Variant brightness;
        brightness.value.vt = VT_UI1;
        // The cast keeps the low eight bits, so 300 would turn into 44; percent has to be within
        // range already. FadingBrightness limits its target to 0..100 before it writes.
        brightness.value.bVal = static_cast<BYTE>(percent);
        check_hresult(arguments->Put(L"Brightness", 0, &brightness.value, 0), "Put(Brightness)");
        const Bstr method(L"WmiSetBrightness");
        // Flags of 0 make the call synchronous, so it has been carried out when ExecMethod
        // returns.
        check_hresult(services->ExecMethod(path.value.bstrVal, method.text, 0, nullptr,
                                           arguments.Get(), nullptr, nullptr),
                      "WmiMonitorBrightnessMethods.WmiSetBrightness");
    }

  private:
    static ComPtr<IWbemServices> connect() {
        ComPtr<IWbemLocator> locator;
        check_hresult(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWbemLocator, &locator),
                      "CoCreateInstance(WbemLocator)");
        const Bstr space(L"ROOT\\WMI");
        ComPtr<IWbemServices> services;
        check_hresult(locator->ConnectServer(space.text, nullptr, nullptr, nullptr, 0, nullptr,
                                             nullptr, &services),
                      "IWbemLocator::ConnectServer(ROOT\\WMI)");
        // WMI acts on behalf of the caller, so the proxy must allow impersonation before the first
        // query or method call goes through it.
        check_hresult(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE,
                                        nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
                      "CoSetProxyBlanket");
        return services;
    }

    // The first active instance of the class; further active monitors are not looked at. The class
    // name is pasted into the query as it stands, so it must be a plain WMI class name.
    static ComPtr<IWbemClassObject> first_active(IWbemServices& services, const wchar_t* cls) {
        const std::wstring text = std::wstring(L"SELECT * FROM ") + cls + L" WHERE Active=TRUE";
        const Bstr language(L"WQL");
        const Bstr query(text.c_str());
        ComPtr<IEnumWbemClassObject> found;
        // Returns before the query has run, so a failure of the query itself may only show up in
        // Next below.
        check_hresult(services.ExecQuery(language.text, query.text,
                                         WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                         nullptr, &found),
                      "IWbemServices::ExecQuery");
        ComPtr<IWbemClassObject> object;
        ULONG count = 0;
        check_hresult(found->Next(static_cast<long>(WBEM_INFINITE), 1, &object, &count),
                      "IEnumWbemClassObject::Next");
        // An empty result is no error to Next: it returns WBEM_S_FALSE, a success code, so the
        // count has to be looked at as well.
        if (count == 0 || !object)
            throw std::runtime_error("no active monitor answers WMI's brightness classes");
        return object;
    }
};

// The physical monitors of the primary display, released when they go.
class PhysicalMonitors {
  public:
    // The handles are obtained in the last step. If the constructor throws, the destructor does
    // not run, and at that point there is nothing to destroy.
    PhysicalMonitors() {
        const HMONITOR display = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        DWORD count = 0;
        if (!GetNumberOfPhysicalMonitorsFromHMONITOR(display, &count))
            throw_last_error("GetNumberOfPhysicalMonitorsFromHMONITOR");
        if (count == 0) throw std::runtime_error("the primary display has no physical monitor");
        m_monitors.resize(count);
        if (!GetPhysicalMonitorsFromHMONITOR(display, count, m_monitors.data()))
            throw_last_error("GetPhysicalMonitorsFromHMONITOR");
    }
    // The handles end here, so one taken from list() must not be used after this object has gone.
    ~PhysicalMonitors() {
        DestroyPhysicalMonitors(static_cast<DWORD>(m_monitors.size()), m_monitors.data());
    }
    // A copy would destroy the same handles a second time.
    PhysicalMonitors(const PhysicalMonitors&) = delete;
    PhysicalMonitors& operator=(const PhysicalMonitors&) = delete;
    const std::vector<PHYSICAL_MONITOR>& list() const { return m_monitors; }

  private:
    std::vector<PHYSICAL_MONITOR> m_monitors;
};

struct Range {
    DWORD minimum = 0, current = 0, maximum = 0;
};

Range range_of(HANDLE monitor) {
    Range r;
    if (!GetMonitorBrightness(monitor, &r.minimum, &r.current, &r.maximum))
        throw_last_error("GetMonitorBrightness");
    // Guarantees a span of at least 1, which read() divides by, and keeps maximum - minimum from
    // wrapping round in unsigned arithmetic.
    if (r.maximum <= r.minimum) throw std::runtime_error("the monitor reports no brightness range");
    return r;
}

class MonitorConfigBrightness final : public BrightnessControl {
  public:
    std::string name() const override { return "the monitor configuration API"; }

    // The first physical monitor speaks for the display, whereas write() sets them all.
    int read() override {
        PhysicalMonitors monitors;
        const Range r = range_of(monitors.list().front().hPhysicalMonitor);
        const DWORD span = r.maximum - r.minimum;
        // For a current value within the range this is current - minimum. One below the minimum
        // gives 0 instead of wrapping round, and one above the maximum gives the whole span.
        const DWORD above = std::min(r.current, r.maximum) - std::min(r.current, r.minimum);
        // Adding half the span rounds to the nearest percent: with a range of 20..100 and a
        // current value of 53, above is 33 and (3300 + 40) / 80 gives 41.
        return static_cast<int>((above * 100 + span / 2) / span);
    }

    void write(int percent) override {
        PhysicalMonitors monitors;
        // Every physical monitor of the display follows, so a mirrored pair stays alike.
        for (const auto& monitor : monitors.list()) {
            // Each monitor has its own range, so the same percentage can mean a different raw
            // value on each.
            const Range r = range_of(monitor.hPhysicalMonitor);
            const DWORD span = r.maximum - r.minimum;
            // The reverse of read(), rounded to the nearest step: 41 percent of 20..100 is 20 +
            // (3280 + 50) / 100 = 53. A negative percent would become a huge DWORD, so percent
            // must be 0 or more.
            const DWORD value = r.minimum + (span * static_cast<DWORD>(percent) + 50) / 100;
            if (!SetMonitorBrightness(monitor.hPhysicalMonitor, value))
                throw_last_error("SetMonitorBrightness");
        }
    }
};

}  // namespace

std::unique_ptr<BrightnessControl> make_wmi_brightness() {
    return std::make_unique<WmiBrightness>();
}

std::unique_ptr<BrightnessControl> make_monitor_config_brightness() {
    return std::make_unique<MonitorConfigBrightness>();
}

}  // namespace mavu::platform::win
