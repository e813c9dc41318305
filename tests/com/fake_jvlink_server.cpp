// A JV-Link COM server of our own for the Windows tests: an in-process server registered (with
// regsvr32, in a Wine prefix the tests make) under the control's ProgID "JVDTLab.JVLink" with a
// class id of its own. Its object answers through IDispatch only, as the real control's late
// binding does: GetIDsOfNames names the operations, Invoke takes VARIANT arguments in reverse
// order, by-reference arguments receive the outputs (BSTRs, LONGs, and JVGets' SAFEARRAY of
// bytes). Behind it is the emulated service over the folder named by TORVANE_SERVICE_DIR, on the
// system clock unless the folder's service.ini gives its own.
//
// TORVANE_FAKE_JVLINK_NO_JVGETS=1 leaves JVGets out, as older controls lack it, so the adapter's
// JVRead path is tested too.
#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>
#include <olectl.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "acquire/emulated_jv_link.h"
#include "shell/clock.h"

namespace {

// {5E0C7B61-3A0F-4C8B-9C0E-6B1D2A7F4E93}: this fake's class, not the real control's.
constexpr CLSID kFakeClsid = {0x5e0c7b61, 0x3a0f, 0x4c8b, {0x9c, 0x0e, 0x6b, 0x1d, 0x2a, 0x7f, 0x4e, 0x93}};
// Text form of kFakeClsid; the registry keys are built from it, so it must name the same class id
// as the constant above.
constexpr wchar_t kClsidText[] = L"{5E0C7B61-3A0F-4C8B-9C0E-6B1D2A7F4E93}";
// The same ProgID as the real control, so once this server is registered, a client that creates
// the control by ProgID gets this class instead.
constexpr wchar_t kProgId[] = L"JVDTLab.JVLink";

// Set by DllMain on process attach; DllRegisterServer reads this DLL's own path through it for
// InprocServer32.
HMODULE g_module = nullptr;
// Count of live FakeJvLink objects, raised in the constructor and lowered in the destructor;
// DllCanUnloadNow answers S_FALSE while it is above zero.
LONG g_objects = 0;

// DISPIDs run from 1 upward in declaration order; kNames maps names onto them, and Invoke switches
// on them.
enum Operation : DISPID {
  kJVInit = 1, kJVSetUIProperties, kJVOpen, kJVStatus, kJVRead, kJVGets, kJVRTOpen, kJVCancel,
  kJVClose, kJVMVCheck, kJVMVPlay,
};

struct Name {
  const wchar_t* name;
  DISPID id;
};
constexpr Name kNames[] = {
    {L"JVInit", kJVInit},       {L"JVSetUIProperties", kJVSetUIProperties},
    {L"JVOpen", kJVOpen},       {L"JVStatus", kJVStatus},
    {L"JVRead", kJVRead},       {L"JVGets", kJVGets},
    {L"JVRTOpen", kJVRTOpen},   {L"JVCancel", kJVCancel},
    {L"JVClose", kJVClose},     {L"JVMVCheck", kJVMVCheck},
    {L"JVMVPlay", kJVMVPlay},
};

// Read again on every GetIDsOfNames, so the environment at lookup time decides whether JVGets
// exists.
bool WithoutJvGets() {
  const char* value = std::getenv("TORVANE_FAKE_JVLINK_NO_JVGETS");
  return value && std::string_view(value) == "1";
}

// Converts UTF-16 text to code page 932 in two passes: the first call sizes the output and the
// second fills it. A null or zero-length input, or a failed conversion (n <= 0), gives an empty
// string.
std::string Cp932(const wchar_t* text, UINT length) {
  if (!text || length == 0) return {};
  const int n = WideCharToMultiByte(932, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(932, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

// Converts CP932 bytes back to a BSTR the same way. Empty input gives an allocated zero-length
// BSTR, not a null one. The BSTR belongs to whoever stores it.
BSTR NewBstr(std::string_view cp932) {
  if (cp932.empty()) return SysAllocStringLen(L"", 0);
  const int n = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n > 0 ? n : 0));
  if (n > 0) MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), out, n);
  return out;
}

// Argument i (in the operation's order) of an Invoke.
const VARIANT* Argument(const DISPPARAMS* params, UINT i) {
  // DISPPARAMS hold arguments last-first, so the operation's argument i sits at cArgs - 1 - i;
  // with six arguments, argument 0 is rgvarg[5]. An index past the count gives null, and the
  // callers turn that into a type mismatch.
  if (!params || i >= params->cArgs) return nullptr;
  return &params->rgvarg[params->cArgs - 1 - i];
}

