// The JV-Link client control as the program sees it: its ten operations and their result codes.
//
// Every window talks to the service only through this interface; one class wraps the Windows
// control and another (EmulatedJvLink) plays the service from a folder. Texts in and out are
// CP932 bytes. Results follow the control's conventions: 0 is success, negative codes are the ones
// JvResultText explains (acquire/jv_result_text.h), and a few operations give counts or sizes.
//
// A cycle is JVOpen or JVRTOpen, then (after JVOpen with a download count above 0) JVStatus until
// it reaches the download count, then JVRead until 0 or an error, then JVClose. JVClose follows
// every open, also after an error; one cycle runs at a time.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace torvane {

// Result codes the program and the emulated service use (the operation decides the meaning of
// the codes -1 to -3).
namespace jv {
inline constexpr int kOk = 0;

inline constexpr int kNoNewerData = -1;    // JVOpen: nothing newer than the from-time
inline constexpr int kNoData = -1;         // JVRTOpen, JVMVPlay: nothing to deliver
inline constexpr int kReadEnd = 0;         // JVRead: every file read
inline constexpr int kFileSwitch = -1;     // JVRead: the next file begins
inline constexpr int kReadNotYet = -2;     // JVRead: nothing yet, call again
inline constexpr int kReadDownloading = -3;  // JVRead: the file is still downloading
inline constexpr int kNoVideo = 0;         // JVMVCheck
inline constexpr int kVideoExists = 1;     // JVMVCheck

inline constexpr int kSettingsInvalid = -100;  // JVSetUIProperties
inline constexpr int kSidMissing = -101;       // JVInit
inline constexpr int kSidTooLong = -102;       // JVInit: 64 bytes or more
inline constexpr int kSidLeadingBlank = -103;  // JVInit
inline constexpr int kBadDataSpec = -111;
inline constexpr int kBadFromTime = -112;
inline constexpr int kBadKey = -114;
inline constexpr int kBadOption = -115;
inline constexpr int kNotInitialised = -201;
inline constexpr int kAlreadyOpen = -202;
inline constexpr int kNotOpened = -203;
inline constexpr int kSettingsBroken = -211;   // the control's stored settings are invalid
inline constexpr int kInternalError = -401;
inline constexpr int kFileSizeBad = -402;
inline constexpr int kFileBodyBad = -403;
inline constexpr int kServerNotFound = -411;
inline constexpr int kServerBadResponse = -421;
inline constexpr int kDownloadFailed = -502;
inline constexpr int kFileNotFound = -503;
inline constexpr int kMaintenance = -504;

// The read size callers preset once per cycle.
inline constexpr int kReadBufferSize = 60000;

// The software identifier JVInit is given.
inline constexpr std::string_view kSoftwareId = "RE731902/VE580617/TorvaneJDL/Version.1.32";
}  // namespace jv

class JvLink {
 public:
  virtual ~JvLink();

  // Once, before anything else. sid: the software identifier. 0 = ready.
  virtual int JVInit(std::string_view sid) = 0;

  // The control's own settings (a dialog on Windows). 0 = done.
  virtual int JVSetUIProperties() = 0;

  // Opens stored data. data_spec "RACE"; from_time yyyymmddhhnnss (14 digits); option 1 (normal
  // data) or 2 (this week's meetings). Out: the number of files to read, the number of those that
  // must be downloaded first, and the time stamp of the newest file (yyyymmddhhnnss).
  // 0 = opened; -1 = nothing newer; other negative = error.
  virtual int JVOpen(std::string_view data_spec, std::string_view from_time, int option,
                     int& read_count, int& download_count, std::string& last_file_timestamp) = 0;

  // Files downloaded so far in this cycle (0 .. download count); negative = error.
  virtual int JVStatus() = 0;

  // The next record of the cycle. buffer: out, one record ending in CR LF (CP932). size: in, the
  // size the caller preset (jv::kReadBufferSize); out, the record's length. file_name: out, the
  // name of the file the record comes from.
  // > 0: the record's length; 0 = all read; -1 = next file begins; -2, -3 = nothing yet, call
  // again; below -3 = error.
  virtual int JVRead(std::string& buffer, int& size, std::string& file_name) = 0;

  // Opens real-time data: "0B30" with a 16-character race key (odds records O1-O5 of the race),
  // "0B41" and "0B42" with a race key (the race's time series: every O1, or O2, record announced
  // so far, oldest first; none for a race more than a year old), "0B12" with a date yyyymmdd
  // (RA, SE and HR records of that day's races with results).
  // 0 = opened; other = error (-1: nothing to deliver).
  virtual int JVRTOpen(std::string_view data_spec, std::string_view key) = 0;

  // Ends a running download.
  virtual void JVCancel() = 0;

  // Ends the cycle. 0 = closed.
  virtual int JVClose() = 0;

  // key: year, month-day, track code, race number (12 characters). 1 = a video exists; 0 = none;
  // negative = error.
  virtual int JVMVCheck(std::string_view key) = 0;

  // Plays the race's video (the same key as JVMVCheck). 0 = playing.
  virtual int JVMVPlay(std::string_view key) = 0;
};

// Reads an opened cycle to its end: each record to `each_record`, `at_file_switch` when the next
// file begins, `between_reads` (may be empty) before every JVRead. A file still downloading (-3)
// is read again. Returns 0 at the end, or the JVRead error that stopped it.
int ReadToEnd(JvLink& link, const std::function<void(std::string_view)>& each_record,
              const std::function<void()>& at_file_switch = {},
              const std::function<void()>& between_reads = {});

}  // namespace torvane
