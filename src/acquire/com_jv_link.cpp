/*
 * Runs the JV-Link control on a COM thread of its own and carries each JvLink call over to it.
 * Apartment starts a thread that enters a single-threaded apartment, creates the control by
 * ProgID, then waits for either its wake event or window messages. Run queues a closure, signals
 * the event and blocks until the closure has run there. The operation methods build their Bstr,
 * ByteArray and VARIANT arguments inside the closure, so these are made and freed on that thread,
 * call Invoke by name, and copy results out after Run returns. Text goes out widened from CP932
 * and comes back narrowed to CP932, while JVGets records keep their bytes.
 */
#include "acquire/com_jv_link.h"

#ifdef _WIN32

#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace torvane {
namespace {

// The code page of every conversion between the control's UTF-16 strings and the program's bytes;
// UTF-8 is used only for the texts kept in `error`.
constexpr UINT kCodePage932 = 932;

// Two passes: the first call only measures the UTF-16 length and the second fills the buffer. A
// failed measurement (n of 0) gives an empty string, not an error.
std::wstring Wide(std::string_view cp932) {
  if (cp932.empty()) return {};
  const int n = MultiByteToWideChar(kCodePage932, 0, cp932.data(), static_cast<int>(cp932.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(kCodePage932, 0, cp932.data(), static_cast<int>(cp932.size()), out.data(),
                        n);
  return out;
}

// Converts exactly `length` UTF-16 units, so a string with embedded nulls is converted whole. It
// uses the same measure-then-fill scheme as Wide and gives empty on null, zero length or failure.
std::string Narrow(const wchar_t* text, UINT length) {
  if (!text || length == 0) return {};
  const int n = WideCharToMultiByte(kCodePage932, 0, text, static_cast<int>(length), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(kCodePage932, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
  return out;
}

// A null BSTR is the empty string; SysStringLen gives the BSTR's stored length instead of
// searching for a terminator.
std::string Narrow(BSTR text) { return text ? Narrow(text, SysStringLen(text)) : std::string(); }

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

// Eight uppercase hex digits, e.g. 0x80004002 gives "0x80004002"; the 16-byte buffer holds those
// 10 characters and the terminator.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// A BSTR owned for the length of a call.
class Bstr {
 public:
  Bstr() = default;
  // SysAllocStringLen copies the text with its explicit length, so the view need not end in a
  // null.
  explicit Bstr(std::wstring_view text)
      : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  // SysFreeString accepts null, so a Bstr that never held a string is destroyed without effect.
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return value_; }
  // Frees any string held before handing out the slot, so a callee writing a new BSTR there cannot
  // leak the old one; the destructor frees whatever the callee left.
  BSTR* out() {
    SysFreeString(value_);
    value_ = nullptr;
    return &value_;
  }

 private:
  BSTR value_ = nullptr;
};

// A SAFEARRAY of bytes handed back by reference, destroyed with its owner.
class ByteArray {
 public:
  ~ByteArray() {
    if (value_) SafeArrayDestroy(value_);
  }
  SAFEARRAY** out() { return &value_; }
  // The first `count` bytes (fewer when the array is shorter).
  std::string Bytes(long count) const {
    // Only a one-dimensional array is read; a null array, another shape or a count of zero or less
    // gives no bytes.
    if (!value_ || count <= 0 || SafeArrayGetDim(value_) != 1) return {};
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(value_, 1, &lower);
    SafeArrayGetUBound(value_, 1, &upper);
    // Element count from the bounds, e.g. bounds 0..109 give 110; an empty array has upper one
    // below lower, so size 0.
    const long size = upper - lower + 1;
    void* data = nullptr;
    if (size <= 0 || FAILED(SafeArrayAccessData(value_, &data))) return {};
    // Copies min(count, size) bytes while the data is locked, e.g. count 120 against a 110-byte
    // array copies 110.
    std::string bytes(static_cast<const char*>(data),
                      static_cast<size_t>(count < size ? count : size));
    SafeArrayUnaccessData(value_);
    return bytes;
  }

 private:
  SAFEARRAY* value_ = nullptr;
};

// The VARIANT borrows the BSTR without owning it, so it must not be cleared and `text` must
// outlive the call.
VARIANT InString(const Bstr& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text.get();  // owned by `text`
  return v;
}

VARIANT InLong(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// By-reference VARIANTs let the control write its results straight into the caller's LONG, BSTR
// slot or SAFEARRAY slot.
VARIANT RefLong(LONG* value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_I4;
  v.plVal = value;
  return v;
}

// text.out() empties `text` first, so the string the control returns lands in a slot that `text`
// then owns and frees.
VARIANT RefString(Bstr& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_BSTR;
  v.pbstrVal = text.out();
  return v;
}

VARIANT RefBytes(ByteArray& bytes) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_ARRAY | VT_UI1;
  v.pparray = bytes.out();
  return v;
}

}  // namespace

// The control's thread: a single-threaded apartment pumping window messages, running the calls
// handed to it one at a time.
class ComJvLink::Apartment {
 public:
  // The event is auto-reset. The empty Run blocks until the thread has entered COM and tried
  // Create, since the queue is drained only after those steps; `control_` and `error` are
  // therefore settled when the constructor returns.
  explicit Apartment(std::wstring prog_id) : prog_id_(std::move(prog_id)) {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread_ = std::thread([this] { Main(); });
    Run([] {});  // returns once the control was created (or failed to be)
  }

  // The stop flag is set through the queue so it is written on the apartment's thread; the loop
  // then releases the control and leaves COM before join returns.
  ~Apartment() {
    Run([this] { stopping_ = true; });
    thread_.join();
    CloseHandle(wake_);
  }

  // Runs `task` on the apartment's thread and waits for it.
  void Run(const std::function<void()>& task) {
    // Call lives on the caller's stack and the queued lambda holds it by reference, which holds up
    // only because Run does not return before `done` is set.
    struct Call {
      const std::function<void()>* task;
      bool done = false;
    } call{&task};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back([&call, this] {
        (*call.task)();
        // `done` is set under the mutex the waiter uses, so the notification cannot fall between
        // the waiter's check and its wait.
        std::lock_guard<std::mutex> done_lock(mutex_);
        call.done = true;
        done_.notify_all();
      });
    }
    // The task is queued before the event is set, so the wakened thread finds it when it drains
    // the queue.
    SetEvent(wake_);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return call.done; });
  }