// Takes a BSTR either by value or by reference; any other type fails.
bool InString(const DISPPARAMS* params, UINT i, std::string& out) {
  const VARIANT* v = Argument(params, i);
  if (!v) return false;
  if (v->vt == VT_BSTR) out = Cp932(v->bstrVal, SysStringLen(v->bstrVal));
  else if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal)
    out = Cp932(*v->pbstrVal, SysStringLen(*v->pbstrVal));
  else return false;
  return true;
}

// Takes a LONG by value or by reference, and widens a 16-bit VT_I2; any other type fails.
bool InLong(const DISPPARAMS* params, UINT i, LONG& out) {
  const VARIANT* v = Argument(params, i);
  if (!v) return false;
  if (v->vt == VT_I4) out = v->lVal;
  else if (v->vt == (VT_BYREF | VT_I4) && v->plVal) out = *v->plVal;
  else if (v->vt == VT_I2) out = v->iVal;
  else return false;
  return true;
}

// Only a by-reference LONG qualifies, because the pointer is used as the caller's output slot.
LONG* RefLong(const DISPPARAMS* params, UINT i) {
  const VARIANT* v = Argument(params, i);
  return v && v->vt == (VT_BYREF | VT_I4) ? v->plVal : nullptr;
}

// Frees the caller's previous BSTR before storing the new one, so the output slot is replaced
// rather than leaked.
bool SetRefString(const DISPPARAMS* params, UINT i, std::string_view cp932) {
  const VARIANT* v = Argument(params, i);
  if (!v || v->vt != (VT_BYREF | VT_BSTR) || !v->pbstrVal) return false;
  SysFreeString(*v->pbstrVal);
  *v->pbstrVal = NewBstr(cp932);
  return true;
}

// Destroys any array already in the caller's slot, then stores a zero-based byte vector of exactly
// the data's size; empty data gives a zero-length array.
bool SetRefBytes(const DISPPARAMS* params, UINT i, std::string_view bytes) {
  const VARIANT* v = Argument(params, i);
  if (!v || v->vt != (VT_BYREF | VT_ARRAY | VT_UI1) || !v->pparray) return false;
  if (*v->pparray) SafeArrayDestroy(*v->pparray);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return false;
  void* data = nullptr;
  if (!bytes.empty() && SUCCEEDED(SafeArrayAccessData(array, &data))) {
    std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
  }
  *v->pparray = array;
  return true;
}

