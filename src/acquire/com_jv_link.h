// The real JV-Link control on Windows, behind the program's JvLink interface.
//
// The control is an ActiveX (COM) object registered as "JVDTLab.JVLink", classically 32-bit, with
// a 64-bit build of the same interface. It is reached through late binding only: the object's
// IDispatch, each operation's DISPID looked up once by name with GetIDsOfNames, arguments passed
// as VARIANTs. No type library, header or wrapper of the service's kit is used, so one source
// serves both bitnesses and any version of the control that keeps the operation names.
//
// The control is apartment-threaded and shows windows of its own (download progress, its
// settings dialog), so it lives on one thread of its own that entered a single-threaded apartment
// and pumps window messages while it waits for work; every call of this class is run there and
// waited for. Records are read with JVGets, which hands over the bytes as the service sent them
// (a SAFEARRAY of bytes, no round trip through Unicode); a control without JVGets is read with
// JVRead, whose BSTR is converted back with code page 932. Every BSTR and SAFEARRAY the calls
// produce is freed. Result codes come back as the control gives them; a failure of COM itself (the
// control not registered, an operation missing, a call refused) is reported as
// jv::kInternalError, and the reason is kept for the log (last_error()).
//
// Only built on Windows.
#pragma once

#ifdef _WIN32

#include <memory>
#include <string>
#include <string_view>

#include "acquire/jv_link.h"

namespace torvane {

inline constexpr std::wstring_view kJvLinkProgId = L"JVDTLab.JVLink";

class ComJvLink final : public JvLink {
 public:
  // Starts the control's thread and creates the control there. When that fails every operation
  // returns jv::kInternalError; ready() and last_error() tell why.
  explicit ComJvLink(std::wstring prog_id = std::wstring(kJvLinkProgId));
  ~ComJvLink() override;
  ComJvLink(const ComJvLink&) = delete;
  ComJvLink& operator=(const ComJvLink&) = delete;

  bool ready() const;
  // The last failure of COM itself (UTF-8), empty when none.
  std::string last_error() const;
  // Whether records are read with JVGets (true) or JVRead.
  bool reads_bytes() const;

  int JVInit(std::string_view sid) override;
  int JVSetUIProperties() override;
  int JVOpen(std::string_view data_spec, std::string_view from_time, int option, int& read_count,
             int& download_count, std::string& last_file_timestamp) override;
  int JVStatus() override;
  int JVRead(std::string& buffer, int& size, std::string& file_name) override;
  int JVRTOpen(std::string_view data_spec, std::string_view key) override;
  void JVCancel() override;
  int JVClose() override;
  int JVMVCheck(std::string_view key) override;
  int JVMVPlay(std::string_view key) override;

 private:
  class Apartment;
  std::unique_ptr<Apartment> apartment_;
};

}  // namespace torvane

#endif  // _WIN32
