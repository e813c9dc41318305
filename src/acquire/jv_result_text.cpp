// JV-Link result messages: the system's whole vocabulary of JV-Link result codes, per operation,
// also for operations that no command calls. Several messages exist in two or three wordings
// (the open, read and movie families of operations word them differently); each operation's table
// names the wording it uses.
#include "acquire/jv_result_text.h"

#include <array>
#include <span>

#include "racing/cp932.h"

namespace torvane {
namespace {

// Keys of the message wordings. Each key indexes the texts array in MessageOf, so kNoMsg must stay
// first at 0 and kMsgCount must stay last; both the array size and the static_assert depend on
// them.
enum Msg : unsigned char {
  // Index 0, which has no entry in kMessageTexts and appears in no code table.
  kNoMsg,
  kOk,
  kNoNewerData,
  kSetupCancelled,
  kBadDataspec,
  kBadFromdate,
  kBadKey,
  kBadOption,
  kBadDataspecOption,
  kBadFilepath,
  kNotInitialised,
  kNotInitialisedRead,
  kNotInitialisedMovie,
  kStillOpen,
  kNotOpened,
  kMovieNotOpened,
  kBadRegistry,
  kBadRegistryMovie,
  kAuthFailed,
  kKeyExpired,
  kKeyExpiredMovie,
  kNoServiceKey,
  kNoServiceKeyMovie,
  kViewerAuthFailed,
  kInternalError,
  kInternalErrorMovie,
  kHttp404,
  kHttp403,
  kHttpOther,
  kBadResponse,
  kServerInternal,
  kHttp404Movie,
  kHttp403Movie,
  kHttpOtherMovie,
  kBadResponseMovie,
  kServerInternalMovie,
  kCdRomInvalid,
  kMaintenance,
  kMaintenanceMovie,
  kNoData,
  kEndOfFiles,
  kFileSwitched,
  kFileDownloading,
  kDataDownloading,
  kBadFileSize,
  kBadFileContent,
  kDownloadFailedStatus,
  kDownloadFailed,
  kFileNotFound,
  kTempFileNotFound,
  kNoSid,
  kSidTooLong,
  kBadSid,
  kSetFailed,
  kKeyAlreadySet,
  kSetFailedMovie,
  kBadMovieType,
  kBadKeyMovie,
  kBadSearchKey,
  kBadFilepathMovie,
  kMovieNone,
  kMoviePresent,
  // Not a message but the number of keys, which is 62 here; it sizes the array in MessageOf.
  kMsgCount
};

// Pairs a key with its UTF-8 text. The order of kMessageTexts does not matter, because MessageOf
// places each text by its key.
struct MessageText {
  Msg key;
  const char* utf8;
};

// One entry per key from kOk to kMoviePresent. Adding a key to Msg without a text here breaks the
// count check below.
constexpr MessageText kMessageTexts[] = {
    {kOk, "正常に実行されました。"},
    {kNoNewerData, " 取得済みデータより最新のデータがありません。"},
    {kSetupCancelled, "セットアップダイアログでキャンセルが押されました。"},
    {kBadDataspec, "dataspec パラメータが不正です。"},
    {kBadFromdate, "fromdate パラメータが不正です。"},
    {kBadKey, "key パラメータが不正です。"},
    {kBadOption, "option パラメータが不正です。"},
    {kBadDataspecOption, "dataspec とoption の組み合わせが不正です。"},
    {kBadFilepath, "filepath パラメータが不正です。"},
    {kNotInitialised, "JVInit が行なわれていません。"},
    {kNotInitialisedRead, "JVInitが行なわれていません。"},
    {kNotInitialisedMovie, "JVInitが行われていません。"},
    {kStillOpen,
     "前回のJVOpen/JVRTOpen/JVMVOpen に対してJVClose が呼ばれていません。（オープン中）"},
    {kNotOpened, "JVOpenが行なわれていません。"},
    {kMovieNotOpened, "JVMVOpenが行なわれていません。"},
    {kBadRegistry, "レジストリ内容が不正（レジストリ内容が不正に変更された）です。"},
    {kBadRegistryMovie, "レジストリ内容が不正です。"},
    {kAuthFailed, "認証エラーが発生しました。"},
    {kKeyExpired, "サービスキーの有効期限切れです。"},
    {kKeyExpiredMovie, "サービスキーの期限切れです。"},
    {kNoServiceKey, "サービスキーが設定されていません。（サービスキーが空値）"},
    {kNoServiceKeyMovie, "サービスキーが設定されていません。"},
    {kViewerAuthFailed, "JRAレーシングビュアー連携機能認証エラーが発生しました。"},
    {kInternalError, "JV- Link 内部エラーが発生しました。"},
    {kInternalErrorMovie, "JV-Link内部エラーが発生しました。"},
    {kHttp404, "サーバーエラー（HTTP ステータス404 NotFount ）が発生しました。"},
    {kHttp403, "サーバーエラー（HTTP ステータス403 Forbidden ）が発生しました。"},
    {kHttpOther, "サーバーエラー（HTTP ステータス200,403,404 以外）が発生しました。"},
    {kBadResponse, "サーバーエラー（サーバーの応答が不正）が発生しました。"},
    {kServerInternal, "サーバーエラー（サーバーアプリケーション内部エラー）が発生しました。"},
    {kHttp404Movie, "サーバーエラー(HTTPステータス404NotFound)が発生しました。"},
    {kHttp403Movie, "サーバーエラー(HTTPステータス403Forbidden)が発生しました。"},
    {kHttpOtherMovie, "サーバーエラー(HTTPステータス200,403,404以外)が発生しました。"},
    {kBadResponseMovie, "サーバーエラー(サーバーの応答が不正)が発生しました。"},
    {kServerInternalMovie, "サーバーエラー(サーバーアプリケーション内部エラー)が発生しました。"},
    {kCdRomInvalid, "セットアップ処理においてＣＤ －ＲＯＭ が無効です。"},
    {kMaintenance, "サーバーがメンテナンス中です。"},
    {kMaintenanceMovie, "サーバーメンテナンス中です。"},
    {kNoData, "該当データがありません。"},
    {kEndOfFiles, "全ファイルの読み込みが終了しました。（ＥＯＦ ）"},
    {kFileSwitched, "ファイルが切り替わりました。"},
    {kFileDownloading, "ファイルダウンロード中"},
    {kDataDownloading, "データダウンロード中"},
    {kBadFileSize, "ダウンロードしたファイルサイズが異常です。"},
    {kBadFileContent, "ダウンロードしたファイル内容が異常です。"},
    {kDownloadFailedStatus, "ダウンロードに失敗しました。（通信エラーやディスクエラーなど）"},
    {kDownloadFailed, "ダウンロードに失敗しました。(通信エラーやディスクエラー)"},
    {kFileNotFound, "ファイルが見つかりません。"},
    {kTempFileNotFound, "一時ファイルが見つかりません。"},
    {kNoSid, "sid が設定されていません。"},
    {kSidTooLong, "sid が64byte 以上あります。"},
    {kBadSid, "sid が不正（sid の１桁目がスペース）です。"},
    {kSetFailed, "パラメータが不正あるいはレジストリへの保存に失敗しました。"},
    {kKeyAlreadySet, "すでにサービスキーが登録されています。"},
    {kSetFailedMovie, "パラメータが不正またはレジストリへの保存に失敗しました。"},
    {kBadMovieType, "movietypeパラメータが不正です。"},
    {kBadKeyMovie, "keyパラメータが不正です。"},
    {kBadSearchKey, "searchkeyパラメータが不正です。"},
    {kBadFilepathMovie, "filepathパラメータが不正です。"},
    {kMovieNone, "正常(公開動画なし)に実行されました。"},
    {kMoviePresent, "正常(公開動画あり)に実行されました。"},
};
// Minus one because kNoMsg has no text: 62 keys leave 61 entries. Only the count is checked.
static_assert(std::size(kMessageTexts) == kMsgCount - 1, "every message has one text");

// The CP932 text of a message, converted once.
std::string_view MessageOf(Msg key) {
  // Filled on the first call, and C++ makes that initialisation happen once even across threads.
  // Each UTF-8 text is converted to CP932 with the lossy converter.
  static const std::array<std::string, kMsgCount> texts = [] {
    std::array<std::string, kMsgCount> t;
    for (const MessageText& m : kMessageTexts) t[m.key] = Utf8ToCp932Lossy(m.utf8);
    return t;
  }();
  // The view points into the static array, so it stays valid for the rest of the program.
  return texts[key];
}

// One row of an operation's table: a result code and the message it has for that operation.
struct CodeMessage {
  int code;
  Msg key;
};

// -101 to -103 are JVInit's sid checks, the same codes as jv::kSidMissing, kSidTooLong and
// kSidLeadingBlank.
constexpr CodeMessage kInitCodes[] = {
    {0, kOk}, {-101, kNoSid}, {-102, kSidTooLong}, {-103, kBadSid}};

constexpr CodeMessage kSetUIPropertiesCodes[] = {{0, kOk}, {-100, kSetFailed}};

// Used for every operation name that starts with "JVSet", because that group matches by prefix.
// Here -101 means the key is already registered, not JVInit's missing sid.
constexpr CodeMessage kSetCodes[] = {{0, kOk}, {-100, kSetFailed}, {-101, kKeyAlreadySet}};

// Also serves JVRTOpen, the group's other_name.
constexpr CodeMessage kOpenCodes[] = {
    {0, kOk},
    {-1, kNoNewerData},
    {-2, kSetupCancelled},
    {-111, kBadDataspec},
    {-112, kBadFromdate},
    {-114, kBadKey},
    {-115, kBadOption},
    {-116, kBadDataspecOption},
    {-201, kNotInitialised},
    {-202, kStillOpen},
    {-211, kBadRegistry},
    {-301, kAuthFailed},
    {-302, kKeyExpired},
    {-303, kNoServiceKey},
    {-401, kInternalError},
    {-411, kHttp404},
    {-412, kHttp403},
    {-413, kHttpOther},
    {-421, kBadResponse},
    {-431, kServerInternal},
    {-501, kCdRomInvalid},
    {-504, kMaintenance},
};

// Positive results are not listed; the group's Positive::kFileCount turns them into a
// downloaded-file count.
constexpr CodeMessage kStatusCodes[] = {
    {0, kOk}, {-201, kNotInitialisedRead}, {-203, kNotOpened}, {-502, kDownloadFailedStatus}};

// There is no row for -2, so JvResultText("JVRead", -2) gives just "(-2)". Positive sizes come
// from the group's Positive::kDataSize.
constexpr CodeMessage kReadCodes[] = {
    {0, kEndOfFiles},
    {-1, kFileSwitched},
    {-3, kFileDownloading},
    {-201, kNotInitialisedRead},
    {-202, kStillOpen},
    {-203, kNotOpened},
    {-402, kBadFileSize},
    {-403, kBadFileContent},
    {-502, kDownloadFailed},
    {-503, kFileNotFound},
};

constexpr CodeMessage kFileDeleteCodes[] = {
    {0, kOk}, {-201, kNotInitialisedRead}, {-503, kFileNotFound}};

// The same codes as kFukuCodes plus -118 for the file path.
constexpr CodeMessage kFukuFileCodes[] = {
    {0, kOk},
    {-1, kNoData},
    {-118, kBadFilepath},
    {-201, kNotInitialised},
    {-211, kBadRegistry},
    {-301, kAuthFailed},
    {-302, kKeyExpired},
    {-303, kNoServiceKey},
    {-401, kInternalError},
    {-411, kHttp404},
    {-412, kHttp403},
    {-413, kHttpOther},
    {-421, kBadResponse},
    {-431, kServerInternal},
    {-504, kMaintenance},
};

constexpr CodeMessage kFukuCodes[] = {
    {0, kOk},
    {-1, kNoData},
    {-201, kNotInitialised},
    {-211, kBadRegistry},
    {-301, kAuthFailed},
    {-302, kKeyExpired},
    {-303, kNoServiceKey},
    {-401, kInternalError},
    {-411, kHttp404},
    {-412, kHttp403},
    {-413, kHttpOther},
    {-421, kBadResponse},
    {-431, kServerInternal},
    {-504, kMaintenance},
};

// Here both 0 and 1 are successes, meaning no video and a video, which matches jv::kNoVideo and
// jv::kVideoExists. Because they are listed, 1 never reaches a positive fallback.
constexpr CodeMessage kMovieCheckCodes[] = {
    {0, kMovieNone},
    {1, kMoviePresent},
    {-1, kNoData},
    {-114, kBadKey},
    {-201, kNotInitialised},
    {-202, kStillOpen},
    {-211, kBadRegistry},
    {-301, kAuthFailed},
    {-302, kKeyExpired},
    {-303, kNoServiceKey},
    {-401, kInternalError},
    {-411, kHttp404},
    {-412, kHttp403},
    {-413, kHttpOther},
    {-421, kBadResponse},
    {-431, kServerInternal},
    {-504, kMaintenance},
};

// Also serves JVMVPlayWithType. Most codes use the movie family's own wordings, the *Movie keys.
constexpr CodeMessage kMoviePlayCodes[] = {
    {0, kOk},
    {-1, kNoData},
    {-100, kSetFailedMovie},
    {-111, kBadMovieType},
    {-114, kBadKeyMovie},
    {-201, kNotInitialisedMovie},
    {-202, kStillOpen},
    {-211, kBadRegistryMovie},
    {-301, kAuthFailed},
    {-302, kKeyExpiredMovie},
    {-303, kNoServiceKeyMovie},
    {-304, kViewerAuthFailed},
    {-401, kInternalErrorMovie},
    {-411, kHttp404Movie},
    {-412, kHttp403Movie},
    {-413, kHttpOtherMovie},
    {-421, kBadResponseMovie},
    {-431, kServerInternalMovie},
    {-504, kMaintenanceMovie},
};

constexpr CodeMessage kMovieOpenCodes[] = {
    {0, kOk},
    {-1, kNoData},
    {-111, kBadMovieType},
    {-114, kBadSearchKey},
    {-201, kNotInitialisedMovie},
    {-202, kStillOpen},
    {-211, kBadRegistryMovie},
    {-301, kAuthFailed},
    {-302, kKeyExpiredMovie},
    {-303, kNoServiceKeyMovie},
    {-304, kViewerAuthFailed},
    {-401, kInternalErrorMovie},
    {-411, kHttp404Movie},
    {-412, kHttp403Movie},
    {-413, kHttpOtherMovie},
    {-421, kBadResponseMovie},
    {-431, kServerInternalMovie},
    {-504, kMaintenanceMovie},
};

// Movie reads word -3 as data downloading and -503 as a missing temporary file, where JVRead words
// them as file downloading and file not found.
constexpr CodeMessage kMovieReadCodes[] = {
    {0, kEndOfFiles},
    {-3, kDataDownloading},
    {-201, kNotInitialisedRead},
    {-203, kMovieNotOpened},
    {-402, kBadFileSize},
    {-403, kBadFileContent},
    {-502, kDownloadFailed},
    {-503, kTempFileNotFound},
};

constexpr CodeMessage kCourseFileCodes[] = {
    {0, kOk},
    {-1, kNoData},
    {-114, kBadKeyMovie},
    {-201, kNotInitialisedMovie},
    {-202, kStillOpen},
    {-211, kBadRegistryMovie},
    {-301, kAuthFailed},
    {-302, kKeyExpiredMovie},
    {-303, kNoServiceKeyMovie},
    {-401, kInternalErrorMovie},
    {-411, kHttp404Movie},
    {-412, kHttp403Movie},
    {-413, kHttpOtherMovie},
    {-421, kBadResponseMovie},
    {-431, kServerInternalMovie},
    {-502, kDownloadFailed},
    {-504, kMaintenanceMovie},
};

// kCourseFileCodes plus -118 for the file path.
constexpr CodeMessage kCourseFile2Codes[] = {
    {0, kOk},
    {-1, kNoData},
    {-114, kBadKeyMovie},
    {-118, kBadFilepathMovie},
    {-201, kNotInitialisedMovie},
    {-202, kStillOpen},
    {-211, kBadRegistryMovie},
    {-301, kAuthFailed},
    {-302, kKeyExpiredMovie},
    {-303, kNoServiceKeyMovie},
    {-401, kInternalErrorMovie},
    {-411, kHttp404Movie},
    {-412, kHttp403Movie},
    {-413, kHttpOtherMovie},
    {-421, kBadResponseMovie},
    {-431, kServerInternalMovie},
    {-502, kDownloadFailed},
    {-504, kMaintenanceMovie},
};

// Any code other than 0 from JVClose gets no text, only the number.
constexpr CodeMessage kCloseCodes[] = {{0, kOk}};

// What a group says of a positive code that its table does not list.
enum class Positive { kNothing, kFileCount, kDataSize };

// One operation's table, with how it matches operation names and how it treats positive codes.
struct Group {
  std::string_view name;
  std::string_view other_name;  // a second operation sharing the table, or empty
  bool prefix;                  // name is a prefix rather than a whole operation name
  std::span<const CodeMessage> codes;
  Positive positive;

