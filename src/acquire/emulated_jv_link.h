// A JV-Link that plays the service from a folder: stored data, real-time odds, results and race
// video, on a clock of its own choosing, with errors injected on demand.
//
// The folder's layout is described in docs/service-folder.md. The emulator follows the control's
// conventions of jv_link.h: "RACE" files newer than the from-time (option 2: only records of this
// week's meetings, Tuesday to Monday around the service's today), downloaded file by file as
// JVStatus is polled, read with -1 between files and 0 at the end; "0B30" gives, per odds kind,
// the newest record announced at or before the service's now, its data category set from the
// race's schedule; "0B41" and "0B42" give every O1 or O2 record of the race announced up to the
// service's now, in order and as stored, for races of the last year; "0B12" gives the RA, SE
// and HR records of the day's races whose results are out.
// A file is published at its time stamp: one stamped later than the service's now is not offered.
//
// Settings (the service's clock and download pace) are read from the folder's settings file by
// JVInit and JVSetUIProperties; faults are read afresh by every operation that starts something
// (JVInit, JVSetUIProperties, JVOpen, JVRTOpen, JVMVCheck, JVMVPlay). A missing service folder
// gives -411, invalid settings -211, a malformed part of the folder -421, a malformed stored
// record -403 when it is read, a malformed faults file -401.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/jv_faults.h"
#include "acquire/jv_link.h"
#include "acquire/service_folder.h"
#include "shell/clock.h"
#include "shell/virtual_clock.h"

namespace torvane {

class EmulatedJvLink final : public JvLink {
 public:
  // host_clock: the clock the service runs on unless its settings give a virtual clock (which
  // then measures real time with `steady`, the real steady clock when empty). host_clock must
  // outlive the emulator.
  EmulatedJvLink(std::filesystem::path service_folder, const Clock& host_clock,
                 VirtualClock::SteadySource steady = {});
  ~EmulatedJvLink() override;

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

  // The clock the service runs on: the settings' virtual clock, else the host clock. The program
  // reads its acquisition times from it when it runs against the emulator.
  const Clock& ServiceClock() const;
  // The settings' virtual clock, null when the service runs on the host clock.
  VirtualClock* SettingsClock() { return virtual_clock_.get(); }
  const std::filesystem::path& service_folder() const { return folder_; }

 private:
  // One file of the open cycle.
  struct File {
    std::string name;
    std::vector<std::string> records;
    int download_index = -1;  // order among the files to download; -1: already here
  };
  enum class Cycle { kNone, kStored, kRealtime };

  // Reloads the faults file (false when it is malformed) and counts the operation's call.
  bool ReloadFaults();
  // The code injected into this call of an operation other than JVRead and JVStatus.
  std::optional<int> Injected(std::string_view operation);
  // 0 when the service folder exists and the settings are valid, else the code.
  int ServiceState() const;
  // A real-time open's own duration (SecondsPerOpen): the service's clock moves on meanwhile.
  void SpendOpenTime();
  std::int64_t NowSeconds() const;
  void ApplySettings(const service::ServiceSettings& settings);

  int OpenOdds(std::string_view key);
  // "0B41" (O1) or "0B42" (O2): the race's series of that kind.
  int OpenOddsSeries(std::string_view data_spec, std::string_view key);
  int OpenResults(std::string_view date);
  int DownloadedFiles() const;
  void AdvanceDownload();
  void EndCycle();

  std::filesystem::path folder_;
  const Clock& host_clock_;
  VirtualClock::SteadySource steady_;

  bool initialised_ = false;
  std::optional<service::ServiceSettings> settings_;  // none: the settings file was invalid
  std::unique_ptr<VirtualClock> virtual_clock_;
  std::vector<JvFault> faults_;
  std::map<std::string, int, std::less<>> calls_;  // calls per operation, for faults "at n"
  std::set<std::string> downloaded_;               // stored files fetched in earlier cycles

  Cycle cycle_ = Cycle::kNone;
  std::vector<File> files_;
  int download_count_ = 0;
  int download_steps_ = 0;  // JVStatus calls and waiting reads of the cycle
  int status_calls_ = 0;
  size_t file_ = 0;
  size_t record_ = 0;
  int records_given_ = 0;
  int read_fault_fired_at_ = 0;  // the record number whose one-time read fault has fired
};

}  // namespace torvane
