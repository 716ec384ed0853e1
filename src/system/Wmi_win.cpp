// WMI on the collecting thread: the administrative locator, "root\cimv2", WQL queries whose
// properties are read as text.
#include <windows.h>
#include <oleauto.h>
#include <wbemcli.h>
#include <wbemprov.h>

#include "platform/Handles_win.h"
#include "system/WinPorts_win.h"

namespace vlm::win {
namespace {

// Owns one BSTR copied from a UTF-16 string and frees it on destruction; a failed allocation
// leaves it null, which operator bool reports.
class Bstr {
 public:
  explicit Bstr(const std::u16string& text) : s_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), UINT(text.size()))) {}
  ~Bstr() { SysFreeString(s_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  BSTR s_;
};

// Owns one VARIANT: it starts empty, and VariantClear frees whatever it then holds, such as a BSTR
// or an interface.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &v_; }

 private:
  VARIANT v_;
};

// The property as text, or nothing when it is missing, null or not convertible.
std::optional<std::u16string> PropertyText(IWbemClassObject* object, const std::u16string& name) {
  Variant value;
  // A failed Get, for example an unknown property name, yields nothing.
  if (FAILED(object->Get(reinterpret_cast<LPCWSTR>(name.c_str()), 0, value.get(), nullptr, nullptr))) {
    return std::nullopt;
  }
  VARTYPE type = V_VT(value.get());
  if (type == VT_NULL || type == VT_EMPTY) return std::nullopt;
  Variant text;
  // The conversion goes into a second Variant so both are cleared on their own; a VT_I4 of 42
  // becomes the text 42.
  if (FAILED(VariantChangeType(text.get(), value.get(), 0, VT_BSTR))) return std::nullopt;
  BSTR b = V_BSTR(text.get());
  // COM treats a null BSTR as the empty string, so this yields empty text rather than nothing.
  if (!b) return std::u16string();
  return std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b));
}

class Session final : public WmiSession {
 public:
  // uninitialize records whether Connect started COM on this thread, which makes the session
  // responsible for ending it.
  Session(bool uninitialize, ComRef<IWbemServices> services)
      : uninitialize_(uninitialize), services_(std::move(services)) {}
  ~Session() override {
    // The services are released before CoUninitialize, because no interface may be released after
    // the thread's COM use ends.
    services_.Reset();
    if (uninitialize_) CoUninitialize();
  }

  std::optional<std::vector<WmiObject>> Query(std::u16string_view wql,
                                              const std::vector<std::u16string>& properties) override {
    Bstr language(u"WQL");
    Bstr query{std::u16string(wql)};
    if (!language || !query) return std::nullopt;
    ComRef<IEnumWbemClassObject> results;
    // WBEM_FLAG_RETURN_IMMEDIATELY returns at once; the Next calls below then wait for each
    // object.
    if (FAILED(services_->ExecQuery(language.get(), query.get(), WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                    results.Out())) ||
        !results) {
      return std::nullopt;
    }
    std::vector<WmiObject> objects;
    for (;;) {
      ComRef<IWbemClassObject> object;
      ULONG returned = 0;
      // One object per call, waiting with no timeout.
      HRESULT hr = results->Next(LONG(WBEM_INFINITE), 1, object.Out(), &returned);
      // A failure after some objects keeps the partial result; a failure before any yields
      // nullopt.
      if (FAILED(hr)) return objects.empty() ? std::nullopt : std::optional(std::move(objects));
      // Zero objects returned marks the end of the results.
      if (returned == 0 || !object) break;
      WmiObject values;
      for (const std::u16string& name : properties) {
        // Properties that yield nothing are left out of the map rather than stored as empty text.
        if (auto text = PropertyText(object.get(), name)) values.emplace(name, std::move(*text));
      }
      objects.push_back(std::move(values));
    }
    return objects;
  }

 private:
  bool uninitialize_;
  ComRef<IWbemServices> services_;
};

ComRef<IWbemServices> ConnectCimv2() {
  ComRef<IWbemLocator> locator;
  // The administrative locator is tried first, in process or out of process.
  HRESULT hr = CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IWbemLocator, locator.OutVoid());
  if (FAILED(hr)) {
    // Systems that register only the plain locator (Wine) answer the same queries through it.
    hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IWbemLocator,
                          locator.OutVoid());
  }
  ComRef<IWbemServices> services;
  // An empty services reference tells the caller the connection failed.
  if (FAILED(hr) || !locator) return services;
  Bstr ns(u"root\\cimv2");
  if (!ns) return services;
  // Null user and password connect with the current user's security context.
  if (FAILED(locator->ConnectServer(ns.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Out()))) {
    // Reset drops anything a failed call left behind, so the caller sees a null reference.
    services.Reset();
  }
  return services;
}

class Collector final : public WmiPort {
 public:
  std::unique_ptr<WmiSession> Connect() override {
    // Joins the calling thread to the multithreaded apartment on each Connect.
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // A thread that already has its own COM apartment keeps it; only our own start is undone.
    bool uninitialize = SUCCEEDED(init);
    // S_FALSE, from a thread already in the multithreaded apartment, counts as success and is
    // balanced by CoUninitialize like S_OK; any failure other than RPC_E_CHANGED_MODE ends here.
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) return nullptr;
    ComRef<IWbemServices> services = ConnectCimv2();  // every other reference is gone here
    if (!services) {
      // No Session exists yet to undo the COM start, so the failure path does it here.
      if (uninitialize) CoUninitialize();
      return nullptr;
    }
    // The session takes over both the services and the duty to call CoUninitialize.
    return std::make_unique<Session>(uninitialize, std::move(services));
  }
};

}  // namespace

// One collector for the process; it keeps no state, so each Connect stands alone.
WmiPort& WmiCollector() {
  static Collector collector;
  return collector;
}

}  // namespace vlm::win
