// The test JV-Link COM server (tests/com) registered in this build's Wine prefix as regsvr32 does
// it: the DLL loaded and its DllRegisterServer called. Windows only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <filesystem>

namespace torvane::test {

// True when the server is registered under the control's ProgID.
inline bool RegisterFakeJvLink() {
  HMODULE server =
      LoadLibraryW(std::filesystem::path(TORVANE_FAKE_JVLINK_PATH).make_preferred().c_str());
  if (!server) return false;
  using Register = HRESULT(STDAPICALLTYPE*)();
  auto register_server = reinterpret_cast<Register>(
      reinterpret_cast<void*>(GetProcAddress(server, "DllRegisterServer")));
  return register_server && register_server() == S_OK;
}

}  // namespace torvane::test
#endif