// Each object owns its own emulated JV-Link over the folder in TORVANE_SERVICE_DIR, or over an
// empty path when the variable is unset. A reference count starting at 1 keeps the object alive
// until its last Release.
class FakeJvLink final : public IDispatch {
 public:
  FakeJvLink() {
    InterlockedIncrement(&g_objects);
    const char* folder = std::getenv("TORVANE_SERVICE_DIR");
    // clock_ is a member and is therefore constructed before this body runs, so it can be handed
    // to the emulated link here.
    link_ = std::make_unique<torvane::EmulatedJvLink>(folder ? folder : "", clock_);
  }
  ~FakeJvLink() { InterlockedDecrement(&g_objects); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // Deletes the object when the count reaches zero; the returned count is the local copy, so
    // nothing is read from the deleted object.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  // No type information is offered, so clients must go through GetIDsOfNames and Invoke, as with
  // late binding.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  // Matches names case-insensitively. Every known name still gets its id, but the call returns
  // DISP_E_UNKNOWNNAME if any name is unknown. When JVGets is switched off, it is reported as
  // unknown.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (const Name& n : kNames)
        if (_wcsicmp(names[i], n.name) == 0 && !(n.id == kJVGets && WithoutJvGets())) ids[i] = n.id;
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT* bad_argument) override {
    // Only method calls are served; property gets and puts are rejected.
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (bad_argument) *bad_argument = 0;
    LONG rc = 0;
    std::string a, b;
    LONG n = 0;
    switch (id) {
      case kJVInit:
        if (!InString(params, 0, a)) return DISP_E_TYPEMISMATCH;
        rc = link_->JVInit(a);
        break;
      case kJVSetUIProperties:
        rc = link_->JVSetUIProperties();
        break;
      // Argument layout: 0 and 1 are strings, 2 is a LONG, 3 and 4 are by-reference counts, and 5
      // is the by-reference stamp. The count slots are checked before the emulated link is called.
      case kJVOpen: {
        LONG* reads = RefLong(params, 3);
        LONG* downloads = RefLong(params, 4);
        if (!InString(params, 0, a) || !InString(params, 1, b) || !InLong(params, 2, n) ||
            !reads || !downloads)
          return DISP_E_TYPEMISMATCH;
        int read_count = 0, download_count = 0;
        std::string stamp;
        rc = link_->JVOpen(a, b, n, read_count, download_count, stamp);
        *reads = read_count;
        *downloads = download_count;
        if (!SetRefString(params, 5, stamp)) return DISP_E_TYPEMISMATCH;
        break;
      }
      case kJVStatus:
        rc = link_->JVStatus();
        break;
      case kJVRead:
      // JVRead and JVGets share one path. Argument 1 carries the buffer size in and, only when rc
      // > 0, the read size out. Argument 0 receives the record, as a byte SAFEARRAY for JVGets or
      // as a BSTR for JVRead, and is empty when rc <= 0. Argument 2 receives the file name.
      case kJVGets: {
        if (!InLong(params, 1, n)) return DISP_E_TYPEMISMATCH;
        std::string buffer, file;
        int size = n;
        rc = link_->JVRead(buffer, size, file);
        const bool stored = id == kJVGets ? SetRefBytes(params, 0, rc > 0 ? buffer : "")
                                          : SetRefString(params, 0, rc > 0 ? buffer : "");
        if (!stored || !SetRefString(params, 2, file)) return DISP_E_TYPEMISMATCH;
        if (LONG* size_out = RefLong(params, 1); size_out && rc > 0) *size_out = size;
        break;
      }
      case kJVRTOpen:
        if (!InString(params, 0, a) || !InString(params, 1, b)) return DISP_E_TYPEMISMATCH;
        rc = link_->JVRTOpen(a, b);
        break;
      case kJVCancel:
        link_->JVCancel();
        break;
      case kJVClose:
        rc = link_->JVClose();
        break;
      case kJVMVCheck:
        if (!InString(params, 0, a)) return DISP_E_TYPEMISMATCH;
        rc = link_->JVMVCheck(a);
        break;
      case kJVMVPlay:
        if (!InString(params, 0, a)) return DISP_E_TYPEMISMATCH;
        rc = link_->JVMVPlay(a);
        break;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // Every operation except JVCancel returns its code as VT_I4; JVCancel's result stays VT_EMPTY
    // after VariantInit.
    if (result) {
      VariantInit(result);
      if (id != kJVCancel) {
        result->vt = VT_I4;
        result->lVal = rc;
      }
    }
    return S_OK;
  }

 private:
  LONG refs_ = 1;
  torvane::SystemClock clock_;
  std::unique_ptr<torvane::EmulatedJvLink> link_;
};

// A single static factory: AddRef and Release return fixed numbers and count nothing, so
// QueryInterface hands out the pointer without taking a reference.
class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // The new object starts with one reference. QueryInterface adds one for the caller, and
    // Release drops the initial one, so a failed QueryInterface deletes the object and a
    // successful one leaves the caller holding the only reference.
    FakeJvLink* object = new FakeJvLink();
    const HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

// Creates or opens the key and writes a REG_SZ value whose byte size includes the terminating
// null; a 5-character value is written as 12 bytes.
bool SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return rc == ERROR_SUCCESS;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (clsid != kFakeClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, out);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

// A length equal to MAX_PATH means the path was truncated, so registration is refused rather than
// writing a wrong path.
HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return SELFREG_E_CLASS;
  const std::wstring clsid_key = std::wstring(L"CLSID\\") + kClsidText;
  // Writes the ProgID-to-CLSID link, the class name, the link back to the ProgID, the DLL path and
  // apartment threading. Because the writes are chained with &&, they stop at the first failure,
  // which can leave the earlier keys in place.
  const bool ok = SetValue(HKEY_CLASSES_ROOT, std::wstring(kProgId) + L"\\CLSID", nullptr, kClsidText) &&
                  SetValue(HKEY_CLASSES_ROOT, clsid_key, nullptr, L"JV-Link (test server)") &&
                  SetValue(HKEY_CLASSES_ROOT, clsid_key + L"\\ProgID", nullptr, kProgId) &&
                  SetValue(HKEY_CLASSES_ROOT, clsid_key + L"\\InprocServer32", nullptr, path) &&
                  SetValue(HKEY_CLASSES_ROOT, clsid_key + L"\\InprocServer32", L"ThreadingModel",
                           L"Apartment");
  return ok ? S_OK : SELFREG_E_CLASS;
}

// Removes both registry trees, ignores the results, and always reports success.
HRESULT STDAPICALLTYPE DllUnregisterServer() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + kClsidText).c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
  return S_OK;
}

}  // extern "C"