  // On the apartment's thread only.
  IDispatch* control() const { return control_; }
  bool has(const wchar_t* name) { return Id(name) != DISPID_UNKNOWN; }
  std::string error;  // the last failure of COM (UTF-8)

  // Invokes operation `name` with `args` in the operation's order; the result as a LONG (0 when
  // it has none). A failure of COM is kept in `error` and gives jv::kInternalError.
  LONG Invoke(const wchar_t* name, std::vector<VARIANT> args) {
    // With no control (creation failed) every operation gives kInternalError and `error` keeps the
    // creation failure.
    if (!control_) return jv::kInternalError;
    const DISPID id = Id(name);
    if (id == DISPID_UNKNOWN) {
      error = "JV-Link has no operation " + Utf8(name);
      return jv::kInternalError;
    }
    // IDispatch takes positional arguments last-first, so {a, b, c} is passed as c, b, a.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                      static_cast<UINT>(reversed.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT bad_argument = 0;
    const HRESULT hr = control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                        &params, &result, &exception, &bad_argument);
    // Invoke may fill the EXCEPINFO strings; they are freed whether or not the call failed, and
    // the null ones are ignored.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    if (FAILED(hr)) {
      error = Utf8(name) + " failed: " + Hex(hr);
      // For these two HRESULTs bad_argument indexes the reversed array, so 0 names the last
      // element of `args`.
      if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND)
        error += " (argument " + std::to_string(bad_argument) + ")";
      VariantClear(&result);
      return jv::kInternalError;
    }
    LONG value = 0;
    // The result is coerced in place to a 32-bit integer; an empty result or one that cannot be
    // coerced gives 0.
    if (result.vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&result, &result, 0, VT_I4)))
      value = result.lVal;
    VariantClear(&result);
    return value;
  }

 private:
  // Each name is asked of the control once; names it lacks are cached as DISPID_UNKNOWN too, so
  // later calls fail without asking again.
  DISPID Id(const wchar_t* name) {
    if (auto it = ids_.find(name); it != ids_.end()) return it->second;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (!control_ || FAILED(control_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
      id = DISPID_UNKNOWN;
    ids_.emplace(name, id);
    return id;
  }

  // Both in-process and local servers are accepted; a failed ProgID lookup or creation leaves
  // `control_` null and the reason in `error`.
  void Create() {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(prog_id_.c_str(), &clsid);
    if (FAILED(hr)) {
      error = "JV-Link (" + Utf8(prog_id_) + ") is not installed for this program's bitness: " +
              Hex(hr);
      return;
    }
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                          IID_IDispatch, reinterpret_cast<void**>(&control_));
    if (FAILED(hr)) {
      control_ = nullptr;
      error = "JV-Link could not be created: " + Hex(hr);
    }
  }

  // MWMO_INPUTAVAILABLE makes the wait return for messages already queued, not only for ones
  // arriving after it starts.
  void Main() {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) error = "COM could not be initialised: " + Hex(init);
    else Create();
    while (!stopping_) {
      const DWORD wait =
          MsgWaitForMultipleObjectsEx(1, &wake_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      // The event fired: queued work runs and the loop waits again, checking the stop flag the
      // work may have set.
      if (wait == WAIT_OBJECT_0) {
        RunQueued();
        continue;
      }
      MSG message;
      // Any other wake means window messages, such as those of the control's own windows; all are
      // dispatched, then the queue is drained as well.
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      RunQueued();
    }
    // The control is released and COM left on the thread that created them; CoUninitialize
    // balances only a successful CoInitializeEx.
    if (control_) control_->Release();
    control_ = nullptr;
    if (SUCCEEDED(init)) CoUninitialize();
  }

  // Each task is taken under the lock but run outside it, because its completion step takes the
  // same mutex; tasks run in queue order.
  void RunQueued() {
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  std::wstring prog_id_;
  HANDLE wake_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;  // set and read on the apartment's thread
  // The reference from CoCreateInstance, used and released only on the apartment's thread.
  IDispatch* control_ = nullptr;
  std::map<std::wstring, DISPID> ids_;
};

ComJvLink::ComJvLink(std::wstring prog_id)
    : apartment_(std::make_unique<Apartment>(std::move(prog_id))) {}

ComJvLink::~ComJvLink() = default;

bool ComJvLink::ready() const {
  bool ready = false;
  apartment_->Run([&] { ready = apartment_->control() != nullptr; });
  return ready;
}

std::string ComJvLink::last_error() const {
  std::string error;
  apartment_->Run([&] { error = apartment_->error; });
  return error;
}

bool ComJvLink::reads_bytes() const {
  bool bytes = false;
  apartment_->Run([&] { bytes = apartment_->has(L"JVGets"); });
  return bytes;
}

int ComJvLink::JVInit(std::string_view sid) {
  LONG rc = 0;
  apartment_->Run([&] {
    Bstr sid_text(Wide(sid));
    rc = apartment_->Invoke(L"JVInit", {InString(sid_text)});
  });
  return rc;
}

int ComJvLink::JVSetUIProperties() {
  LONG rc = 0;
  apartment_->Run([&] { rc = apartment_->Invoke(L"JVSetUIProperties", {}); });
  return rc;
}

// The out values go into locals filled on the apartment's thread and reach the caller's references
// only after Run returns.
int ComJvLink::JVOpen(std::string_view data_spec, std::string_view from_time, int option,
                      int& read_count, int& download_count, std::string& last_file_timestamp) {
  LONG rc = 0;
  LONG reads = 0, downloads = 0;
  std::string stamp;
  apartment_->Run([&] {
    Bstr spec(Wide(data_spec)), from(Wide(from_time)), last;
    rc = apartment_->Invoke(L"JVOpen", {InString(spec), InString(from), InLong(option),
                                        RefLong(&reads), RefLong(&downloads), RefString(last)});
    stamp = Narrow(last.get());
  });
  read_count = reads;
  download_count = downloads;
  last_file_timestamp = stamp;
  return rc;
}

int ComJvLink::JVStatus() {
  LONG rc = 0;
  apartment_->Run([&] { rc = apartment_->Invoke(L"JVStatus", {}); });
  return rc;
}

// `length` starts at the caller's size, but the record follows the return code: a positive rc is
// its length, while zero or a negative code leaves the buffer empty and size unchanged.
int ComJvLink::JVRead(std::string& buffer, int& size, std::string& file_name) {
  LONG rc = 0;
  LONG length = size;
  std::string record, name;
  apartment_->Run([&] {
    Bstr file;
    if (apartment_->has(L"JVGets")) {
      ByteArray bytes;
      rc = apartment_->Invoke(L"JVGets", {RefBytes(bytes), RefLong(&length), RefString(file)});
      // rc bounds the copy, e.g. rc 555 copies at most 555 bytes of the array.
      if (rc > 0) record = bytes.Bytes(rc);
    } else {
      Bstr text;
      rc = apartment_->Invoke(L"JVRead", {RefString(text), RefLong(&length), RefString(file)});
      // JVRead's BSTR is narrowed whole to CP932; rc is only checked for being positive.
      if (rc > 0) record = Narrow(text.get());
    }
    name = Narrow(file.get());
  });
  buffer = std::move(record);
  file_name = std::move(name);
  // size reports the bytes actually stored, e.g. an array shorter than rc gives its own length.
  size = rc > 0 ? static_cast<int>(buffer.size()) : size;
  return rc;
}

int ComJvLink::JVRTOpen(std::string_view data_spec, std::string_view key) {
  LONG rc = 0;
  apartment_->Run([&] {
    Bstr spec(Wide(data_spec)), key_text(Wide(key));
    rc = apartment_->Invoke(L"JVRTOpen", {InString(spec), InString(key_text)});
  });
  return rc;
}

// The result code is dropped; a COM failure is still recorded for last_error().
void ComJvLink::JVCancel() {
  apartment_->Run([&] { apartment_->Invoke(L"JVCancel", {}); });
}

int ComJvLink::JVClose() {
  LONG rc = 0;
  apartment_->Run([&] { rc = apartment_->Invoke(L"JVClose", {}); });
  return rc;
}

int ComJvLink::JVMVCheck(std::string_view key) {
  LONG rc = 0;
  apartment_->Run([&] {
    Bstr key_text(Wide(key));
    rc = apartment_->Invoke(L"JVMVCheck", {InString(key_text)});
  });
  return rc;
}

int ComJvLink::JVMVPlay(std::string_view key) {
  LONG rc = 0;
  apartment_->Run([&] {
    Bstr key_text(Wide(key));
    rc = apartment_->Invoke(L"JVMVPlay", {InString(key_text)});
  });
  return rc;
}

}  // namespace torvane

#endif  // _WIN32