  bool Matches(std::string_view operation) const {
    // Compares only the first name.size() characters. An operation shorter than the prefix is
    // compared whole, so "JVSe" does not match "JVSet".
    if (prefix) return operation.substr(0, name.size()) == name;
    return operation == name || (!other_name.empty() && operation == other_name);
  }
};

// In the order they are tried; a later matching group replaces the message of an earlier one,
// so "JVSetUIProperties" ends with the message of the "JVSet" group.
constexpr Group kGroups[] = {
    {"JVInit", "", false, kInitCodes, Positive::kNothing},
    {"JVSetUIProperties", "", false, kSetUIPropertiesCodes, Positive::kNothing},
    {"JVSet", "", true, kSetCodes, Positive::kNothing},
    {"JVOpen", "JVRTOpen", false, kOpenCodes, Positive::kNothing},
    {"JVStatus", "", false, kStatusCodes, Positive::kFileCount},
    {"JVRead", "JVGets", false, kReadCodes, Positive::kDataSize},
    {"JVFileDelete", "", false, kFileDeleteCodes, Positive::kNothing},
    {"JVFukuFile", "", false, kFukuFileCodes, Positive::kNothing},
    {"JVFuku", "", false, kFukuCodes, Positive::kNothing},
    {"JVMVCheck", "", false, kMovieCheckCodes, Positive::kNothing},
    {"JVMVPlay", "JVMVPlayWithType", false, kMoviePlayCodes, Positive::kNothing},
    {"JVMVOpen", "", false, kMovieOpenCodes, Positive::kNothing},
    {"JVMVRead", "", false, kMovieReadCodes, Positive::kDataSize},
    {"JVCourseFile", "", false, kCourseFileCodes, Positive::kNothing},
    {"JVCourseFile2", "", false, kCourseFile2Codes, Positive::kNothing},
    {"JVClose", "", false, kCloseCodes, Positive::kNothing},
};

// The table is searched first, so a listed code wins over the positive fallback. An unlisted
// positive code gets a count or size label followed by the number; JVStatus with 3 gives the
// file-count label followed by "3". Anything else gives an empty message.
std::string GroupMessage(const Group& group, int code) {
  for (const CodeMessage& entry : group.codes) {
    if (entry.code == code) return std::string(MessageOf(entry.key));
  }
  if (code > 0) {
    switch (group.positive) {
      case Positive::kFileCount:
        return std::string(CP932("ダウンロード済みファイル数")) + std::to_string(code);
      case Positive::kDataSize:
        return std::string(CP932("バッファにセットしたデータのサイズ")) + std::to_string(code);
      case Positive::kNothing:
        break;
    }
  }
  return {};
}

}  // namespace

// Every group is tried against the operation. The code is always appended in parentheses, so
// "JVCancel", which no group matches, with -1 gives just "(-1)".
std::string JvResultText(std::string_view operation, int code) {
  std::string message;
  for (const Group& group : kGroups) {
    if (group.Matches(operation)) message = GroupMessage(group, code);
  }
  return message + "(" + std::to_string(code) + ")";
}

}  // namespace torvane
